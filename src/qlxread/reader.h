// The Quillex reader of qlx2wp: reads a Quillex (or plain ASCII) document
// through an 8192-byte window and hands on one conversion state per call of
// next_state, together with the layout settings, the tab-stop table and the
// note and header/footer settings that the WordPerfect writer reads.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "console/files.h"
#include "formats/quillex.h"
#include "fonts/font_table.h"
#include "qlxread/byte_scan.h"
#include "qlxread/state.h"
#include "shell/report.h"

namespace qlxread {

constexpr int kWindowBytes = 8192;
// The buffer behind the window: the file is read into it in large pieces,
// and the unread bytes move to its front only when fewer than a window's
// worth are left, so that most states pay for neither.
constexpr size_t kBufferBytes = 32 * kWindowBytes;
constexpr int kTabStopCount = 40;
constexpr int kNoteNumberDigits = 4;

// Note options and modes of the .D and .R commands, and the note number read
// from Ctrl-Q and digits inside a note.
struct NoteSettings {
  bool footnote_numbers = false;    // footnote-number mode: .D D or .D B up to .D Q
  bool endnote_numbers = false;     // endnote-number mode: .D E (or .D B after .D F text) to .D Q
  bool endnote_text_given = false;  // a non-empty .D F: text; .D B then begins an endnote
  int16_t note_margin = 0;          // .D M:
  int16_t note_spacing = 0;         // .D S:, already divided by 6
  bool note_separator = false;      // .D H:
  bool options_changed = false;     // set by .D M:, .D S:, .D H:; the writer clears it
  uint8_t footnote_font = 0;        // .R d: letter in upper case, 0 for none
  // The digits after Ctrl-Q inside a note (at most four, zero-terminated).
  std::array<char, kNoteNumberDigits + 1> number_text{};
};

// Header and footer settings of the .H, .F, .R and .S commands.
struct HeaderFooterSettings {
  uint8_t header_font = 0;  // .R h:, 0 for none
  uint8_t footer_font = 0;  // .R f:
  bool header_spacing_given = false;
  bool footer_spacing_given = false;
  int16_t header_spacing = 0;
  int16_t footer_spacing = 0;
  bool header_margins_given = false;  // .H I: or .H J: (values in LayoutSettings)
  bool footer_margins_given = false;
  // The first line of a footer is blank: the writer drops the line end that
  // follows it and clears this mark.
  bool footer_return_skip = false;
};

// The steps of the capture of a header or footer line, in their order. The
// line's "..." and "+++" markers part it into a left, a centre and a right
// part; each part is read by the tokenizer up to a cut, and the steps between
// hand on where the parts begin and end.
enum CapturePhase : uint8_t {
  kCaptureNone = 0,         // no capture runs
  kCaptureLine = 1,         // find the line's markers and which parts it has
  kCaptureLeft = 2,         // cut the line after the left part, which is read next
  kCaptureCentreBegin = 3,  // hand on the centre part's beginning
  kCaptureCentre = 4,       // cut the line after the centre part, read next
  kCaptureCentreEnd = 5,    // hand on the centre part's end
  kCaptureRightBegin = 6,   // hand on the right part's beginning
  kCaptureRight = 7,        // cut the line at its end, the right part read next
  kCaptureRightEnd = 8,     // hand on the right part's end
  kCaptureLineEnd = 9,      // step over the rest of the line, a hard return
  kCaptureNextLine = 10,    // whether the next .H (.F) line goes on with it
};

class Reader {
 public:
  Reader(shell::Messages& messages, fonts::FontTable& table, fonts::LetterTable& letters);

  void attach(console::InputFile& input);
  // Fills the window; a NUL among the bytes read is fatal ("Input file is not
  // a Quillex or ASCII file").
  void check_input();
  // The document start: ST_START with values2[0] = 0, or, when the first line
  // holds tab-stop markers, that line prepared and ST_TAB_STOPS.
  void start_document();
  // Reads the next construct and fills record(); ST_END when no data is left,
  // and then only, it returns false. Mostly nothing is pending and the
  // buffer holds a whole window past the position: the construct is read
  // straight away. Otherwise next_state_pending does the pending work (and
  // the read ahead of the input) first.
  [[gnu::always_inline]] bool next_state() {
    if (pending_.any() || position_ + kWindowBytes > filled_) {
      next_state_pending();
      return record_.state != ST_END;
    }
    window_end_ = position_ + kWindowBytes;
    read_construct(buffer_[position_]);
    return true;
  }

