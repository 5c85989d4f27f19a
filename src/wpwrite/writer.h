// The WordPerfect writer of QLX2WP: the file header and prefix, then one call
// of dispatch_state per conversion state of the Quillex reader, turning each
// into WordPerfect 5.x codes. Headers, footers, notes and marked lines are
// collected in a capture buffer and written as one enclosing code each.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string_view>

#include "console/files.h"
#include "fonts/font_table.h"
#include "formats/wp5.h"
#include "qlxread/reader.h"
#include "qlxread/state.h"
#include "shell/report.h"

namespace wpwrite {

namespace wp5 = formats::wp5;

inline constexpr std::string_view kFontLineError = " Error in Font Line, please rerun QLX2WP";

// What the writer reads from, and hands back to, the Quillex reader beyond the
// state record and the layout settings.
class ReaderLink {
 public:
  virtual ~ReaderLink() = default;
  // The 40 tab stops in 1/1200 inch; the writer moves them when the margins
  // are shifted.
  virtual std::span<int16_t, qlxread::kTabStopCount> tab_stops() = 0;
  // The buffered input from the reader's current position on.
  virtual std::span<const uint8_t> unread_input() const = 0;
  // Note options and the note number; the writer clears options_changed.
  virtual qlxread::NoteSettings& notes() = 0;
  // Header and footer settings; the writer clears footer_return_skip.
  virtual qlxread::HeaderFooterSettings& header_footer() = 0;
  // Reads the input again from its first byte (after the style prefix).
  virtual void restart() = 0;
  // Letters (bit 0 for A) among which is every letter that is on: the line
  // end looks at these only. Without a reader that knows, all 26; the set is
  // read where the reader keeps it.
  uint32_t letters_maybe_on() const { return *letters_maybe_on_; }

 protected:
  // For a reader that keeps the set: where it is.
  void set_letters_maybe_on(const uint32_t& letters) { letters_maybe_on_ = &letters; }

 private:
  static constexpr uint32_t kAllLetters = (1u << 26) - 1;
  const uint32_t* letters_maybe_on_ = &kAllLetters;
};

// The link to the Quillex reader itself, as qlx2wp binds the two; tests put
// a stand-in reader in its place.
class QuillexReaderLink : public ReaderLink {
 public:
  explicit QuillexReaderLink(qlxread::Reader& reader) : reader_(reader) {
    set_letters_maybe_on(reader_.letters_turned_on());
  }
  std::span<int16_t, qlxread::kTabStopCount> tab_stops() override { return reader_.tab_stops(); }
  std::span<const uint8_t> unread_input() const override {
    return {reader_.unread(), reader_.unread_length()};
  }
  qlxread::NoteSettings& notes() override { return reader_.notes(); }
  qlxread::HeaderFooterSettings& header_footer() override { return reader_.header_footer(); }
  void restart() override { reader_.restart(); }

 private:
  qlxread::Reader& reader_;
};

// A variable-length WordPerfect code: code byte, subfunction, 16-bit length,
// data, the same length, subfunction, code byte. The length counts the data
// and the closing four bytes.
class Code {
 public:
  static constexpr size_t kMaxData = 208;
  // The data bytes start as zeros; the bytes behind the code are never
  // looked at, so they are left as they are.
  Code(uint8_t code, uint8_t subfunction, size_t data_length)
      : size_(std::min(data_length, kMaxData) + 8) {
    const size_t n = size_ - 8;
    const auto length = static_cast<uint16_t>(n + 4);
    bytes_[0] = bytes_[size_ - 1] = code;
    bytes_[1] = bytes_[size_ - 2] = subfunction;
    bytes_[2] = bytes_[4 + n] = static_cast<uint8_t>(length);
    bytes_[3] = bytes_[5 + n] = static_cast<uint8_t>(length >> 8);
    std::memset(&bytes_[4], 0, n);
  }
  void put8(size_t offset, uint8_t value) { bytes_[4 + offset] = value; }
  void put16(size_t offset, int32_t value) {
    bytes_[4 + offset] = static_cast<uint8_t>(value);
    bytes_[5 + offset] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> 8);
  }
  void put_text(size_t offset, std::string_view text) {
    std::memcpy(&bytes_[4 + offset], text.data(), text.size());
  }
  void put_bytes(size_t offset, std::span<const uint8_t> bytes) {
    std::memcpy(&bytes_[4 + offset], bytes.data(), bytes.size());
  }
  const uint8_t* bytes() const { return bytes_.data(); }
  size_t size() const { return size_; }

