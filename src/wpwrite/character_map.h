// Code page 437 bytes 128-255 as WordPerfect characters (character set and
// number), for the extended character code C0.
#pragma once

#include <cstdint>

namespace wpwrite {

struct WpCharacter {
  uint8_t set;
  uint8_t number;
};

// Bytes below 128 are not extended characters and give {0, byte}.
WpCharacter wp_character(uint8_t byte);

}  // namespace wpwrite