  StateRecord& record() { return record_; }
  const StateRecord& record() const { return record_; }
  LayoutSettings& layout() { return layout_; }
  const LayoutSettings& layout() const { return layout_; }
  // The tab stops from the last tab-stop marker line, in 1/1200 inch. The
  // writer may shift the positions in place.
  const std::array<int16_t, kTabStopCount>& tab_stops() const { return tab_stops_; }
  std::array<int16_t, kTabStopCount>& tab_stops() { return tab_stops_; }
  NoteSettings& notes() { return notes_; }
  const NoteSettings& notes() const { return notes_; }
  HeaderFooterSettings& header_footer() { return header_footer_; }
  const HeaderFooterSettings& header_footer() const { return header_footer_; }

  // The unread bytes of the window, from the reader's position to the end of
  // the buffered data (the writer looks ahead in them at line ends).
  const uint8_t* unread() const { return buffer_.data() + position_; }
  size_t unread_length() const { return window_end_ - position_; }

  // The letters (bit 0 for A) the tokenizer has toggled, less those it
  // turned off again and those a line end found off since: every letter that
  // is on is among them. The set stays where it is for the reader's life;
  // the writer reads it there.
  const uint32_t& letters_turned_on() const { return letters_turned_on_; }

  // Per-file reset: everything but the settings that persist across the
  // files of a batch (extra top margin, right offset, header and footer
  // margins, page width and length).
  void reset();
  uint32_t line_count() const { return line_counter_; }

  // Reads the input again from its first byte (the checked buffer is
  // discarded); the WordPerfect 5.0 prefix work of the writer uses it.
  void restart();

 private:
  // input_buffer.cpp
  // Before every state: the window shows at most kWindowBytes from the
  // position; the buffer takes in more of the file only when fewer than that
  // are left in it.
  void refill_input() {
    if (needs_read_ahead()) read_ahead();
    window_end_ = std::min(filled_, position_ + kWindowBytes);
  }
  bool needs_read_ahead() const { return filled_ - position_ < kWindowBytes && !end_reached_; }
  void empty_buffer();
  void read_ahead();
  size_t read_input(uint8_t* to, size_t n);
  void take_line_end_kind();
  void add_carriage_returns(const uint8_t* raw, size_t n);
  int peek(size_t index) const { return index < window_end_ ? buffer_[index] : -1; }
  int current() const { return peek(position_); }
  void step(size_t n = 1) { position_ = position_ + n < window_end_ ? position_ + n : window_end_; }
  size_t find_lf(size_t from) const;
  void replace_range(size_t at, size_t old_length, const uint8_t* bytes, size_t new_length);
  void shift_indexes(size_t from, size_t to, ptrdiff_t delta);
  void release_cut(size_t from, size_t to);

  // tokenizer.cpp
  void next_state_pending();
  // The construct that begins with b, the byte at the position.
  void read_construct(uint8_t b);
  void read_utf8_character(uint8_t b);
  // A code page 437 byte 128-255 that is an extended character.
  void high_character(uint8_t b) {
    record_.state = ST_HIGH_CHAR;
    record_.values[0] = b;
    step();
  }
  void dispatch_control(uint8_t b);
  void font_toggle(int letter, uint8_t b);
  // The font-toggle rule, from `from` to the end of the window.
  bool toggle_follows(size_t from, uint8_t b) const {
    return from < window_end_ &&
           formats::font_byte_follows({buffer_.data() + from, window_end_ - from}, b);
  }
  void note_number_rule();
  void read_text_run();
  void read_header_text_run(size_t p);
  inline void drop_space_before_line_end(size_t p);
  inline void finish_text_run(size_t p, size_t n);
  void run_past_look_at(size_t p, size_t n);
  size_t font_reference_length(size_t p) const;
  bool font_reference(size_t p);
  // 1 when the line's CR LF stands at p (a hyphen there ends its line), else 0.
  int16_t ends_its_line(size_t p) const { return peek(p) == qlx::kCr && peek(p + 1) == qlx::kLf; }
  bool dollar_rule(size_t& p);
  bool letter_defined(int letter) const;

  // line_end.cpp
  bool end_of_line();
  inline void finish_line_end(bool soft);
  void end_of_command_line();
  size_t next_line_start() const;
  size_t count_spaces(size_t from) const;
  bool blank_at(size_t p) const;
  // An E or G ruler: the lines hang, and a tab is an indent.
  bool hanging_margin() const {
    return layout_.margin_kind == kMarginHangingE || layout_.margin_kind == kMarginHangingG;
  }
  bool next_line_has_ek(size_t line_start, size_t lf, size_t& ctrl_k) const;
  void hanging_indent_step(size_t line_start);