 private:
  std::array<uint8_t, kMaxData + 8> bytes_;
  size_t size_;
};

class Writer {
 public:
  // The capture buffer holds whatever an enclosing code can carry: its length
  // field is 16 bits, and some room is kept for what the close adds.
  static constexpr size_t kCaptureLimit = 0xFFFF - 64;
  // WordPerfect measures margins from the paper edge, and a left margin of 0
  // would put text outside what a printer can reach: from the first such
  // margin on, everything moves right by a third of an inch.
  static constexpr int32_t kMarginShift = 400;

  Writer(shell::Messages& messages, fonts::FontTable& font_table, fonts::LetterTable& letters,
         qlxread::LayoutSettings& layout, ReaderLink& reader);

  // The output file of the current document; set before write_wp_prefix.
  void attach_output(console::OutputFile& output) { out_ = &output; }
  // 0 (5.1 fixed prefix), 50 (5.0 style prefix), 52 (styles without codes), ...
  void set_wp_version(uint16_t version) { wp_version_ = static_cast<wp5::PrefixVersion>(version); }

  // Framing.
  void write_wp_prefix();
  size_t build_style_packet(char letter);
  void write_notice_comment(uint8_t kind, std::string_view text);
  // The undefined-font report at the end of the document: the letters the
  // font table cannot translate, as a notice of kind 2; none when every
  // letter used is defined.
  void write_undefined_font_report();
  // Makes sure every byte reached the file: buffered output fails late.
  void finish();

  // Code emission: each conversion state of the Quillex reader as
  // WordPerfect codes. The dispatch is below, with the text run, the state
  // most documents are made of.
  void dispatch_state(const qlxread::StateRecord& record);
  void reset();

  // Read access for tests and the driver.
  bool margin_shift() const { return margin_shift_; }
  uint16_t code_length() const { return code_length_; }
  size_t capture_size() const { return capture_size_; }
  bool capturing() const { return capture_.any(); }

 private:
  // What is being captured, a bit each: a block (header, footer, footnote,
  // endnote) and, within one or alone, a marked line (.I index entry,
  // comment, .K table of contents entry).
  enum CaptureKind : uint8_t {
    kHeader = 1,
    kFooter = 2,
    kFootnote = 4,
    kEndnote = 8,
    kIndexLine = 16,
    kCommentLine = 32,
    kTocLine = 64,
  };
  struct Capture {
    uint8_t kinds = 0;
    bool has(uint8_t k) const { return (kinds & k) != 0; }
    void set(uint8_t k) { kinds = static_cast<uint8_t>(kinds | k); }
    void clear(uint8_t k) { kinds = static_cast<uint8_t>(kinds & ~k); }
    bool any() const { return kinds != 0; }
    bool block() const { return has(kHeader | kFooter | kFootnote | kEndnote); }
    bool note() const { return has(kFootnote | kEndnote); }
    bool line() const { return has(kIndexLine | kCommentLine | kTocLine); }
  };
  enum class CaptureSet { all, block, note, none };

