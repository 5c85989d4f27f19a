// WordPerfect 5.x character sets to code page 437.
#pragma once

#include <array>
#include <cstdint>

namespace wpread {

// The code page 437 byte of each character (set, number) of sets 0-10, 0 where
// code page 437 has no equivalent.
extern const std::array<std::array<uint8_t, 256>, 11> kCharacterTable;

// The code page 437 byte for a WordPerfect character (set, number), or 0 when
// code page 437 has no equivalent. Sets 11 and above (Japanese, user-defined)
// have none. Inline: documents hold many extended characters, and each is one
// look-up.
inline uint8_t translate_character(uint8_t set, uint8_t number) {
  return set <= 10 ? kCharacterTable[set][number] : 0;
}

}  // namespace wpread
