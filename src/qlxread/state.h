// The conversion state record and the layout settings: what the Quillex
// reader hands the WordPerfect writer, one state per next_state call.
#pragma once

#include <cstdint>

namespace qlxread {

// State numbers. Numbers not listed are never handed on.
enum State : int16_t {
  ST_END = -1,
  ST_NONE = 0,
  ST_TEXT = 1,
  ST_SOFT_RETURN = 2,
  ST_HARD_RETURN = 3,
  ST_ALIGNMENT = 42,
  ST_TAB_STOPS = 44,
  ST_RULER_D = 45,
  ST_FONT_ON = 48,
  ST_FONT_OFF = 49,
  ST_PAGE_LENGTH = 50,
  ST_DOT_LB = 51,
  ST_LINE_SPACING = 52,
  ST_LEFT_OFFSET = 53,
  ST_DOT_M = 54,
  ST_TOP_MARGIN = 55,
  ST_BOTTOM_MARGIN = 56,
  ST_DOT_EB = 57,
  ST_DOT_EQ = 58,
  ST_DOT_EK = 59,
  ST_HEADER_BEGIN = 60,
  ST_FOOTER_BEGIN = 61,
  ST_DOT_P = 62,
  ST_NOTE_BEGIN = 63,
  ST_ENDNOTE_BEGIN = 64,
  ST_DOT_DF = 65,
  ST_DOT_I = 66,
  ST_DOT_IX = 67,
  ST_DOT_IW = 68,
  ST_DOT_IF = 69,
  ST_DOT_K = 70,
  ST_DOT_KX = 71,
  ST_DOT_KW = 72,
  ST_DOT_KF = 73,
  ST_NOTE_END = 74,
  ST_DOT_SS = 75,
  ST_HEADER_OFF = 77,
  ST_FOOTER_OFF = 78,
  ST_PAGE_NUMBER = 79,
  ST_HARD_PAGE = 81,
  ST_DOT_PB = 82,
  ST_DOT_PQ = 83,
  ST_HF_END = 84,
  ST_START = 88,
  ST_RULER = 89,
  ST_HF_PART_END = 90,
  ST_TAB = 92,
  ST_CHAR_246 = 93,
  ST_SOFT_HYPHEN = 94,
  ST_HYPHEN = 95,
  ST_HARD_SPACE = 96,
  ST_COMMENT = 103,
  ST_HIGH_CHAR = 104,
  ST_OUTDENT = 105,
  ST_FONT_HOLD_ON = 110,
  ST_FONT_HOLD_OFF = 111,
  ST_TOP_BOTTOM_MARGIN = 114,
  ST_TAB_MARK = 115,
  ST_HF_RIGHT = 116,
  ST_HF_CENTRE = 117,
  ST_INDENT = 118,
  ST_DOT_TI = 119,
  ST_DOT_TT_CODES = 120,
  ST_DATE = 121,
  ST_CTRL_H = 122,
  ST_CTRL_Q = 123,
  ST_DOT_E = 124,
  ST_NOTE_TOGGLE = 125,
  ST_EXTRA_LEFT = 126,
  ST_EXTRA_RIGHT = 127,
  ST_RIGHT_OFFSET = 128,
  ST_DOT_TT_TEXT = 130,
  ST_HEADER_LEFT = 131,
  ST_HEADER_RIGHT = 132,
  ST_FOOTER_LEFT = 133,
  ST_FOOTER_RIGHT = 134,
  ST_PAGE_WIDTH = 135,
  ST_ORIENTATION = 136,
  ST_ENDNOTES_HERE = 137,
  ST_ENDNOTES_STOP = 138,
  // "<<0" digits ">>": the inline reference to a font without a font letter.
  ST_FONT_REFERENCE = 139,
};

// values[0] of an ST_HIGH_CHAR: a code page 437 byte 128-255, or this for a
// character of a UTF-8 text, whose code point values[1] (low 16 bits) and
// values2[1] (the rest) hold.
constexpr int16_t kUnicodeCharacter = -1;

// What the slots of the record hold, by state. A state not listed carries
// nothing in them. Measures are in 1/1200 inch.
//
//   state                       values[0]                 other slots
//   ST_START                    -                         values2[0] 0
//   ST_TEXT                     -                         text, length: the run
//   ST_OUTDENT                  -                         text (length 0)
//   ST_HIGH_CHAR                code page 437 byte,       values[1] low 16 bits and values2[1]
//                               or kUnicodeCharacter      the rest of the code point
//   ST_HYPHEN, ST_SOFT_HYPHEN   1 when the line's CR LF
//                               follows, else 0
//   ST_FONT_ON, ST_FONT_OFF,    letter index (0 = A)
//   ST_FONT_HOLD_ON/_OFF
//   ST_FONT_REFERENCE           font number               text, length: the "<<0n>>"
//   ST_TAB_STOPS                the stops (values[0..39]) length: the number of stops
//   ST_DOT_TT_CODES             the codes (values[0..39]) length: the number of codes
//   ST_DOT_TI, ST_DOT_TT_TEXT,  -                         text, length: the command's text
//   ST_DOT_DF, ST_DOT_IF,
//   ST_DOT_KF
//   ST_DOT_EK                   the number after .EK
//   ST_DOT_M                    the multiple              values[1] the line height of .S:
//   ST_DOT_E, ST_DOT_LB         the measure
//   ST_PAGE_LENGTH, ST_PAGE_WIDTH, ST_TOP_MARGIN, ST_BOTTOM_MARGIN
//                               the measure (also in LayoutSettings)
//   ST_LINE_SPACING             the line height
//   ST_DOT_SS                   the spacing, divided by 6
//   ST_EXTRA_LEFT, ST_EXTRA_RIGHT  the number
//   ST_PAGE_NUMBER              the new number, or 0      values2[0] the signed step of
//                               with a step               .N:+n and .N:-n
//   ST_DOT_P                    1 or 0
//   ST_ORIENTATION              0 or 1
//   ST_HEADER_BEGIN, ST_FOOTER_BEGIN  the selection
//   ST_HEADER_OFF, ST_FOOTER_OFF  4 or 16                 values2[0] 8 or 32
//   ST_HF_CENTRE, ST_HF_RIGHT   0                         values2[0] 0
//   ST_HF_PART_END              2 after the centre part,
//                               1 after the right part
//
// Kept from one state to the next: values2[2], the alignment (0 ragged,
// 1 justified, 2 centred, 3 flush right) of the last ruler that gave one,
// which no other state changes (ST_TAB_STOPS clears the other slots but this
// one); and text and length, which only the states above that carry them set. The other slots hold what the last state that
// set them left there, and mean nothing for a state that does not set them.
struct StateRecord {
  int16_t state = ST_NONE;
  // Start of the state's text in the input buffer; valid until the tokenizer
  // runs again (the next refill moves the buffer contents).
  const uint8_t* text = nullptr;
  // Text bytes, or entries in values. Like text, it is set by the states
  // that carry text or values, and by those only: the others leave it as the
  // last such state set it.
  uint16_t length = 0;
  int16_t values[40] = {};   // values[0] is the state's value
  int16_t values2[40] = {};  // values2[0] the second value; values2[2] the alignment
};

// How the margin of a ruler's lines is kept: the letter of the ruler's margin
// column. The numbers are those handed on in LayoutSettings::margin_kind.
enum MarginKind : int16_t {
  kMarginHangingE = 6,  // E: hanging lines, a tab is an indent
  kMarginHangingG = 7,  // G: as E
  kMarginFollowH = 8,   // H: the margin follows the indentation of the text
  kMarginFollowI = 9,   // I: as H
  kMarginPlain = 11,    // L or K: a fixed left margin
};

// Layout settings, set by the reader (rulers, dot commands) and read by the
// writer. "kept" fields persist across the files of a batch.
struct LayoutSettings {
  int16_t left_column = 0;
  int16_t right_column = 78;
  int16_t first_line_indent = 0;
  int16_t margin_kind = kMarginPlain;  // a MarginKind
  int16_t paragraph_column = 0;
  int16_t top_margin = 0;
  int16_t bottom_margin = 0;
  int16_t extra_top_margin = 0;  // kept
  int16_t page_width_columns = 85;
  int16_t left_offset = 0;
  int16_t right_offset = 600;  // kept
  int16_t header_left = 0;     // kept
  int16_t header_right = 78;   // kept
  int16_t footer_left = 0;     // kept
  int16_t footer_right = 78;   // kept
  int16_t pitch = 10;
  int16_t page_width = 13200;   // kept
  int16_t page_length = 10200;  // kept
};

}  // namespace qlxread
