// Expected WordPerfect codes for the writer's tests and the whole-program
// runs, built from readable pieces.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "formats/wp5.h"
#include "support/wp_builder.h"

namespace wpwrite_test {

using wpbuild::Bytes;
using wpbuild::operator+;
using wpbuild::operator+=;

// A variable-length code with `data_length` data bytes; field offsets are
// counted from the code byte (data starts at 4).
inline wpbuild::VariableCode var(uint8_t code, uint8_t subfunction, uint32_t data_length) {
  return wpbuild::VariableCode(code, subfunction, data_length + 8);
}

inline Bytes margin_code(uint16_t left, uint16_t right) {
  return var(0xD0, 1, 8).word(8, left).word(10, right);
}

// D0 06: the justification in force before (a document starts full, 1) and
// the new one (0 left, 1 full, 2 centre, 3 right).
inline Bytes justification_code(uint8_t before, uint8_t mode) {
  return var(0xD0, 6, 2).byte(4, before).byte(5, mode);
}

// The first body codes of a document whose margins were never set.
inline Bytes default_page_format() {
  return margin_code(400, 0) + justification_code(1, 0);
}

inline Bytes notice(uint8_t kind, std::string_view text) {
  return var(0xD9, 2, static_cast<uint32_t>(3 + text.size())).byte(6, kind).text(7, text);
}

inline Bytes style_on_code(char letter) {
  return var(0xDB, 0, 18)
      .byte(13, static_cast<uint8_t>(letter))
      .text(16, "QLX-")
      .byte(20, static_cast<uint8_t>(letter));
}

inline Bytes style_off_code(char letter) {
  return var(0xDB, 1, 24)
      .byte(10, 1)
      .byte(11, static_cast<uint8_t>(letter))
      .byte(19, static_cast<uint8_t>(letter - 'A' + 'a'))
      .text(22, "QLX-")
      .byte(26, static_cast<uint8_t>(letter));
}

inline Bytes style_end_code() {
  return var(0xDB, 3, 1);
}

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every code of a WordPerfect document body is whole: a variable-length code
// closes with its own length, subfunction and code byte, and no code runs
// past the end. Returns the offset of the first fault, or -1.
inline long first_malformed_code(const Bytes& b, size_t start) {
  size_t i = start;
  while (i < b.size()) {
    uint8_t c = b[i];
    if (formats::wp5::is_defined_fixed_code(c)) {
      size_t n = formats::wp5::fixed_code_size(c);
      if (i + n > b.size() || b[i + n - 1] != c) return static_cast<long>(i);
      i += n;
    } else if (c >= 0xD0) {
      if (i + 4 > b.size()) return static_cast<long>(i);
      size_t n = b[i + 2] | (b[i + 3] << 8);
      size_t end = i + 4 + n;
      if (n < 4 || end > b.size() || b[end - 1] != c || b[end - 2] != b[i + 1] ||
          b[end - 4] != b[i + 2] || b[end - 3] != b[i + 3]) {
        return static_cast<long>(i);
      }
      i = end;
    } else {
      ++i;
    }
  }
  return -1;
}

// The Tab key's code (C1, flag 02h) and the Indent key's (C2): the position
// reached, the tab stop moved to and that stop in tenths of an inch, as
// WordPerfect writes them.
inline Bytes tab_key(int from, int to) {
  return Bytes{0xC1,
               0x02,
               static_cast<uint8_t>(from),
               static_cast<uint8_t>(from >> 8),
               static_cast<uint8_t>(to),
               static_cast<uint8_t>(to >> 8),
               static_cast<uint8_t>(to / 120),
               0,
               0xC1};
}
inline Bytes indent_key(int from, int to) {
  return Bytes{0xC2,
               0,
               static_cast<uint8_t>(from),
               static_cast<uint8_t>(from >> 8),
               static_cast<uint8_t>(to),
               static_cast<uint8_t>(to >> 8),
               static_cast<uint8_t>(to),
               static_cast<uint8_t>(to >> 8),
               static_cast<uint8_t>(to / 120),
               0,
               0xC2};
}

}  // namespace wpwrite_test
