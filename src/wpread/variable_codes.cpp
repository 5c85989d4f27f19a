// WordPerfect 5.x variable-length codes D0h-FFh: group code, subfunction,
// length word n, n bytes (ending with copies of the length, subfunction and
// group code). The bodies of headers, footers, notes and index entries are
// read inline: the head is consumed and an end marker (group code, FFh) is
// written into the window over the trailing length copy.
#include <algorithm>
#include <string_view>

#include "wpread/reader.h"

namespace wpread {

namespace {

// The largest length whose end marker still falls inside the window.
constexpr uint32_t kMaxInlineLength = kWindowSize - 4;
using wp5::kEndMarker;

// The texts QLX2WP's undefined-font notices begin with; such a comment is the
// converters' own and is not carried into the Quillex document.
constexpr std::string_view kNoticeTexts[] = {
    "Check the end of the WordPerfect document for information about undefined\nfonts",
    "The following QLX style fonts need to be defined:",
    "<<",
    "R:<<",
};

// Folds the ASCII letters a-z only; other bytes pass unchanged, so the comparison does not depend
// on a locale.
uint8_t upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

// The length is tested before any byte is read, so a text shorter than the prefix never matches
// and is never read past its end. Both sides are folded, so the prefixes may be written in mixed
// case.
bool begins_without_case(const uint8_t* text, uint32_t length, std::string_view prefix) {
  if (length < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (upper(text[i]) != upper(static_cast<uint8_t>(prefix[i]))) return false;
  }
  return true;
}

}  // namespace

// Dispatches on the group byte at the read position. Each handler also moves the read position:
// past the whole code with skip_code, or past the head alone where the body is to be read inline.
// The record arrives cleared, so a handler that sets no event leaves no_event standing.
void Reader::read_variable_code() {
  uint8_t group = byte_at(0);
  switch (group) {
    case wp5::kPageFormatGroup:
      read_page_format();
      break;
    case wp5::kFontGroup:
      read_font_group();
      break;
    case wp5::kDefinitionGroup:
      read_definition();
      break;
    case wp5::kSetGroup:
      read_set_group();
      break;
    case wp5::kPageMarkerGroup:
      read_page_marker();
      break;
    case wp5::kHeaderFooterGroup:
      read_header_footer();
      break;
    case wp5::kNoteGroup:
      read_note();
      break;
    case wp5::kGenerateGroup:
      read_generate();
      break;
    case wp5::kDisplayGroup:
      read_date_group();
      break;
    case wp5::kMiscGroup:
      read_misc();
      break;
    case wp5::kBoxGroup:
      read_box();
      break;
    case wp5::kStyleGroup:
      read_style();
      break;
    case wp5::kTableGroup:
      read_table_group();
      break;
    // Gives the same event and table mode as the row end subfunction in read_table_group; a change
    // to one has to be made in both.
    case wp5::kTableRowEndGroup:  // table row end
      record_.event = ev::hard_return;
      format_.table_mode = true;
      skip_code();
      break;
    case wp5::kGroupDE:
    case wp5::kGroupDF:
      skip_code();
      break;
    default:  // E0h-FFh
      unknown_variable_code();
      break;
  }
}

// Hands the whole code, head included, to render_unknown: a length word of 10 gives 14 bytes.
// Callers return right after this call instead of falling through to their own skip_code.
void Reader::unknown_variable_code() {
  messages_.notice("Unknown WordPerfect variable-length code encountered");
  render_unknown(code_size_at(0));
}

// The cases only look at the code; the read position stays on the group byte until the skip_code
// at the end, so offsets count from that byte.
void Reader::read_page_format() {
  switch (byte_at(1)) {
    case wp5::page_format::kLineHeight: {
      // A height word of 200 gives 200 * 3 / 50 = 12 points. A height that comes out as zero is
      // replaced by 12, so that the spacing computed from format_.line_height does not collapse to
      // zero.
      uint16_t height = points_at(6);
      record_.event = ev::line_height;
      record_.value[0] = static_cast<int16_t>(height == 0 ? 12 : height);
      format_.line_height = record_.value[0];
      break;
    }
    case wp5::page_format::kMargins:
      record_.event = ev::margins;
      record_.value[0] = static_cast<int16_t>(column_at(8));
      record_.value[1] = static_cast<int16_t>(column_at(10));
      // The margins are kept in format_ as well as in the record, since the record is cleared for
      // later events while format_ lasts. A word of 1200 is column 10.
      format_.left_margin = record_.value[0];
      format_.right_margin = record_.value[1];
      break;
    case wp5::page_format::kLineSpacing: {
      // Spacing in lines: byte 7 whole lines, byte 6 the fraction in 256ths.
      int16_t fraction = byte_at(6);
      int16_t whole = byte_at(7);
      // The height is the one held in format_, so a line height code earlier in the document
      // changes what the same spacing code yields.
      int16_t h = format_.line_height;
      record_.event = ev::line_spacing;
      // The spacing in tenths of a point. One whole line and a fraction of 128 at a height of 12
      // give 120 + 1536 / 26 = 120 + 59 = 179.
      record_.value[0] = static_cast<int16_t>(static_cast<int16_t>(whole * h * 10) +
                                              static_cast<int16_t>(fraction * h) / 26);
      // The spacing in tenths of a line: the same 1 and 128 give 10 + 4 = 14. The divisor 26 keeps
      // the largest fraction, 255, at 9 tenths, so it cannot carry into the whole lines.
      format_.line_spacing = static_cast<int16_t>(whole * 10 + fraction / 26);
      break;
    }
    case wp5::page_format::kHyphenationZone:
      record_.event = ev::hyphenation_zone;
      break;
    case wp5::page_format::kTabSet:
      read_tab_set();
      break;
    case wp5::page_format::kTopBottomMargins:
      record_.event = ev::top_bottom_margins;
      record_.value[0] = static_cast<int16_t>(points_at(8));
      record_.value[1] = static_cast<int16_t>(points_at(10));
      break;
    case wp5::page_format::kJustification:
      // Justification inside a header or footer does not change the document's.
      if (!in_header_footer_) {
        record_.event = ev::justification;
        record_.value[0] = byte_at(5);
      }
      break;
    case wp5::page_format::kSuppress: {
      // Three two-bit fields, each reported as 1 when either of its bits is set: flags of 14h give
      // values 0, 1, 1.
      uint8_t flags = byte_at(5);
      record_.event = ev::suppress_page_format;
      record_.value[0] = (flags & 0x03) != 0;
      record_.value[1] = (flags & 0x0C) != 0;
      record_.value[2] = (flags & 0x30) != 0;
      break;
    }
    case wp5::page_format::kPageNumberPosition:
      record_.event = ev::page_number_position;
      record_.kind[0] = byte_at(7);
      record_.value[0] = static_cast<int16_t>(points_at(8));
      break;
    case wp5::page_format::kPaperSize:
      record_.event = ev::paper_size;
      // These four words go on as raw WordPerfect units, not converted to columns or points as the
      // margins are.
      record_.value[0] = static_cast<int16_t>(word_at(99));
      record_.value[1] = static_cast<int16_t>(word_at(101));
      record_.value[2] = static_cast<int16_t>(word_at(146));
      record_.value[3] = static_cast<int16_t>(word_at(148));
      record_.kind[0] = byte_at(193);
      break;
    default:
      unknown_variable_code();
      return;
  }
  skip_code();
}

// The code holds the old tab settings, then the new ones: positions from
// offset 104, 4-bit types packed two to a byte from offset 184.
void Reader::read_tab_set() {
  record_.event = ev::tab_set;
  // Stops at 40 tabs, which is also where the position words end: 104 + 2 * 40 is 184, the first
  // type byte.
  int16_t count = 0;
  while (count < 40) {
    uint32_t at = 104 + 2 * static_cast<uint32_t>(count);
    // A position with its top bit set ends the list before 40 tabs are reached.
    if (word_at(at) >= 0x8000) break;
    uint8_t types = byte_at(184 + static_cast<uint32_t>(count) / 2);
    record_.value[count] = static_cast<int16_t>(column_at(at));
    // An even tab has its type in the high half of the byte, an odd one in the low half: tabs 2
    // and 3 have their positions at offsets 108 and 110 and share type byte 185.
    record_.kind[count] = (count % 2 == 0) ? (types >> 4) : (types & 0x0F);
    ++count;
  }
  // Here text_length carries the number of tabs, not of characters. Entries from that number on
  // must not be used, because clear_record zeroes only the first 20 and later ones may be left
  // from an earlier event.
  record_.text_length = count;
}

// Reached from read_variable_code and also from read_style, for a font code that follows a
// font-letter style. Both need the read position on the group byte and a cleared record.
void Reader::read_font_group() {
  switch (byte_at(1)) {
    case wp5::font::kColor:
      record_.event = ev::font_color;
      break;
    case wp5::font::kChange:
      read_font_change();
      break;
    case wp5::font::kDrawPerfectColor:
      record_.event = ev::drawperfect_color;
      break;
    default:
      unknown_variable_code();
      return;
  }
  skip_code();
}

void Reader::read_definition() {
  uint8_t sub = byte_at(1);
  switch (sub) {
    case wp5::definition::kMathColumns:
      record_.event = ev::math_columns;
      break;
    case wp5::definition::kColumns:
      read_column_definition();
      break;
    case wp5::definition::kParagraphNumbering:
      read_paragraph_number_definition();
      break;
    case wp5::definition::kFootnoteOptions:
    case wp5::definition::kEndnoteOptions:
      record_.event =
          sub == wp5::definition::kFootnoteOptions ? ev::footnote_options : ev::endnote_options;
      // Footnote and endnote options are read from the same offsets; only the event tells them
      // apart.
      record_.value[0] = byte_at(83);
      record_.value[1] = (byte_at(88) & 0x60) ? 1 : 0;
      record_.value[2] = static_cast<int16_t>(points_at(145));
      break;
    case 0x05 ... 0x0A:
    case 0x0C:
      // Known definitions that carry nothing the converter keeps.
      break;
    case wp5::definition::kTable:
      read_table_definition();
      break;
    case wp5::definition::kLinkedFileBegin:
      record_.event = ev::linked_file_begin;
      break;
    case wp5::definition::kLinkedFileEnd:
      record_.event = ev::linked_file_end;
      break;
    default:
      unknown_variable_code();
      return;
  }
  skip_code();
}

void Reader::read_column_definition() {
  uint8_t columns = byte_at(101);
  record_.event = ev::column_definition;
  // The low five bits are the column count and bit 40h marks parallel columns: 43h is three
  // parallel columns.
  record_.value[0] = columns & 0x1F;
  format_.parallel_columns = (columns & 0x40) != 0;
  // Each column fills two entries of kind: column 1 takes the words at 106 and 108 into kind[2]
  // and kind[3]. The limit of 20 columns keeps the index at 39 or below.
  for (uint32_t j = 0; j < static_cast<uint32_t>(record_.value[0]) && j < 20; ++j) {
    record_.kind[2 * j] = column_at(102 + 4 * j);
    record_.kind[2 * j + 1] = column_at(104 + 4 * j);
  }
}

// Eight levels of (style, character, punctuation) from offset 44; the level
// characters go to the writer as an 8-byte text.
void Reader::read_paragraph_number_definition() {
  record_.event = ev::paragraph_number_definition;
  for (uint32_t i = 0; i < 8; ++i) {
    // Level index 1 starts at offset 47: style at 47, character at 48, punctuation at 49.
    uint32_t at = 44 + 3 * i;
    if (byte_at(at) != 0) {
      record_.kind[i] = byte_at(at);
      paragraph_number_text_[i] = byte_at(at + 1);
      record_.value[i] = byte_at(at + 2);
    } else {
      // The text array is a member and outlives the event, so an unset level must be zeroed here
      // or it would show the character of an earlier definition. Its kind and value are already
      // zero from clear_record.
      paragraph_number_text_[i] = 0;
    }
  }
  // The level characters lie three bytes apart in the code, so the text points to the gathered
  // copy instead of the window. The next definition overwrites that copy.
  record_.text = paragraph_number_text_.data();
  record_.text_length = 8;
}

void Reader::read_table_definition() {
  uint32_t columns = byte_at(6);
  record_.event = ev::table_definition;
  record_.kind[0] = static_cast<uint16_t>(columns);
  for (uint32_t i = 0; i < columns && i < 40; ++i) {
    // The words follow five bytes for each column: with 3 columns they stand at 67, 69 and 71.
    // They are passed on unconverted.
    record_.value[i] = static_cast<int16_t>(word_at(52 + 5 * columns + 2 * i));
  }
}

void Reader::read_set_group() {
  switch (byte_at(1)) {
    case wp5::set::kDecimalCharacters: {
      uint16_t align = word_at(8);
      uint16_t separator = word_at(10);
      // A zero word makes no event. One call yields one event, so with both words nonzero the
      // separator, taken last, is the one reported.
      if (align != 0) {
        record_.event = ev::decimal_align_character;
        record_.value[0] = static_cast<int16_t>(align);
      }
      if (separator != 0) {
        record_.event = ev::decimal_separator_character;
        record_.value[0] = static_cast<int16_t>(separator);
      }
      break;
    }
    case wp5::set::kUnderlineMode:
      record_.event = ev::underline_mode;
      record_.value[0] = byte_at(5) & 1;
      break;
    case wp5::set::kFootnoteNumber:
      record_.event = ev::footnote_number;
      record_.value[0] = static_cast<int16_t>(word_at(6));
      break;
    case wp5::set::kEndnoteNumber:
      record_.event = ev::endnote_number;
      record_.value[0] = static_cast<int16_t>(word_at(6));
      break;
    case wp5::set::kPageNumber:
      // Byte 7 is the high byte of the number word, so this test drops numbers of 8000h and above,
      // which would turn negative in value[0]; the code is then skipped without an event.
      if ((byte_at(7) & 0x80) == 0) {
        record_.event = ev::page_number_set;
        record_.value[0] = static_cast<int16_t>(word_at(6));
      }
      break;
    case wp5::set::kLineNumbering:
      record_.event = ev::line_numbering;
      break;
    case wp5::set::kAdvance:
      record_.event = ev::advance;
      // The two flags keep their bit values: kind[0] is 0 or 1, kind[1] is 0 or 2. Test kind[1]
      // for nonzero, not for 1.
      record_.kind[0] = byte_at(4) & 1;
      record_.kind[1] = byte_at(4) & 2;
      record_.value[0] = static_cast<int16_t>(word_at(7));
      break;
    case wp5::set::kPageSide:
      record_.event = ev::page_side;
      record_.value[0] = byte_at(6);
      break;
    case wp5::set::kSpaceWidth:
      record_.event = ev::space_width;
      break;
    case wp5::set::kJustificationLimits:
      record_.event = ev::justification_limits;
      break;
    case 0x0C ... 0x0F:
      // Known settings that carry nothing the converter keeps.
      break;
    case wp5::set::kLanguage:
      record_.event = ev::language;
      break;
    default:
      unknown_variable_code();
      return;
  }
  skip_code();
}

void Reader::read_page_marker() {
  uint8_t sub = byte_at(1);
  if (sub > wp5::page_marker::kLast) {
    unknown_variable_code();
    return;
  }
  // The other known subfunctions, and an end of page whose byte 16 is zero, are skipped without an
  // event.
  if (sub == wp5::page_marker::kEndOfPage && byte_at(16) != 0)
    record_.event = ev::end_of_page_marker;
  skip_code();
}

// Writes the end marker of an inline body over the trailing length copy at
// offset n of the code at the read position.
void Reader::place_end_marker(uint8_t group, uint32_t n) {
  // All limits are tested before the write, because the marker must land in both the window and
  // the buffer. A length that fails any of them is a fatal note_too_long.
  if (n > kMaxInlineLength || pos_ + n + 2 > kWindowSize || base_ + pos_ + n + 2 > kBufferSize) {
    shell::fatal(shell::Fault::note_too_long);
  }
  // A code of length n takes n + 4 bytes: for n = 50 the trailing length copy is at 50-51, the
  // subfunction at 52, the group at 53. Writing the group code first makes read_variable_code
  // return to the handler that opened the body, with FFh as the subfunction. Only the buffer
  // changes, not the file.
  window()[pos_ + n] = group;
  window()[pos_ + n + 1] = kEndMarker;
}

// The end marker placed by place_end_marker, and the two bytes after it.
void Reader::read_end_marker(int16_t event) {
  record_.event = event;
  // Not skip_code: the two bytes after the marker are the old trailing subfunction and group code,
  // not a length word.
  consume(4);
}

void Reader::read_header_footer() {
  uint8_t sub = byte_at(1);
  // Tested before the range check, which would otherwise take FFh for an unknown subfunction.
  if (sub == kEndMarker) {
    read_end_marker(ev::header_footer_end);
    in_header_footer_ = false;
    return;
  }
  if (sub > wp5::header_footer::kFooterB) {
    unknown_variable_code();
    return;
  }
  record_.value[0] = sub;  // header A, header B, footer A, footer B
  record_.kind[0] = byte_at(11);
  if (byte_at(11) == 0) {  // occurrence 0: switched off
    record_.event = ev::header_footer_off;
    in_header_footer_ = false;
    skip_code();
    return;
  }
  // Has to come before consume, since the length counts from the start of the code and
  // place_end_marker writes relative to the read position.
  place_end_marker(wp5::kHeaderFooterGroup, word_at(2));
  record_.event = ev::header_footer_begin;
  // Stays set while later read_event calls decode the body, and makes read_page_format ignore
  // justification codes until the end marker or an occurrence of 0 clears it.
  in_header_footer_ = true;
  consume(22);
}

void Reader::read_note() {
  uint8_t sub = byte_at(1);
  if (sub == kEndMarker) {
    read_end_marker(ev::note_end);
    return;
  }
  if (sub > wp5::note::kEndnote) {
    unknown_variable_code();
    return;
  }
  place_end_marker(wp5::kNoteGroup, word_at(2));
  uint8_t flags = byte_at(4);
  if ((flags & 0x80) == 0) {
    record_.value[0] = static_cast<int16_t>(word_at(5));
  } else {
    // With bit 80h set there is no number word to take; the low three bits become the decimal
    // digits 4, 2 and 1, so flags of 85h give 401.
    record_.value[0] = static_cast<int16_t>((flags & 4) * 100 + (flags & 2) * 10 + (flags & 1));
  }
  if (sub == wp5::note::kFootnote) {
    record_.event = ev::footnote_begin;
    // kind[0] is 1 for the first footnote counted and 0 for those after it. Endnotes have a
    // counter of their own, so each sort of note has its own first.
    record_.kind[0] = footnotes_seen_++ == 0 ? 1 : 0;
    // The fixed fields and a list of byte 7 + 1 words precede the note text.
    consume(19 + 2 * uint32_t{byte_at(7)});
  } else {
    record_.event = ev::endnote_begin;
    record_.kind[0] = endnotes_seen_++ == 0 ? 1 : 0;
    consume(11);
  }
}

void Reader::read_generate() {
  uint8_t sub = byte_at(1);
  uint8_t level = byte_at(4);
  switch (sub) {
    case wp5::generate::kMarkBegin:
    case wp5::generate::kMarkEnd:
      // Marked text for a table of contents (byte 4 up to 15) or a list.
      if (sub == wp5::generate::kMarkBegin) {
        record_.event = level <= 15 ? ev::toc_mark_begin : ev::list_mark_begin;
        // Contents and list marks share this counter, so only the first mark of either sort gets
        // 1.
        record_.kind[0] = marks_seen_++ == 0 ? 1 : 0;
      } else {
        record_.event = level <= 15 ? ev::toc_mark_end : ev::list_mark_end;
      }
      // The high half of the byte has already chosen the event: 12h is a list mark with value 2.
      record_.value[0] = level & 0x0F;
      // The whole code: four head bytes, the level byte and the four trailing bytes. The marked
      // text lies outside it and is read as ordinary events.
      consume(9);
      return;
    case wp5::generate::kDefinition:
      // Below 10h is a table of contents, 10h-1Fh a list; a higher byte makes no event, and the
      // code is still skipped.
      if (level < 16) {
        record_.event = ev::toc_definition;
        record_.value[0] = level & 0x0F;
      } else if ((level & 0xF0) == 0x10) {
        record_.event = ev::list_definition;
        record_.value[0] = level & 0x0F;
      }
      break;
    case wp5::generate::kIndexEntry:
      place_end_marker(wp5::kGenerateGroup, word_at(2));
      record_.event = ev::index_entry;
      record_.kind[0] = index_entries_seen_++ == 0 ? 1 : 0;
      // Only the head is consumed, so the entry's text comes next as ordinary events, up to the
      // marker that the kEndMarker case below turns into index_entry_end.
      consume(4);
      return;
    case wp5::generate::kTableOfAuthority: {
      // Zero bytes before the text are stepped over and the next zero ends it: 00 00 41 42 00 from
      // offset 5 gives a text at offset 7 of length 2. Both loops also stop at the end of the held
      // bytes.
      uint32_t at = 5;
      while (at < held_from(0) && byte_at(at) == 0) ++at;
      uint32_t length = 0;
      while (at + length < held_from(0) && byte_at(at + length) != 0) ++length;
      record_.event = ev::table_of_authority;
      record_.text = window() + pos_ + at;
      record_.text_length = static_cast<int16_t>(length);
      break;
    }
    case wp5::generate::kEndnotePlacement:
      record_.event = ev::endnote_placement;
      break;
    case wp5::generate::kSavePageInformation:
      record_.event = ev::save_page_information;
      break;
    case wp5::generate::kAutoReferenceDefinition:
      record_.event = ev::auto_reference_definition;
      break;
    case wp5::generate::kAutoReferenceTag:
      record_.event = ev::auto_reference_tag;
      break;
    case wp5::generate::kGeneratedText:
      record_.event = ev::generate_text;
      // Taking 7 off the length would end the text just before the trailing copies; 8 leaves out
      // one more byte.
      set_code_text(7, 8);
      break;
    case 0x0A:
    case 0x0B:
      // Known generate codes that carry nothing the converter keeps.
      break;
    case kEndMarker:
      read_end_marker(ev::index_entry_end);
      return;
    default:
      unknown_variable_code();
      return;
  }
  skip_code();
}

// text = the code's bytes from `offset`, text_length = n - `less`, kept to
// the bytes the window holds so that the writer never reads beyond them.
void Reader::set_code_text(uint32_t offset, uint32_t less) {
  // Signed, so that a length smaller than `less` goes negative and is clamped to 0 instead of
  // wrapping. For n = 20, offset 7 and less 7 the text is the 13 bytes at 7-19.
  int32_t length = static_cast<int32_t>(word_at(2)) - static_cast<int32_t>(less);
  int32_t held = static_cast<int32_t>(held_from(offset));
  // The text is a view into the window, not a copy. It outlasts the caller's skip_code, because
  // the window start stays put until the next read_event. The minimum keeps the pointer within the
  // held data even when the offset lies past it.
  record_.text = window() + std::min(pos_ + offset, fill_);
  record_.text_length = static_cast<int16_t>(std::clamp(length, 0, held));
}

void Reader::read_date_group() {
  switch (byte_at(1)) {
    case wp5::display::kDateFormat:
      record_.event = ev::date_format;
      break;
    case wp5::display::kParagraphNumber:
      read_paragraph_number_definition();
      break;
    case wp5::display::kOverwrite:
      record_.event = ev::overwrite_display;
      break;
    default:
      unknown_variable_code();
      return;
  }
  skip_code();
}

void Reader::read_misc() {
  switch (byte_at(1)) {
    case wp5::misc::kPrinterCommand:
      if (byte_at(4) == 0) {
        // Signed, so that n - 5 is negative for a short code and the loop takes nothing. For n = 8
        // the command bytes are the three at offsets 5-7, just before the trailing copies.
        int32_t n = word_at(2);
        int16_t count = 0;
        while (count < 40 && count < n - 5) {
          // Bytes are sign-extended: E0h arrives as -32, and a user of the values has to narrow
          // them to a byte again.
          record_.value[count] = static_cast<int8_t>(byte_at(5 + static_cast<uint32_t>(count)));
          ++count;
        }
        record_.event = ev::printer_command;
        record_.text_length = count;
      }
      break;
    case wp5::misc::kConditionalEndOfPage:
      record_.event = ev::conditional_end_of_page;
      record_.value[0] = byte_at(4);
      break;
    case wp5::misc::kComment:
      read_comment();
      break;
    case wp5::misc::kKerning:
    case wp5::misc::kKerningB:
    case wp5::misc::kKerningC:
      record_.event = ev::kerning;
      break;
    case wp5::misc::kOutline:
      record_.event = ev::outline_on;
      break;
    case wp5::misc::kLeading:
      record_.event = ev::leading_adjustment;
      break;
    default:
      unknown_variable_code();
      return;
  }
  skip_code();
}

void Reader::read_comment() {
  set_code_text(7, 7);
  auto length = static_cast<uint32_t>(record_.text_length);
  for (std::string_view notice : kNoticeTexts) {
    // A match leaves the event at no_event although the text fields are set; read_misc still skips
    // the code. Only the beginning counts, so whatever follows a notice's opening words is dropped
    // with it.
    if (begins_without_case(record_.text, length, notice)) return;
  }
  record_.event = ev::comment;
}

void Reader::read_box() {
  static constexpr int16_t kBoxEvents[] = {ev::figure,       ev::table_box, ev::text_box,
                                           ev::user_box,     ev::equation,  ev::horizontal_line,
                                           ev::vertical_line};
  uint8_t sub = byte_at(1);
  // Indexed by subfunction, so the order of the table is fixed and it needs an entry for each
  // value up to kLast. Higher values are skipped without a notice.
  if (sub <= wp5::box::kLast) record_.event = kBoxEvents[sub];
  skip_code();
}

// Styles named "QLX-" and a font letter are QLX2WP's font-letter styles: they
// come back as the letter, together with the attribute or font code the
// style carries right after it.
void Reader::read_style() {
  uint8_t sub = byte_at(1);
  if (sub > wp5::style::kOpen) {
    skip_code();
    return;
  }
  static constexpr uint32_t kNameOffset[] = {16, 22, 7};
  // The name's offset depends on the subfunction; the test above is what keeps this index inside
  // the table.
  uint32_t name = kNameOffset[sub];
  // The comparison is case-sensitive and covers three characters; the fourth is not looked at. The
  // letter is the fifth: for QLX-B value[0] becomes 'B'.
  bool qlx = byte_at(name) == 'Q' && byte_at(name + 1) == 'L' && byte_at(name + 2) == 'X';
  if (!qlx) {
    if (sub == wp5::style::kOpen) {
      record_.event = ev::global_style;
    } else {
      // The name ends at a zero byte, after 21 characters or at the end of the held bytes,
      // whichever comes first.
      uint32_t length = 0;
      while (length < 21 && length < held_from(name) && byte_at(name + length) != 0) ++length;
      record_.event = sub == wp5::style::kOn ? ev::style_begin : ev::style_end;
      record_.text = window() + pos_ + name;
      record_.text_length = static_cast<int16_t>(length);
    }
    skip_code();
    return;
  }
  if (sub == wp5::style::kOpen) {
    record_.event = ev::style_global_font;
    record_.value[0] = byte_at(11);
    skip_code();
    return;
  }
  record_.event = sub == wp5::style::kOn ? ev::style_font_on : ev::style_font_off;
  record_.value[0] = byte_at(name + 4);
  // The letter must be read before this call, as the offsets below count from the code after the
  // style. That code is taken in the same call, so the pair makes one event. If nothing more is
  // held, byte_at gives 0 and the letter stands.
  skip_code();
  uint8_t attribute_code = sub == wp5::style::kOn ? wp5::kAttributeOn : wp5::kAttributeOff;
  if (byte_at(0) == attribute_code) {
    // An attribute number up to 15 replaces the letter. A higher one leaves the letter, but its
    // code is consumed either way.
    if (byte_at(1) <= 15) record_.value[0] = byte_at(1);
    consume(wp5::fixed_code_size(attribute_code));
  } else if (byte_at(0) == wp5::kFontGroup) {
    // The font code's event takes the place of the style's, so the style's event and letter are
    // cleared first and cannot show through in the new record.
    clear_record();
    read_font_group();
  }
}

void Reader::read_table_group() {
  switch (byte_at(1)) {
    case wp5::table::kCell:
      record_.event = ev::table_cell;
      record_.value[0] = byte_at(5);
      break;
    case wp5::table::kRowEnd:  // row end
      record_.event = ev::hard_return;
      format_.table_mode = true;
      break;
    case wp5::table::kEnd:
      record_.event = ev::table_end;
      // Ends the table mode that a row end switches on; the mode lives in format_, so it carries
      // over from event to event until then.
      format_.table_mode = false;
      break;
    // Other subfunctions are skipped without an event or a notice, unlike in the groups that call
    // unknown_variable_code.
    default:
      break;
  }
  skip_code();
}

}  // namespace wpread