  // Output and capture (code_emission.cpp).
  // Every write is checked.
  void put_file(const uint8_t* data, size_t n) {
    if (n != 0 && !out_->write(data, n)) write_failed();
  }
  void put_file(const Code& code) { put_file(code.bytes(), code.size()); }
  void put_byte(uint8_t byte) {
    if (!out_->put(byte)) write_failed();
  }
  [[noreturn]] void write_failed();
  bool captured(CaptureSet set) const;
  void append_capture(const uint8_t* data, size_t n);
  size_t capture_room() const;
  // Appends a code whole or not at all, so that a full buffer never cuts one.
  void capture_code(const uint8_t* data, size_t n);
  void emit(CaptureSet set, const uint8_t* data, size_t n);
  void emit(CaptureSet set, const Code& code) { emit(set, code.bytes(), code.size()); }
  void open_pending_footnote();
  // Empties the capture buffer; the enclosing code's length starts at the
  // size of its head.
  void empty_capture(uint16_t head_size);

  // A text run: into the capture, or to the file after the codes due before
  // it.
  void text_run(const uint8_t* text, size_t n);
  void soft_line_end();
  void captured_soft_return();
  void hard_line_end();
  void hard_return();
  void close_line_fonts();
  void close_fonts(uint32_t maybe_on);
  bool font_continues(int letter) const;
  void font_on(int letter, bool held_test);
  void font_off(int letter);
  // What a letter's style holds besides the style codes.
  enum class StyleKind { plain, font_change, attribute };
  StyleKind code_kind(int letter) const;
  StyleKind letter_codes(int letter) const;
  bool has_code_sequence(int letter) const;
  std::span<const uint8_t> font_change_code(int letter) const;
  // The style on code (kOn) or off code of a letter.
  template <bool kOn>
  void emit_style(int letter, StyleKind kind);
  void open_style_marker(char letter);
  void learn_font_name(std::string_view line);
  std::span<const uint8_t> referenced_font_code(int font) const;
  void font_reference(const qlxread::StateRecord& record);
  void tab_code(uint8_t flags, const qlxread::StateRecord& record);
  int32_t left_margin_position() const;
  int32_t line_chars_width() const;
  int32_t line_position(int32_t chars) const;
  int32_t next_tab_stop(int32_t position, bool at_too) const;
  void record_tab_set(std::span<const int16_t> positions);
  struct TabMove {
    int32_t from;
    int32_t to;
  };
  TabMove move_to_tab_stop(bool at_too);
  void tab_key_code(bool at_marker);
  void indent_code();
  void hyphen(const qlxread::StateRecord& record, uint8_t byte, uint8_t at_line_end);
  void write_held_hyphen();
  void single_char(uint8_t byte, bool page_format_check);
  void extended_char(const qlxread::StateRecord& record);

  // Page format (page_format.cpp).
  // Before any text: the page format code, when it is not written yet or
  // the format changed since.
  void ensure_page_format() {
    if (!page_format_.current()) write_page_format();
  }
  void write_page_format();
  Code margin_code(int32_t left, int32_t right);
  static Code line_height_code(int16_t line_height);
  void compute_margins(const qlxread::StateRecord& record);
  void compute_right_margin(bool sixteen_bit_test, int32_t left);
  void apply_eg_rule(const qlxread::StateRecord& record);
  int32_t pitch() const;
  void set_justification(const qlxread::StateRecord& record);
  void write_justification();
  int32_t col_to_wp(int32_t column) const;
  Code tab_set_code(std::span<const int16_t> positions) const;
  void write_tab_stops();
  void write_outdent();
  void write_top_bottom_margins();
  void write_line_spacing(const qlxread::StateRecord& record);
  void write_dot_m(const qlxread::StateRecord& record);
  void write_spacing_multiple(int16_t line_height, CaptureSet set, bool always);
  void write_dot_ss(const qlxread::StateRecord& record);
  void write_header_footer_off(const qlxread::StateRecord& record);
  void write_page_number(const qlxread::StateRecord& record);
  void write_dot_p(const qlxread::StateRecord& record);
  void write_dot_ek(const qlxread::StateRecord& record);
  void write_paper_size(const qlxread::StateRecord& record);
  void write_extra_margin_note(const qlxread::StateRecord& record, bool left);

