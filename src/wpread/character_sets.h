// WordPerfect 5.x character sets to code page 437.
#pragma once

#include <cstdint>

namespace wpread {

// The code page 437 byte for a WordPerfect character (set, number), or 0 when
// code page 437 has no equivalent.
uint8_t translate_character(uint8_t set, uint8_t number);

}  // namespace wpread
