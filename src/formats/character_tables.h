// The WordPerfect 5.x characters as both programs read and write them: the
// Quillex text of each (set, number), the WordPerfect character of each code
// page 437 byte and of each Unicode code point. The data is wp_characters.h,
// derived from wpd2text by derive_wp_characters.py.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/wp_characters.h"

namespace formats {

// The Quillex bytes of one WordPerfect character: 1-3 bytes, and whether they
// are the substitute for a character code page 437 cannot show.
struct QuillexText {
  uint8_t bytes[3];
  uint8_t length : 7;
  uint8_t substituted : 1;
};
static_assert(sizeof(QuillexText) == 4);

namespace detail {
// One row of 256 for each set the data holds, and one more, all substitutes,
// for every set beyond them.
using QuillexTable = std::array<std::array<QuillexText, 256>, kWpCharacterSets + 1>;

constexpr QuillexTable make_quillex_table() {
  QuillexTable table{};
  for (auto& row : table)
    for (QuillexText& t : row) t = QuillexText{{kSubstituteByte, 0, 0}, 1, 1};
  for (const WpQuillex& c : kWpQuillex) {
    QuillexText t{{0, 0, 0}, 0, 0};
    for (const char* p = c.bytes; *p != 0; ++p) t.bytes[t.length++] = static_cast<uint8_t>(*p);
    table[c.set][c.number] = t;
  }
  return table;
}
inline constexpr QuillexTable kQuillexTable = make_quillex_table();
}  // namespace detail

// The Quillex text wp2qlx writes for the WordPerfect character (set, number).
// Inline, one look-up: documents hold many extended characters.
inline const QuillexText& quillex_text(uint8_t set, uint8_t number) {
  const size_t row = set < kWpCharacterSets ? set : kWpCharacterSets;
  return detail::kQuillexTable[row][number];
}

struct WpCharacter {
  uint8_t set;
  uint8_t number;
};

// The WordPerfect character of a code page 437 byte 80h-FFh: the one that
// quillex_text gives back as the same byte. F6h, FAh and FFh, Quillex layout
// bytes, give {0, 0}.
inline WpCharacter wp_character_of_cp437(uint8_t byte) {
  const auto& c = kCp437Wp[static_cast<uint8_t>(byte - 0x80)];
  return WpCharacter{c[0], c[1]};
}

// The WordPerfect character of a Unicode code point, if WordPerfect has one.
constexpr std::optional<WpCharacter> wp_character_of_unicode(char32_t code) {
  size_t low = 0;
  size_t high = std::size(kUnicodeWp);
  while (low < high) {
    const size_t mid = (low + high) / 2;
    if (kUnicodeWp[mid].code < code) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low < std::size(kUnicodeWp) && kUnicodeWp[low].code == code)
    return WpCharacter{kUnicodeWp[low].set, kUnicodeWp[low].number};
  return std::nullopt;
}

// The Unicode of a WordPerfect character: one or two code points, {0, 0} when
// it is unmapped.
constexpr std::array<char32_t, 2> wp_unicode(uint8_t set, uint8_t number) {
  for (const WpUnicode& c : kWpUnicode)
    if (c.set == set && c.number == number) return {c.first, c.second};
  return {0, 0};
}

}  // namespace formats