  // Enclosing codes (enclosing_codes.cpp).
  void start_header_footer(bool footer, int16_t selection);
  void end_header_footer();
  void announce_footnote();
  void open_footnote();
  void start_endnote();
  void end_note();
  void close_open_block();
  void end_open_marked_line();
  void write_note_options(char kind);
  void start_line_capture(CaptureKind kind);
  void end_marked_line();
  void date_code();
  void write_dot_ti(const qlxread::StateRecord& record);
  void write_dot_tt_codes(const qlxread::StateRecord& record);
  void write_dot_tt_text(const qlxread::StateRecord& record);
  void endnotes_here();
  void write_head_and_capture(uint8_t code, uint8_t subfunction, std::span<const uint8_t> head);
  void put_frame_open(uint8_t code, uint8_t subfunction, uint16_t length);
  void put_frame_close(uint8_t code, uint8_t subfunction, uint16_t length);
  void write_framed(uint8_t code, uint8_t subfunction, std::span<const uint8_t> head,
                    std::span<const uint8_t> body, std::span<const uint8_t> trailer);

  // Style prefix (framing.cpp).
  void write_style_prefix();
  void add_packet(uint16_t type, size_t length);
  void flush_index_block();

  shell::Messages& messages_;
  console::OutputFile* out_ = nullptr;
  fonts::FontTable& font_table_;
  fonts::LetterTable& letters_;
  qlxread::LayoutSettings& layout_;
  ReaderLink& reader_;
  wp5::PrefixVersion wp_version_ = wp5::PrefixVersion::fixed;

  // Per file.
  // The page format code: written for the document yet, and changed since.
  struct PageFormat {
    bool written = false;
    bool changed = false;
    // Written and unchanged since: text needs no page format code first.
    bool current() const { return written && !changed; }
  } page_format_;
  bool at_page_start_ = true;
  bool after_line_end_ = true;
  int16_t line_chars_ = 0;
  // Where the tab that the line reached last stands, less the characters
  // before it, so that a line position is this and the characters written;
  // kAtLeftMargin from each line start on.
  static constexpr int32_t kAtLeftMargin = std::numeric_limits<int32_t>::min();
  int32_t tab_base_ = kAtLeftMargin;
  // What the next soft return to the file writes: 0Dh, or the code of a
  // hyphen at the line end (AAh, ADh) that stands for the hyphen and it.
  static constexpr uint8_t kSoftReturn = wp5::kSoftReturn;
  uint8_t soft_return_code_ = kSoftReturn;
  // The names of the document's fonts without a letter, by number, from its
  // font list comment lines.
  struct FontName {
    std::array<char, fonts::kDisplayNameBytes> name{};
    uint8_t length = 0;
  };
  std::array<FontName, fonts::kMaxDocumentFonts> font_names_{};
  // The tab set in force (1/1200 inch, 0 = none), as last written to the body.
  std::array<int16_t, qlxread::kTabStopCount> tab_set_{};
  Capture capture_;
  bool footnote_pending_ = false;
  // Only bytes appended since the last start are ever read back: the buffer
  // needs no clearing when it is made.
  std::unique_ptr<uint8_t[]> capture_buffer_;
  size_t capture_size_ = 0;
  uint16_t code_length_ = 0;
  // Where the current marked line's bytes begin in the capture buffer: above 0
  // when the line lies inside a note.
  size_t line_mark_ = 0;
  // A header or footer with page selection 0: its lines are read but dropped.
  bool discard_header_footer_ = false;
  uint8_t hf_subfunction_ = 0;
  std::array<uint8_t, 18> hf_head_{};
  uint16_t footnote_number_ = 0;