  // tab_stops.cpp
  // The line from line_start: its LF (an index; window_end_ when the window
  // holds none) and whether it holds markers or a Ctrl-K.
  scan::LineScan scan_line_at(size_t line_start) const {
    if (line_start >= window_end_) return {window_end_, false, false};
    scan::LineScan line = scan::scan_line(buffer_.data() + line_start, window_end_ - line_start);
    line.lf += line_start;
    return line;
  }
  bool line_has_markers(size_t line_start) const {
    return line_has_markers(line_start, scan_line_at(line_start));
  }
  // Not a command line, and a marker before its LF.
  bool line_has_markers(size_t line_start, const scan::LineScan& line) const {
    return line.marker && line_start < window_end_ && buffer_[line_start] != qlx::kCtrlK;
  }
  void prepare_marker_line(size_t line_start);
  void marker_positions(size_t line_start, size_t line_end);
  void rewrite_marker_line(size_t line_start, size_t line_end);
  void hand_on_tab_stops();

  // dot_commands.cpp
  void read_dot_command();
  void dot_d();
  void dot_e();
  void dot_i();
  void dot_k();
  void dot_l();
  void dot_n();
  void dot_p();
  void dot_q();
  void dot_r();
  void dot_s();
  void dot_t();
  void dot_w();
  void dot_x();
  void dot_header_footer(uint8_t kind);
  bool sub_colon();
  bool read_font_letter(int& letter);
  void text_to_line_end(bool stop_at_quote);
  bool next_line_margin(uint8_t sub_letter);
  void read_tt_codes();

  // measures.cpp
  void step_and_skip(bool step_first);
  int16_t read_integer();
  int read_number(int16_t& whole, int32_t& hundredths);
  int16_t read_measure(bool line_spacing);
  int16_t read_offset();

  // header_capture.cpp
  void begin_capture(uint8_t kind, int16_t selection, bool first_line);
  void run_capture_phase();
  void restore_step();
  void put_back_cut();
  bool cut_at(size_t index);
  size_t line_cr(size_t from) const;
  size_t part_line_end(size_t from) const;
  bool drop_overlong_rest();
  ptrdiff_t find_marker(size_t from, size_t line_end) const;
  bool marker_at(size_t index, size_t line_end) const;
  static size_t marker_index(ptrdiff_t marker);
  size_t past_marker(ptrdiff_t marker) const;
  bool text_follows(size_t marker, size_t line_end) const;

  // ruler.cpp
  void read_ruler();
  int16_t read_pitch();
  int16_t first_line_measure() const;

  shell::Messages& messages_;
  fonts::FontTable& table_;
  fonts::LetterTable& letters_;
  console::InputFile* input_ = nullptr;

  // The input. The window of the format is [position_, window_end_): at most
  // kWindowBytes from the position after each refill. The buffer holds more
  // so that a refill moves bytes only once every few windows. Only bytes read
  // into it are ever looked at, so it is not cleared: a short document
  // touches only the pages it fills.
  std::array<uint8_t, kBufferBytes> buffer_;
  size_t position_ = 0;
  size_t window_end_ = 0;
  size_t filled_ = 0;
  uint32_t consumed_ = 0;
  bool end_reached_ = false;
  // How the file ends its lines, decided on its first window.
  bool lf_line_ends_ = false;  // LF alone: every lone LF is read as CR LF
  bool utf8_text_ = false;     // UTF-8 text: its characters are read as Unicode
  bool after_cr_ = false;      // the last byte read was a CR
  std::array<uint8_t, kWindowBytes> scratch_{};

  StateRecord record_;
  LayoutSettings layout_;
  std::array<int16_t, kTabStopCount> tab_stops_{};
  uint16_t stop_count_ = 0;
  NoteSettings notes_;
  HeaderFooterSettings header_footer_;

  // Line state.
  int16_t previous_line_end_ = ST_HARD_RETURN;
  int16_t column_ = 0;
  bool at_line_start_ = true;
  bool previous_end_was_hard_ = true;
  bool paragraph_end_seen_ = false;
  bool index_entry_line_ = false;
  bool tab_marker_line_ = false;
  bool hanging_forced_hard_ = false;
  bool skip_leading_spaces_ = false;
  bool remeasure_pending_ = false;
  bool first_line_ = false;
  uint32_t line_counter_ = 0;

