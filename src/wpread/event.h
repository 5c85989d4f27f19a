// The conversion event record: what the WordPerfect reader hands the Quillex
// writer, one event per read_event call.
#pragma once

#include <cstdint>

namespace wpread {

// Event numbers, -1 to 152, written ev::text, ev::attribute_on + a. Numbers
// the reader never produces are left out.
namespace ev {
enum Event : int16_t {
  end_of_document = -1,
  no_event = 0,
  text = 1,
  line_end = 2,
  hard_return = 3,
  attribute_on = 4,    // 4-19: attribute_on + attribute number
  attribute_off = 20,  // 20-35: attribute_off + attribute number
  tab_left = 36,
  page_number = 37,
  soft_page = 38,
  hard_page = 39,
  justify_on = 40,
  justify_off = 41,
  soft_hyphen = 42,
  hyphen = 43,
  tab_center = 44,
  tab_decimal = 45,
  center_on_margins = 46,
  tab_right = 47,
  end_of_aligned_text = 48,
  hard_hyphen_line_end = 49,
  hard_hyphen_page_end = 50,
  soft_hyphen_line_end = 51,
  soft_hyphen_page_end = 52,
  end_of_indent = 53,
  indent = 54,
  indent_left_right = 55,
  extended_character = 56,
  block_protect = 57,
  unknown_code = 58,
  line_height = 59,
  margins = 60,
  tab_set = 61,
  line_spacing = 62,
  top_bottom_margins = 63,
  suppress_page_format = 64,
  page_number_position = 65,
  paper_size = 66,
  font_change = 67,
  column_definition = 68,
  paragraph_number_definition = 69,
  decimal_align_character = 70,
  decimal_separator_character = 71,
  flush_right = 72,
  underline_mode = 73,
  footnote_number = 74,
  endnote_number = 75,
  page_number_set = 76,
  line_numbering = 77,
  advance = 78,
  page_side = 79,
  end_of_page_marker = 80,
  header_footer_begin = 81,
  header_footer_end = 82,
  footnote_begin = 83,
  note_end = 84,
  endnote_begin = 85,
  toc_mark_begin = 87,
  toc_mark_end = 88,
  list_mark_begin = 89,
  list_mark_end = 90,
  toc_definition = 91,
  list_definition = 92,
  index_entry = 93,
  endnote_placement = 94,
  generate_text = 95,
  printer_command = 96,
  conditional_end_of_page = 97,
  comment = 98,
  columns_on = 99,
  columns_off = 100,
  justification = 103,
  widow_orphan_on = 104,
  widow_orphan_off = 105,
  header_footer_off = 106,
  hyphenation_display_character = 108,
  footnote_options = 109,
  endnote_options = 110,
  space_width = 112,
  justification_limits = 113,
  language = 115,
  save_page_information = 116,
  auto_reference_tag = 117,
  date_format = 118,
  overwrite_display = 119,
  kerning = 120,
  style_font_on = 121,
  style_font_off = 122,
  global_style = 123,
  figure = 124,
  table_box = 125,
  text_box = 126,
  user_box = 127,
  equation = 128,
  horizontal_line = 129,
  vertical_line = 130,
  auto_reference_definition = 131,
  style_begin = 132,
  style_end = 133,
  center_on_position = 134,
  table_end = 135,
  single_indent_line = 137,
  hard_space = 138,
  hard_return_soft_page = 139,
  table_definition = 140,
  table_cell = 141,
  index_entry_end = 142,
  hyphenation_zone = 143,
  font_color = 144,
  drawperfect_color = 145,
  math_columns = 146,
  linked_file_begin = 147,
  linked_file_end = 148,
  outline_on = 149,
  leading_adjustment = 150,
  table_of_authority = 151,
  style_global_font = 152,
};
}  // namespace ev

// What each event's slots hold. Columns are in tenths of an inch (the
// 1/1200-inch value / 120), points are 1/72 inch; "v" is value[], "k" is
// kind[], "text" is text and text_length. Events not listed hold nothing.
//
//   text                    text: the bytes (20h-7Fh), 1 or more
//   line_end, hard_return   v0: 1 where a font group (D1h) follows at once
//   attribute_on/off + a    none (the attribute is in the event number)
//   tab_left, tab_center, tab_right, tab_decimal, center_on_margins,
//   flush_right             v0: the position, in columns;
//                           k0: 1 where flag bit 10h is set
//   center_on_position      v0: the position less half the text's width,
//                           v1: half the width, in characters; k0 as a tab
//   end_of_aligned_text     k1: 1 where a flush-right tab code follows
//   indent,
//   indent_left_right       v0: the indent's column; k0: 1 where flag bit 10h
//   single_indent_line      v0: the indent's column
//   block_protect           k0: 1 where its flags byte is 0
//   extended_character      v0: the code page 437 byte
//   unknown_code            text: the decimal values of its bytes, each
//                           followed by a space, NUL-ended
//   line_height             v0: points (12 for 0)
//   margins                 v0, v1: left and right margin in columns
//   line_spacing            v0: the spacing in tenths of a line, times the
//                           line height in points
//   tab_set                 v0..: positions in columns, k0..: their 4-bit
//                           types; text_length the count (up to 40)
//   top_bottom_margins      v0, v1: top and bottom margin in points
//   justification           v0: the mode (0 left, 1 full, 2 centre, 3 right)
//   suppress_page_format    v0, v1, v2: 1 where flag bits 03h, 0Ch, 30h of
//                           the byte at 5 are set
//   page_number_position    k0: the position code; v0: points
//   paper_size              v0-v3: the words at 99, 101, 146, 148; k0: the
//                           byte at 193
//   font_change             k0: the document font number; v0: the first byte
//                           of its font row; k1: a WordPerfect 5.0 scalable
//                           font's size in points
//   column_definition       v0: the column count; k[2j], k[2j+1]: column j's
//                           left and right edge in columns
//   paragraph_number_definition
//                           k0-k7: each level's style, v0-v7: its
//                           punctuation; text: the eight level characters
//   footnote_options,
//   endnote_options         v0: the byte at 83; v1: 1 where bits 60h of the
//                           byte at 88 are set; v2: the spacing in points
//   table_definition        k0: the column count; v0..: the column widths
//                           (the words from 52 + 5 x the count on)
//   decimal_align_character,
//   decimal_separator_character
//                           v0: the character
//   underline_mode          v0: bit 0 of the byte at 5
//   footnote_number, endnote_number, page_number_set
//                           v0: the new number
//   advance                 k0: bit 0 (1), k1: bit 1 (2) of the byte at 4;
//                           v0: the distance, the word at 7
//   page_side               v0: the side byte
//   header_footer_begin     v0: 0-3 (header A, header B, footer A, footer B);
//                           k0: the occurrence byte
//   header_footer_off       v0, k0 as header_footer_begin
//   footnote_begin,
//   endnote_begin           v0: the note number; k0: 1 for the document's
//                           first note of its kind
//   toc_mark_begin, list_mark_begin
//                           v0: the level (0-15); k0: 1 for the first mark
//   toc_mark_end, list_mark_end, toc_definition, list_definition
//                           v0: the level
//   index_entry             k0: 1 for the document's first index entry
//   table_of_authority      text: the entry's text
//   generate_text           text: the code's text
//   printer_command         v0..: the command's bytes (signed);
//                           text_length the count (up to 40)
//   conditional_end_of_page v0: the byte at 4
//   comment                 text: the comment's text
//   style_begin, style_end  text: the style's name (up to 21 bytes)
//   style_font_on, style_font_off
//                           v0: the font letter of a "QLX-" style, or the
//                           attribute of the attribute code after it
//   style_global_font       v0: the byte at 11
//   table_cell              v0: the byte at 5
struct EventRecord {
  int16_t event = ev::no_event;
  // Bytes that belong to the event: into the reader's window for `text`, into a
  // reader-owned buffer for a few events. Valid until the next read_event. A
  // text's bytes are 20h-7Fh, with no NUL among them; a `text` event always
  // points at one byte at least (text is not null, text_length is 1 or more),
  // so its handler takes the bytes without a test.
  const uint8_t* text = nullptr;
  // Byte count at text, or an item count for some events. Not cleared between
  // events: an event that does not set it leaves the previous value.
  int16_t text_length = 0;
  // read_event clears [0..19] of both for the events that may have values;
  // [20..39] carry over. A `text`, an attribute switch and a `hyphen` have
  // none, nor has the `line_end` of a soft return but its value[0]: their
  // records hold the other values of an earlier event.
  int16_t value[40] = {};
  uint16_t kind[40] = {};
  // True in the WordPerfect reader's record: none of its texts holds a NUL
  // (its text runs are bytes 20h-7Fh, its character fallbacks ASCII), so the
  // writer takes their bytes without looking for one. A record made elsewhere
  // keeps false, and the NULs of its texts are left out.
  bool texts_without_nul = false;
};

// Format values the reader writes and the writer reads and writes; defaults
// are set by the per-document reset.
struct SharedFormat {
  int16_t left_margin = 10;   // columns (tenths of an inch)
  int16_t right_margin = 10;  // columns
  int16_t page_width = 85;    // columns; written by the writer
  int16_t line_height = 12;   // points
  int16_t line_spacing = 10;  // tenths
  bool parallel_columns = false;
  bool table_mode = false;
};

}  // namespace wpread