  int16_t wp_left_margin_ = 0;
  int16_t wp_right_margin_ = 0;
  bool margin_shift_ = false;
  int16_t justification_ = 0;
  int16_t justification_written_ = 1;  // the mode the last D0 06 set; a document starts full
  // Line spacing: the .M: multiple, the .S: pitch (1/1200 inch) and the
  // spacing the last D0 02 set (1/256 line).
  uint8_t spacing_multiple_ = 1;
  int16_t line_height_ = 200;
  uint16_t spacing_written_ = 256;

  // Kept from file to file.
  std::array<uint8_t, 193> paper_size_{};
  int16_t header_a_selection_ = 1;
  int16_t footer_a_selection_ = 1;
  std::array<uint8_t, 156> note_options_{};

  // Style prefix assembly: one index block and the data of its packets.
  std::array<uint8_t, 2048> prefix_{};
  size_t prefix_fill_ = 0;
  int block_entries_ = 0;
  uint16_t next_style_type_ = 0x0101;
  uint32_t block_file_offset_ = 16;
  uint32_t next_packet_offset_ = 74;
};

[[gnu::always_inline]] inline void Writer::text_run(const uint8_t* text, size_t n) {
  if (capture_.any()) {
    append_capture(text, n);
    if (capture_.line()) return;
    after_line_end_ = false;
    line_chars_ = static_cast<int16_t>(line_chars_ + n);
    return;
  }
  ensure_page_format();
  if (layout_.extra_top_margin != 0) write_top_bottom_margins();
  // The line state first, then the bytes: a failed write ends the run, and
  // with the write last nothing is kept across it.
  at_page_start_ = false;
  after_line_end_ = false;
  line_chars_ = static_cast<int16_t>(line_chars_ + n);
  put_file(text, n);
}

// A hyphen held for the line end: the reader hands on its CR LF next, as a
// line end or, first, a line height or .EK line it comes with; before those
// and the other rarer states, the hyphen is written as it stands. The states
// of most lines leave it held: the line ends write it where it goes.
constexpr bool keeps_held_hyphen(int16_t state) {
  using namespace qlxread;
  switch (state) {
    case ST_TEXT:
    case ST_SOFT_RETURN:
    case ST_HARD_RETURN:
    case ST_FONT_ON:
    case ST_FONT_OFF:
    case ST_TAB:
    case ST_HYPHEN:
    case ST_HIGH_CHAR:
      return true;
    default:
      return false;
  }
}

