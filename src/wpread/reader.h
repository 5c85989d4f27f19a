// The WordPerfect 5.x reader of WP2QLX: checks the document header, walks the
// prefix for the document's fonts, and decodes the document area into
// conversion events, one per read_event call.
//
// All input passes through one 8192-byte window. At every call the unread
// bytes are moved to the window start and the window is topped up from the
// file, so a code or a text run being decoded always starts at the window
// start and any look-ahead sees at most the 8192 bytes the window holds.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/files.h"
#include "fonts/font_table.h"
#include "formats/character_tables.h"
#include "formats/wp5.h"
#include "shell/report.h"
#include "wpread/event.h"
#include "wpread/text_run.h"

namespace wpread {

namespace wp5 = formats::wp5;

constexpr uint32_t kWindowSize = 8192;
// The buffer behind the window is larger than the window, so that moving the
// unread bytes to the window start is mostly a change of base, not a copy,
// and the file is read in large pieces.
constexpr uint32_t kBufferSize = 32 * kWindowSize;

class Reader {
 public:
  Reader(shell::Messages& messages, fonts::FontTable& table, fonts::DocumentFontList& fonts);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The document's open input file; empties the window.
  void attach(console::InputFile& input);
  // Fatal messages for a file that is not an unencrypted WordPerfect 5.x
  // document; on success the read position stands at file offset 16.
  void check_wordperfect_header();
  // One packet entry of the prefix per call; record().event == -1 once the
  // prefix is done and the reader stands at the document area.
  void read_prefix_entry();
  // Fills record() with the next conversion event: one dispatch on its first
  // byte, which refill_window has put at the window start. Text is looked for
  // first, then the other kinds in the order of how often documents hold
  // them. Inline in the conversion loop, with the text run: most events are
  // text.
  [[gnu::always_inline]] void read_event() {
    uint8_t* const start = refill_window();
    if (fill_ == 0 || pending_line_end_) {
      read_end_or_pending_return();
      return;
    }
    const uint8_t b = start[0];
    if (text_run::kByteClass[b] & text_run::kRunText) {
      read_text_run(start);
    } else if (b == wp5::kSoftReturn) {
      consume(1);
      read_soft_return();
    } else if (b == wp5::kAttributeOn || b == wp5::kAttributeOff) {
      read_attribute_code(b);
    } else if (b == wp5::kHyphen) {
      record_.event = ev::hyphen;
      consume(1);
    } else if (b >= wp5::kFirstFixedCode && b <= wp5::kLastFixedCode) {
      read_fixed_code(b);
    } else {
      read_other_byte(b);
    }
  }

  EventRecord& record() { return record_; }
  // Shared with the writer, which also writes page_width.
  SharedFormat& format() { return format_; }
  // Minor version 0: a WordPerfect 5.0 document.
  bool wp50() const { return minor_version_ == 0; }
  // Per-document reset of the reader's state.
  void reset();
  uint32_t line_count() const { return line_count_; }
  // The characters of the document so far that code page 437 cannot show,
  // even by a fallback, each written as formats::kSubstituteByte.
  uint32_t substituted_characters() const { return substituted_characters_; }
  // The document's one notice of its substituted characters, if it has any.
  void report_substituted_characters();
  // The document ended inside a code: the file was cut short, and what
  // stood before the cut was converted.
  bool cut_short() const { return cut_short_; }

  // File offset of the read position: where the next event's bytes start.
  uint64_t read_offset() const { return buffer_offset_ + base_ + pos_; }
  // File offset where the bytes of the last event began: read_event moves the
  // window start to the read position before it decodes an event, and the
  // window start stays there until the next read_event.
  uint64_t event_offset() const { return buffer_offset_ + base_; }
  uint32_t document_start() const { return document_start_; }
  uint8_t minor_version() const { return minor_version_; }
  bool in_header_footer() const { return in_header_footer_; }

  // Format conversions of a 16-bit WordPerfect unit value (1/1200 inch).
  static uint16_t to_columns(uint16_t w) { return static_cast<uint16_t>(w / 120); }
  static uint16_t to_points(uint16_t w) { return static_cast<uint16_t>(uint16_t(w * 3) / 50); }

 private:
  // Index blocks remembered per document to find a chain that loops.
  static constexpr uint16_t kMaxIndexBlocks = 256;

  [[noreturn]] void read_error();

