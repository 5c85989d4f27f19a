// What both directions know of the Quillex document format. Header only: the
// rules here are a few lines each and are used on every line that has a font
// on.
#pragma once

#include <cstdint>
#include <span>

namespace formats {

// The font-toggle rule. A Quillex font byte toggles its font; a font does not
// run over a line end by itself, so a font that goes on is written again at
// the start of the next line, and an off followed straight away by an on of
// the same font is no change. Both are one question, asked of the bytes after
// a font byte that turns a font off, or after the CR of a line end with the
// font on: does the same font byte come before any byte above 32?
//
// Bytes of 32 and below may stand between (other font bytes, the line end).
// Three spaces in a row end the look-ahead: within a line they part two runs
// of a font typed one toggle per run. Spaces at the start of a line are its
// indent and do not count: wp2qlx writes a font that continues after the
// indent of the next line, and the reader must take it as continuing.
// line_start: the bytes begin a line (the look-ahead of a line end that has
// stepped over its CR LF already).
constexpr bool font_byte_follows(std::span<const uint8_t> bytes, uint8_t font_byte,
                                 bool line_start = false) {
  int spaces = 0;
  for (const uint8_t b : bytes) {
    if (b == font_byte) return true;
    if (b > 32) return false;
    if (b == ' ') {
      if (++spaces == 3 && !line_start) return false;
    } else {
      spaces = 0;
      line_start = b == 10;  // after an LF, up to the first byte other than a space
    }
  }
  return false;
}

}  // namespace formats