// One dispatch of every state to its handler.
[[gnu::always_inline]] inline void Writer::dispatch_state(const qlxread::StateRecord& record) {
  using namespace qlxread;
  if (soft_return_code_ != kSoftReturn && !keeps_held_hyphen(record.state)) write_held_hyphen();
  switch (record.state) {
    case ST_TEXT:
      text_run(record.text, record.length);
      break;
    case ST_SOFT_RETURN:
      soft_line_end();
      break;
    case ST_HARD_RETURN:
      hard_line_end();
      break;
    case ST_FONT_ON:
      font_on(record.values[0], true);
      break;
    case ST_FONT_OFF:
      font_off(record.values[0]);
      break;
    case ST_TAB:
      tab_key_code(false);
      break;
    case ST_HYPHEN:
      hyphen(record, wp5::kHardHyphen, wp5::kHardHyphenLineEnd);
      break;
    case ST_HIGH_CHAR:
      extended_char(record);
      break;
    case ST_ALIGNMENT:
      set_justification(record);
      break;
    case ST_TAB_STOPS:
      write_tab_stops();
      break;
    case ST_FONT_HOLD_OFF:
      font_off(record.values[0]);
      break;
    case ST_FONT_HOLD_ON:
      font_on(record.values[0], false);
      break;
    case ST_PAGE_LENGTH:
    case ST_PAGE_WIDTH:
    case ST_ORIENTATION:
      write_paper_size(record);
      break;
    case ST_LINE_SPACING:
      write_line_spacing(record);
      break;
    case ST_LEFT_OFFSET:
      if (layout_.left_offset != 0) compute_margins(record);
      break;
    case ST_RULER:
    case ST_RIGHT_OFFSET:
      compute_margins(record);
      break;
    case ST_DOT_M:
      write_dot_m(record);
      break;
    case ST_TOP_MARGIN:
    case ST_BOTTOM_MARGIN:
    case ST_TOP_BOTTOM_MARGIN:
      write_top_bottom_margins();
      break;
    case ST_DOT_EK:
      write_dot_ek(record);
      break;
    case ST_HEADER_BEGIN:
      start_header_footer(false, record.values[0]);
      break;
    case ST_FOOTER_BEGIN:
      start_header_footer(true, record.values[0]);
      break;
    case ST_HF_END:
      end_header_footer();
      break;
    case ST_DOT_P:
      write_dot_p(record);
      break;
    case ST_NOTE_BEGIN:
      announce_footnote();
      break;
    case ST_ENDNOTE_BEGIN:
      start_endnote();
      break;
    case ST_NOTE_END:
      end_note();
      break;
    case ST_NOTE_TOGGLE:
      if (capture_.note()) {
        end_note();
      } else {
        close_open_block();
        open_footnote();
      }
      break;
    case ST_DOT_I:
      start_line_capture(kIndexLine);
      break;
    case ST_DOT_K:
      start_line_capture(kTocLine);
      break;
    case ST_COMMENT:
      start_line_capture(kCommentLine);
      break;
    case ST_DOT_SS:
    case ST_DOT_E:
      write_dot_ss(record);
      break;
    case ST_HEADER_OFF:
    case ST_FOOTER_OFF:
      write_header_footer_off(record);
      break;
    case ST_PAGE_NUMBER:
      write_page_number(record);
      break;
    case ST_HARD_PAGE:
      at_page_start_ = true;
      put_byte(wp5::kHardPage);
      break;
    case ST_DOT_PB:
      put_byte(wp5::kWidowOrphanOn);
      break;
    case ST_DOT_PQ:
      put_byte(wp5::kWidowOrphanOff);
      break;
    case ST_TAB_MARK:
      tab_key_code(true);
      break;
    case ST_HF_RIGHT:
      tab_code(wp5::kFlushRight, record);
      break;
    case ST_HF_CENTRE:
      tab_code(wp5::kCentreOnPosition, record);
      break;
    case ST_INDENT:
      indent_code();
      break;
    case ST_CHAR_246:
      single_char(wp5::kHyphen, true);
      break;
    case ST_SOFT_HYPHEN:
      hyphen(record, wp5::kSoftHyphen, wp5::kSoftHyphenLineEnd);
      break;
    case ST_HARD_SPACE:
      single_char(wp5::kHardSpace, false);
      break;
    case ST_OUTDENT:
      write_outdent();
      break;
    case ST_DOT_TI:
      write_dot_ti(record);
      break;
    case ST_DOT_TT_CODES:
      write_dot_tt_codes(record);
      break;
    case ST_DOT_TT_TEXT:
      write_dot_tt_text(record);
      break;
    case ST_DATE:
      date_code();
      break;
    case ST_CTRL_H:
      open_style_marker('J');
      break;
    case ST_CTRL_Q:
      open_style_marker('N');
      break;
    case ST_EXTRA_LEFT:
      write_extra_margin_note(record, true);
      break;
    case ST_EXTRA_RIGHT:
      write_extra_margin_note(record, false);
      break;
    case ST_ENDNOTES_HERE:
      endnotes_here();
      break;
    case ST_FONT_REFERENCE:
      font_reference(record);
      break;
    case ST_ENDNOTES_STOP:
      write_notice_comment(1, "Endnotes stop printing here");
      break;
    default:
      // ST_NONE, ST_START, ST_RULER_D, the .L B, .E B/Q, .D F, .I X/W/F and
      // .K X/W/F lines, the header part ends and the header and footer
      // margins carry nothing of their own into the document.
      break;
  }
}

}  // namespace wpwrite