  // window.cpp
  // Moves the window start to the read position and tops the window up;
  // returns the window start. Mostly the data read holds a whole window from
  // the read position on, and only the window start moves.
  uint8_t* refill_window() {
    if (const uint32_t at = base_ + pos_; at <= data_end_) {
      base_ = at;
      pos_ = 0;
    } else {
      continue_past_held();
    }
    if (data_end_ - base_ >= kWindowSize) {
      fill_ = kWindowSize;
    } else {
      top_up_window();
    }
    return window();
  }
  // A code was skipped past the data read: the window starts at its end.
  void continue_past_held();
  // Fewer than a window's bytes are held from the window start: the data
  // moves to the buffer start where the window would run past the buffer's
  // end, and the file is read on.
  void top_up_window();
  void empty_window_at(uint64_t file_offset);
  bool fill_window_from(uint64_t file_offset, uint32_t length);
  // Window bytes at an offset from the read position; 0 past the data held,
  // so that no look-ahead reads outside what the window holds.
  uint8_t byte_at(uint32_t offset) const {
    uint32_t i = pos_ + offset;
    return i < fill_ ? buffer_[base_ + i] : 0;
  }
  uint16_t word_at(uint32_t offset) const {
    return static_cast<uint16_t>(byte_at(offset) | (byte_at(offset + 1) << 8));
  }
  uint32_t dword_at(uint32_t offset) const {
    return uint32_t{word_at(offset)} | (uint32_t{word_at(offset + 2)} << 16);
  }
  // Bytes the window holds from read position + offset on.
  uint32_t held_from(uint32_t offset) const {
    uint32_t i = pos_ + offset;
    return i < fill_ ? fill_ - i : 0;
  }
  uint8_t* window() { return buffer_.data() + base_; }
  const uint8_t* window() const { return buffer_.data() + base_; }
  void consume(uint32_t n) { pos_ += n; }
  uint16_t column_at(uint32_t offset) const { return to_columns(word_at(offset)); }
  uint16_t points_at(uint32_t offset) const { return to_points(word_at(offset)); }
  // Size of the variable-length code at the offset: its length word + 4.
  uint32_t code_size_at(uint32_t offset) const { return uint32_t{word_at(offset + 2)} + 4; }
  void skip_code();

  // header_prefix.cpp
  bool block_visited(uint32_t offset) const;
  void note_block(uint32_t offset);
  void take_block_entries();
  void read_index_block(uint32_t offset);
  void read_packet(uint32_t offset, uint32_t length);
  void read_font_records(uint16_t type);
  void read_font_names();

  // events.cpp
  // Every event with values clears them first.
  void clear_record() {
    record_.event = ev::no_event;
    // The first 20 of each; the rest carry over.
    std::memset(&record_.value[0], 0, 20 * sizeof(int16_t));
    std::memset(&record_.kind[0], 0, 20 * sizeof(uint16_t));
  }
  // The end of the document, or the line end a single_indent_line left due.
  void read_end_or_pending_return();
  // The events other than text, soft returns, hyphens and fixed-length codes;
  // they clear the record first.
  void read_other_byte(uint8_t b);
  void read_control_byte(uint8_t b);
  void read_hard_return();
  // Mostly an earlier search has shown that no indent lies ahead, and the
  // return is a line end; otherwise the line is checked first.
  void read_soft_return() {
    if (!no_indent_byte_ahead()) {
      clear_record();
      if (single_indent_check(0)) return;
    }
    read_line_end();
  }
  // The return whose line single_indent_line announced.
  void produce_pending_return();
  // A soft return's line end: whether a font group follows, and the line
  // counted.
  void read_line_end() {
    record_.value[0] = byte_at(0) == wp5::kFontGroup ? 1 : 0;
    count_line();
    record_.event = ev::line_end;
  }
  void count_line() {
    ++line_count_;
    messages_.show_progress(line_count_);
  }
  // Whether the line from the read position + from on holds exactly one
  // indent left of the text centre (a single_indent_line event).
  bool single_indent_check(uint32_t from);
  bool single_indent_walk(uint32_t from, uint32_t held);
  // Whether an earlier search has already shown the bytes held from the read
  // position on to hold no C2h byte.
  // That is known_indent_byte(from, from + held) == 0, asked in two compares.
  bool no_indent_byte_ahead() const {
    const uint32_t held = held_from(0);
    const uint32_t from = base_ + pos_;
    return held == 0 || (from >= indent_search_.from && from + held <= indent_free_to());
  }
  // The end of the bytes from indent_search_.from on that the search has seen
  // to hold no C2h byte: the offset of the C2h byte the search found (`to` is
  // one past it) or, where it found none, the end of what it searched.
  uint32_t indent_free_to() const {
    return indent_search_.found ? indent_search_.to - 1 : indent_search_.to;
  }
  // What an earlier search has seen of buffer_[from .. to): 1 where it found a
  // C2h byte there, 0 where it saw all of it without one, -1 where it cannot
  // tell.
  int known_indent_byte(uint32_t from, uint32_t to) const;
  bool indent_byte_within(uint32_t from, uint32_t to);
  bool search_indent_byte(uint32_t from, uint32_t to);
  void forget_indent_search() { indent_search_ = IndentSearch{}; }
  // The text bytes from the window start on, a hard hyphen among them made a
  // plain one; the first run of the document is checked for an indented
  // first line. The record's fields are set once the bytes are taken.
  [[gnu::always_inline]] void read_text_run(uint8_t* const start) {
    if (line_start_check_ && first_line_indented()) return;
    const uint8_t* const end = start + fill_;
    uint8_t* p = start;
    for (;;) {
      p = text_run::text_end(p, end);
      if (p == end || *p != wp5::kHardHyphen) break;
      *p++ = wp5::kHyphen;  // a hard hyphen reaches the writer as a plain hyphen
    }
    const auto length = static_cast<uint32_t>(p - start);
    record_.text = start;
    record_.text_length = static_cast<int16_t>(length);
    consume(length);
    record_.event = ev::text;
  }
  bool first_line_indented();
  void read_single_byte_code(uint8_t b);
  void render_unknown(uint32_t n);

