// Characters as WordPerfect characters (character set and number), for the
// extended character code C0h.
#pragma once

#include <cstdint>

#include "formats/character_tables.h"

namespace wpwrite {

using formats::WpCharacter;

// A code page 437 byte: bytes below 128 are not extended characters and give
// {0, byte}; bytes 246, 250 and 255 are handed on as states of their own,
// never as extended characters, and give {0, 0}. Every other byte gives the
// character that wp2qlx reads back as the same byte (E1h sharp s, E6h micro
// sign, AAh not sign). Inline, as every extended character of a document asks.
inline WpCharacter wp_character(uint8_t byte) {
  return byte < 128 ? WpCharacter{0, byte} : formats::wp_character_of_cp437(byte);
}

}  // namespace wpwrite