  // What next_state does before it reads the next construct, or instead of
  // it. Each is set rarely: next_state asks them all at once, and only when
  // one is set does it go through them one by one.
  struct Pending {
    bool line_end_again = false;     // the line end is taken again after a line height
    bool forced_hard = false;        // a hard return is handed on next
    bool ruler_restate = false;      // the ruler is handed on again (margin follows the text)
    bool tab_stops_changed = false;  // the new tab stops are handed on
    // A command line longer than the window: the rest of it, up to its LF, is
    // stepped over before anything else is read.
    bool skip_line = false;
    // The step of the header or footer capture under way (a CapturePhase):
    // while one runs, each construct is read with the capture's checks.
    uint8_t capture_phase = kCaptureNone;
    // Never set: they fill the fields up to eight bytes, read as one word.
    bool unused[2] = {};
    // A bool is stored as 0 or 1: the word is not zero exactly when a flag is
    // set or a capture runs.
    bool any() const { return std::bit_cast<uint64_t>(*this) != 0; }
  } pending_;
  static_assert(sizeof(Pending) == sizeof(uint64_t));

  // The letters the tokenizer has toggled (bit 0 for A), less those it
  // turned off again and those a line end found off since: only the
  // tokenizer turns a letter on, so every letter that is on is among them
  // and the line end looks at these only.
  // Being a superset whatever else turns letters off (the writer, the
  // per-file reset of the font table), it needs no reset of its own.
  uint32_t letters_turned_on_ = 0;

  // Word wrap and the ruler flags. A line end stays soft only with wrap on
  // and neither flag set.
  struct RulerFlags {
    bool wrap = true;
    bool s_flag = false;
    bool v_flag = false;
    bool wrap_alone() const { return wrap && !s_flag && !v_flag; }
  } ruler_flags_;
  int16_t ruler_column_ = 0;

  // .S: line height waiting for the next line end.
  bool line_height_pending_ = false;
  int16_t line_height_ = 0;

  // Header and footer capture.
  static constexpr ptrdiff_t kNoIndex = PTRDIFF_MIN;
  // Its step is pending_.capture_phase.
  struct Capture {
    bool due = false;
    uint8_t kind = 0;  // 'H' or 'F'
    int16_t selection = 0;
    bool first_line = false;
    // Buffer indexes, kNoIndex for none. Every move of the buffer moves them,
    // so one that the compaction left before the buffer start is negative
    // and still tells how far behind it lies.
    ptrdiff_t first_marker = kNoIndex;
    ptrdiff_t second_marker = kNoIndex;
    // A line longer than the window: it ends, for its parts, at line_limit
    // (a buffer index), and the rest of it up to its LF is dropped.
    bool overlong = false;
    ptrdiff_t line_limit = kNoIndex;
    bool left_part = false, centre_part = false, right_part = false;
    bool cut_pending = false;
    size_t cut_index = 0;
    uint8_t cut_byte = 0;
  } capture_;
};

// The construct that begins with the byte at the position. Text runs, most
// of a document, and line ends are looked for first.
[[gnu::always_inline]] inline void Reader::read_construct(uint8_t b) {
  constexpr int kLetterX = 'X' - 'A';
  if (scan::kTextByte[b]) {
    read_text_run();  // a text run hands on a state in every case
    return;
  }
  record_.state = ST_NONE;
  if (b == qlx::kCr) {
    if (peek(position_ + 1) == qlx::kLf) {
      end_of_line();
    } else {
      font_toggle(kLetterX, b);  // a CR on its own is font X
      step();
    }
  } else if (b < 32) {
    dispatch_control(b);
  } else if (b == qlx::kHyphen) {
    record_.state = ST_HYPHEN;
    record_.values[0] = ends_its_line(position_ + 1);
    step();
  } else if (b == qlx::kHardHyphen) {
    record_.state = ST_CHAR_246;
    step();
  } else if (b == qlx::kHardSpace) {
    record_.state = ST_HARD_SPACE;
    step();
  } else if (b == qlx::kFillSpace) {
    if (ruler_flags_.s_flag) record_.state = ST_HARD_SPACE;
    step();
  } else if (utf8_text_) {
    // F6h, FAh and FFh above are never part of a UTF-8 sequence: in a UTF-8
    // text too they are the hard hyphen, hard space and fill space.
    read_utf8_character(b);
  } else {
    high_character(b);
  }
}

}  // namespace qlxread
