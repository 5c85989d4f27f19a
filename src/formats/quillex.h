// What both directions know of the Quillex document format: a byte stream of
// CR LF lines in code page 437 where a few control bytes toggle fonts by
// letter and Ctrl-K starts a ruler or dot-command line. Header only: the rules
// here are a few lines each and are used on every line that has a font on.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace formats {

namespace qlx {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCtrlK = 11;     // rest of the line is a ruler or, before ".", a dot command
constexpr uint8_t kFormFeed = 12;  // page break; followed by Ctrl-O a hard one
constexpr uint8_t kCtrlO = 15;
constexpr uint8_t kTab = 9;             // a tab; under an E or G ruler an indent
constexpr uint8_t kTabStopMarker = 14;  // Ctrl-N
constexpr uint8_t kParagraphEnd = 20;   // Ctrl-T, just before CR LF: the line ends a paragraph
constexpr uint8_t kSoftHyphen = 29;
constexpr uint8_t kHyphen = 45;
constexpr uint8_t kHardHyphen = 246;
constexpr uint8_t kHardSpace = 250;
constexpr uint8_t kFillSpace = 255;  // a hard space under an S ruler, else ignored
constexpr uint8_t kPitchMark = '@';  // in a ruler: the pitch in characters per inch follows

// Font character table: the control byte of each font letter A-Z; 0 for the
// letters A, G and T, which have none.
// clang-format off
constexpr std::array<uint8_t, 26> kFontByte = {
    0,  2,  6,  16, 3,  28, 0,  24, 21, 8,  20, 25, 7,   // A-M
    17, 19, 5,  22, 30, 1,  0,  23, 4,  18, 13, 31, 15,  // N-Z
};
// clang-format on

// The letter index (0 = A) whose control byte is b, or -1 when b selects no
// font. Byte 20 is listed for K, but the reader takes it as the paragraph end.
constexpr int font_letter_of_byte(uint8_t b) {
  for (int i = 0; i < 26; ++i)
    if (kFontByte[i] != 0 && kFontByte[i] == b) return i;
  return -1;
}

constexpr uint8_t font_byte_of_letter(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return kFontByte[letter - 'A'];
}

// Command and sub-command letters count in either case. b is a byte, or -1
// past the end of the data, which stays as it is.
constexpr int lower(int b) {
  return (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b;
}
constexpr int upper(int b) {
  return (b >= 'a' && b <= 'z') ? b - ('a' - 'A') : b;
}

}  // namespace qlx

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

// The Quillex codes are used by this short name throughout.
namespace qlx = formats::qlx;