  // fixed_codes.cpp
  // C0h-CFh but the attribute switches.
  void read_fixed_code(uint8_t code);
  // C0h, an extended character: its number and character set. A character
  // of one Quillex byte (its code page 437 byte, a fallback of one letter or
  // the substitute) is an extended_character event, value[0] the byte; a
  // fallback of more (the three full stops of an ellipsis, the letters of a
  // ligature) is a text of those ASCII bytes, held by the character table.
  void read_extended_character();
  // C3h and C4h, an attribute on and off. An attribute number above 15 makes
  // no event.
  void read_attribute_code(uint8_t code) {
    const uint8_t attribute = byte_at(1);
    const int16_t first = code == wp5::kAttributeOn ? ev::attribute_on : ev::attribute_off;
    record_.event =
        attribute <= 15 ? static_cast<int16_t>(first + attribute) : int16_t{ev::no_event};
    consume(wp5::fixed_code_size(code));
  }
  void read_tab_code();
  uint16_t count_centred_characters(uint32_t from) const;

  // variable_codes.cpp
  void read_variable_code();
  void unknown_variable_code();
  void read_page_format();
  void read_tab_set();
  void read_font_group();
  void read_definition();
  void read_column_definition();
  void read_paragraph_number_definition();
  void read_table_definition();
  void read_set_group();
  void read_page_marker();
  void place_end_marker(uint8_t group, uint32_t n);
  void read_end_marker(int16_t event);
  void read_header_footer();
  void read_note();
  void read_generate();
  void set_code_text(uint32_t offset, uint32_t less);
  void read_date_group();
  void read_misc();
  void read_comment();
  void read_box();
  void read_style();
  void read_table_group();

  // font_change.cpp
  void read_font_change();
  fonts::Row* font_row(int16_t row);
  static void put_point_size(fonts::Row& row, uint16_t points);
  bool append_code(fonts::Row& row, uint32_t code_size, bool with_identifier);
  static void trim_row_text(fonts::Row& row);

  shell::Messages& messages_;
  fonts::FontTable& table_;
  fonts::DocumentFontList& fonts_;
  console::InputFile* input_ = nullptr;

  EventRecord record_;
  SharedFormat format_;
  uint32_t substituted_characters_ = 0;

  // The window: buffer_[base_ .. base_ + fill_) holds the window's data,
  // buffer_[base_ + fill_ .. data_end_) read-ahead beyond it. Only bytes read
  // or written into it are ever looked at, so it is not cleared: a short
  // document touches only the pages it fills.
  std::array<uint8_t, kBufferSize> buffer_;
  uint32_t base_ = 0;
  uint32_t pos_ = 0;       // read position, from the window start
  uint32_t fill_ = 0;      // bytes the window holds, 0-8192
  uint32_t data_end_ = 0;  // end of the bytes read into buffer_
  bool end_of_input_ = false;
  bool cut_short_ = false;
  // File offset of buffer_[0]; the window starts at file offset
  // buffer_offset_ + base_, so that moving the window start is a change of
  // base_ alone.
  uint64_t buffer_offset_ = 0;

  // What the single-indent walk's search for indent bytes (C2h) has seen of
  // the buffer: buffer_[from .. to) holds none before `at` where `found` (the
  // C2h at `at` is then its last byte: to is at + 1), none at all otherwise.
  // Forgotten whenever the buffer's bytes move or are replaced; the reader's
  // own writes into the window never put a C2h there.
  struct IndentSearch {
    uint32_t from = 0;
    uint32_t to = 0;
    bool found = false;
    uint32_t at = 0;
  } indent_search_;

  // Prefix state.
  struct PacketEntry {
    uint16_t type = 0;
    uint32_t length = 0;
    uint32_t offset = 0;
  };
  uint16_t entry_index_ = 0;
  uint32_t next_block_ = 0;
  std::array<PacketEntry, 4> entries_{};
  uint32_t document_start_ = 0;
  uint8_t minor_version_ = 0;
  uint32_t packet_length_ = 0;
  uint16_t blocks_read_ = 0;
  std::array<uint32_t, kMaxIndexBlocks> visited_blocks_{};

  // Event state.
  bool pending_line_end_ = false;
  bool line_start_check_ = true;
  bool in_header_footer_ = false;
  uint32_t line_count_ = 0;
  uint16_t footnotes_seen_ = 0;
  uint16_t endnotes_seen_ = 0;
  uint16_t index_entries_seen_ = 0;
  uint16_t marks_seen_ = 0;
  std::array<uint16_t, fonts::kMaxDocumentFonts> capture_marks_{};
  std::array<uint8_t, 8> paragraph_number_text_{};
  std::array<uint8_t, 512> unknown_text_{};
};

}  // namespace wpread
