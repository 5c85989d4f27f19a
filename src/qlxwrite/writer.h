// The Quillex writer of WP2QLX: turns the conversion events of the WordPerfect
// reader into the bytes of a Quillex document, one event at a time, in a
// single pass.
//
// Output reaches the file through four places: the file itself (body text and
// the bytes of the open line), `pending_lines` (complete dot-command, ruler,
// comment and header lines that must wait until the open text line has its
// CR LF), `fonts_on`/`fonts_off` (font characters that belong in front of the
// next text) and `held_text` (text of a tab-stop or margin-centred run that is
// written when the run ends, after the padding that aligns it).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "console/files.h"
#include "console/vector16.h"
#include "fonts/font_table.h"
#include "formats/quillex.h"
#include "shell/report.h"
#include "wpread/event.h"

namespace qlxwrite {

// A fixed buffer of bytes that never grows: an append that does not fit is
// refused and reported, so the caller decides how to cut.
// Only data[0 .. size) is ever read: the bytes are not cleared when a buffer is
// made (the writer's state is made anew for every document, and the pending
// lines alone are 32 KB), and a copy takes the bytes held and no more.
template <size_t N>
struct ByteBuffer {
  std::array<uint8_t, N> data;
  size_t size = 0;

  ByteBuffer() {}
  ByteBuffer(const ByteBuffer& other) : size(other.size) {
    std::memcpy(data.data(), other.data.data(), other.size);
  }
  ByteBuffer& operator=(const ByteBuffer& other) {
    if (this != &other) {
      size = other.size;
      std::memcpy(data.data(), other.data.data(), other.size);
    }
    return *this;
  }

  static constexpr size_t capacity() { return N; }
  bool empty() const { return size == 0; }
  bool room(size_t n) const { return n <= N - size; }
  bool append(uint8_t b) {
    if (size >= N) return false;
    data[size++] = b;
    return true;
  }
  void clear() { size = 0; }
  std::string_view view() const { return {reinterpret_cast<const char*>(data.data()), size}; }
};

// A ruler line: offset 0 is the Ctrl-K byte, offset k is ruler column k - 1.
// At most kRulerBytes - 1 bytes are used, like a NUL-terminated 256-byte line.
constexpr size_t kRulerBytes = 256;
struct Ruler {
  std::array<uint8_t, kRulerBytes> bytes{};
  uint16_t length = 0;
  bool operator==(const Ruler& other) const {
    return length == other.length &&
           std::equal(bytes.begin(), bytes.begin() + length, other.bytes.begin());
  }
};

// One flag per font letter A-Z (0 = A), kept as bits so that a line end finds
// the letters that are on at once instead of testing all 26 of four sets.
struct LetterFlags {
  uint32_t bits = 0;

  bool operator[](int letter) const { return ((bits >> letter) & 1u) != 0; }
  void set(int letter, bool on) {
    if (on) {
      bits |= 1u << letter;
    } else {
      bits &= ~(1u << letter);
    }
  }
  void flip(int letter) { bits ^= 1u << letter; }
  void clear() { bits = 0; }
};

// The attribute row of each WordPerfect attribute number 0-15: the reverse
// of fonts::kAttributeNumber.
constexpr std::array<int8_t, 16> make_attribute_rows() {
  std::array<int8_t, 16> rows{};
  for (int r = 0; r < fonts::kAttributeRows; ++r)
    rows[fonts::kAttributeNumber[r]] = static_cast<int8_t>(r);
  return rows;
}
constexpr std::array<int8_t, 16> kAttributeRow = make_attribute_rows();

// The letter index of a font letter or an event value: 0-25 for a letter in
// either case, -1 otherwise.
constexpr int letter_index(int32_t value) {
  if (value >= 'a' && value <= 'z') return value - 'a';
  if (value >= 'A' && value <= 'Z') return value - 'A';
  return -1;
}

// letter_index of each byte: an attribute's letter is a byte of the font
// table, and one look-up finds its index.
constexpr std::array<int8_t, 256> make_letter_indexes() {
  std::array<int8_t, 256> indexes{};
  for (int b = 0; b < 256; ++b) indexes[b] = static_cast<int8_t>(letter_index(b));
  return indexes;
}
constexpr std::array<int8_t, 256> kLetterIndex = make_letter_indexes();

enum class HeaderMode : uint8_t { none, H, HR, HL, F, FR, FL };

// Sizes of the writer's buffers. `pending_lines` holds a whole header or
// footer until its end, and a WordPerfect header may be 8 KB of codes, so it
// is larger than the 2048 bytes a Quillex line collection needs at least.
constexpr size_t kPendingBytes = 32768;
constexpr size_t kFontBufferBytes = 256;
constexpr size_t kHeldBytes = 512;
constexpr int kColumnTableEntries = 20;
// WordPerfect tables have at most 32 columns and the reader passes at most 40
// widths, so every cell the reader can describe has a position.
constexpr int kCellPositions = 40;

// The states that turn a text run aside from going straight to the file: text
// of a header or footer, a contents, list or index entry being collected, no
// text written yet, the default margins still due, an indent, an aligned run
// being held, a flush-right or centring gap and a tab or table cell still to
// pad to. Each is set rarely: a text asks them all at once, and only when one
// is set does it go through them in turn.
struct RareStates {
  int16_t flush_gap = 0;
  int16_t centre_gap = 0;
  HeaderMode header_mode = HeaderMode::none;
  bool in_toc_entry = false;
  bool in_list_entry = false;
  bool in_index_entry = false;
  bool no_text_yet = true;
  bool margins_due = true;
  bool indent_active = false;
  bool stop_run_open = false;
  bool centre_run_open = false;
  bool tab_waiting = false;
  bool cell_waiting = false;
  // Never set: it fills the states up to sixteen bytes, read as two words.
  bool unused = false;
  // A bool is stored as 0 or 1 and HeaderMode::none is 0: the words are not
  // both zero exactly when a state is set.
  bool any() const {
    const auto words = std::bit_cast<std::array<uint64_t, 2>>(*this);
    return (words[0] | words[1]) != 0;
  }
};
static_assert(sizeof(RareStates) == 2 * sizeof(uint64_t));
static_assert(std::has_unique_object_representations_v<RareStates>);

struct WriterState {
  RareStates rare;

  // Line state.
  bool line_open = false;
  bool at_line_start = true;
  bool paragraph_start = true;
  bool page_start = true;
  bool skip_line_end = false;
  // Rulers: the hanging ruler of a hanging tab set, until the next text.
  bool hanging_once = false;
  int16_t column = 0;
  bool hard_return_pending = false;
  bool toc_prefix_due = false;
  bool in_note = false;

  // Headers, footers and notes.
  bool header_line_due = false;
  bool header_empty = false;
  bool footnote_seen = false;
  bool separator_written = false;
  int16_t saved_font = 0;

  // Rulers.
  int16_t paragraph_column = 10;
  uint8_t justify_letter = 'J';
  Ruler ruler, tab_ruler, hanging_ruler, last_ruler, last_ruler_written;
  // ruler is known to equal last_ruler; cleared wherever ruler is changed.
  bool ruler_is_last = false;
  bool tab_ruler_set = false;
  bool ruler_written_once = false;
  int16_t right_offset = 65;
  int16_t ruler_left = 0, ruler_right = 0;
  int16_t last_left = 0, last_right = 0;
  int16_t indent = 0;
  int8_t indent_pad = 0;
  bool indent_just_set = false;
  bool tab_set_paragraph = false;
  bool suppress_indent = false;

  // Newspaper and parallel columns.
  std::array<int16_t, kColumnTableEntries> column_left{}, column_right{};
  int16_t column_count = 0;
  int16_t current_column = 0;
  bool columns_on = false;

  // Font letters, one flag per letter A-Z.
  LetterFlags attribute_on, font_change_on, style_letter_on, style_attribute_on;
  bool size_annotation_due = false;
  int16_t annotation_font = 0;
  bool unlettered_font = false;
  int16_t last_font = 0;

  // Tabs, alignment runs and table cells.
  int16_t tab_column = 0;
  int16_t stop_run_column = 0;
  int16_t centre_run_column = 0;
  bool header_centre_open = false;
  int16_t cell_column = 0;
  int16_t cell_number = 0;
  std::array<int16_t, kCellPositions> cell_positions{};

  // Buffers.
  ByteBuffer<kPendingBytes> pending_lines;
  size_t pending_line_start = 0;  // where the line being built in pending_lines began
  bool pending_dropping = false;  // a line that did not fit is being left out
  ByteBuffer<kFontBufferBytes> fonts_on, fonts_off;
  ByteBuffer<kHeldBytes> held_text;
  // The held run began after text of its line: written out without padding
  // it owes a space, so that it never runs into that text.
  bool held_after_text = false;
};

class Writer {
 public:
  Writer(shell::Messages& messages, fonts::FontTable& table, fonts::DocumentFontList& fonts,
         wpread::SharedFormat& format);
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // The document's output file, created by the shell; the writer only appends.
  void attach(console::OutputFile& output) { output_ = &output; }

  // Per document, in this order.
  void reset_writer();
  void write_prologue(std::string_view base_name);
  // Hands the event to its handler. Text, line ends, attribute switches,
  // hyphens and extended characters, most of the events, are told apart
  // here; every other event goes through the one switch of
  // dispatch_coded_event.
  [[gnu::always_inline]] void dispatch_event(const wpread::EventRecord& event) {
    const int16_t e = event.event;
    if (e == wpread::ev::text) {
      write_text(event);
      return;
    }
    if (e == wpread::ev::line_end) {
      end_line(event);
    } else if (static_cast<uint16_t>(e - wpread::ev::attribute_on) < 32) {
      // attribute_on + 0-15, then attribute_off + 0-15.
      if (e < wpread::ev::attribute_off) {
        attribute_switch_on(e - wpread::ev::attribute_on);
      } else {
        attribute_switch_off(e - wpread::ev::attribute_off);
      }
    } else if (e == wpread::ev::hyphen) {
      hard_hyphen();
    } else if (e == wpread::ev::extended_character) {
      write_character(static_cast<uint8_t>(event.value[0]));
    } else {
      dispatch_coded_event(event);
    }
  }
  void finish_document();

  const WriterState& state() const { return s_; }

  // Primitives. Every failed write is fatal with "Error writing to output
  // (QLX) file". No NUL byte is ever written: Quillex readers refuse a file
  // with one near its start, and the format ignores it anyway.
  void put_byte(uint8_t b) {
    if (b != 0 && !output_->put(b)) write_error();
  }
  void put_text(std::string_view s);
  // The pending lines take b; a NUL is left out, and a line that does not
  // fit while a text line is open is left out whole.
  void pend_byte(uint8_t b);
  void pend_bytes(const uint8_t* p, size_t n);
  void pend_string(std::string_view s) {
    pend_bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  void pend_number(int32_t n);
  void pend_dot(uint8_t c);
  void write_dot_line(uint8_t c1, uint8_t c2, bool has_arg, int32_t n);
  void write_dot_line1(uint8_t c, bool has_arg, int32_t n);
  void end_pending_line();
  void flush_pending();
  void flush_pending_on_new_line();
  void pad_spaces(int16_t n);
  // The spaces a tab, indent, centring or flush-right code owes in front of
  // what follows it: n, but at least one after text of the line.
  void pad_after_text(int16_t n, bool after_text) { pad_spaces(n <= 0 && after_text ? 1 : n); }
  void route_on(uint8_t b) { route(b, s_.fonts_on); }
  void route_off(uint8_t b) { route(b, s_.fonts_off); }
  // A font byte goes where the text it belongs to goes: into the header text,
  // the pending index or list line, the held aligned run, or, in the body, the
  // buffer of font characters that opens or closes around the next text.
  void route(uint8_t b, ByteBuffer<kFontBufferBytes>& body_buffer) {
    if (b == 0) return;
    if (s_.rare.any() && routed_aside(b)) return;
    buffer_byte(body_buffer, b);
    s_.line_open = true;
  }
  bool routed_aside(uint8_t b);
  // Mostly a line ends in the body with no rare state set, nothing held and
  // no font chosen for the line: then only the font buffers, the paragraph
  // end and the CR LF have anything to do, and line_end_steps is not asked.
  [[gnu::always_inline]] void end_line(const wpread::EventRecord& event) {
    const bool rare = s_.rare.any();
    const bool steps_due = rare || s_.skip_line_end || s_.size_annotation_due ||
                           !s_.held_text.empty() ||
                           (s_.font_change_on.bits | s_.style_letter_on.bits) != 0;
    if (steps_due && !line_end_steps(event, rare)) return;
    s_.held_after_text = false;
    s_.annotation_font = 0;
    write_out(s_.fonts_off);
    write_out(s_.fonts_on);
    if (!s_.line_open && !s_.pending_lines.empty()) flush_pending();
    if (s_.hard_return_pending && s_.column > 0 && !s_.in_note &&
        !(rare && (s_.rare.in_toc_entry || s_.rare.in_index_entry || s_.rare.in_list_entry))) {
      put_byte(qlx::kParagraphEnd);
      s_.paragraph_start = true;
    }
    if (format_.table_mode) {
      if (s_.hard_return_pending) {
        s_.cell_number = 0;
      } else {
        s_.cell_column = s_.cell_number >= 0 && s_.cell_number < kCellPositions
                             ? s_.cell_positions[s_.cell_number]
                             : 0;
        s_.rare.cell_waiting = true;
      }
    }
    // The CR LF of every line goes to the file in one write.
    static constexpr uint8_t kLineEnd[] = {qlx::kCr, qlx::kLf};
    put_without_nul(kLineEnd, sizeof kLineEnd);
    const uint32_t any_on = s_.attribute_on.bits | s_.font_change_on.bits |
                            s_.style_letter_on.bits | s_.style_attribute_on.bits;
    if (any_on != 0) reopen_line_fonts(any_on);
    s_.font_change_on.clear();
    s_.style_letter_on.clear();
    if (!s_.pending_lines.empty()) flush_pending();
    s_.line_open = false;
    s_.hard_return_pending = false;
    s_.column = 0;
    s_.tab_column = 0;
    s_.stop_run_column = 0;
    s_.centre_run_column = 0;
    s_.at_line_start = true;
    if (rare) {
      s_.rare.tab_waiting = false;
      // A flush-right or centring gap that no text took up (the code stood
      // last in its line) belongs to this line; kept, it would push the first
      // text of the next line to the right.
      s_.rare.flush_gap = 0;
      s_.rare.centre_gap = 0;
      s_.rare.stop_run_open = false;
      s_.rare.centre_run_open = false;
    }
  }

 private:
  bool line_end_steps(const wpread::EventRecord& event, bool rare);
  // output_lines.cpp, the fonts of a line end that has some on.
  void close_line_fonts(bool change_follows);
  void reopen_line_fonts(uint32_t any_on);

  // dispatcher.cpp
  void dispatch_coded_event(const wpread::EventRecord& event);
  // A text run: bytes 20h-7Fh only (the reader ends a run at every other byte
  // and makes a hard hyphen a plain one), never empty. Mostly no rare state is
  // set and the text goes straight to the file, after the ruler of a new line
  // and the font characters; the rare states are asked one by one only when
  // one is set. The ruler and the font buffers change none of them.
  [[gnu::always_inline]] void write_text(const wpread::EventRecord& event) {
    const uint8_t* const p = event.text;
    const auto size = static_cast<size_t>(event.text_length);
    const auto n = static_cast<int16_t>(size);
    const bool rare = s_.rare.any();
    if (rare && text_collected(p, size)) return;
    emit_ruler();
    if (s_.rare.margins_due) write_margins();
    write_out(s_.fonts_off);
    if (rare && text_aligned(p, n)) return;
    write_out(s_.fonts_on);
    if (event.texts_without_nul) {
      put_without_nul(p, size);
    } else {
      put_bytes(p, size);
    }
    s_.rare.no_text_yet = false;
    text_written(n);
  }
  bool text_collected(const uint8_t* p, size_t size);
  bool text_aligned(const uint8_t* p, int16_t n);
  // The line state once a text of n bytes has gone to the file.
  void text_written(int16_t n) {
    s_.skip_line_end = false;
    s_.at_line_start = false;
    s_.paragraph_start = false;
    s_.page_start = false;
    s_.hanging_once = false;
    s_.line_open = true;
    s_.column = static_cast<int16_t>(s_.column + n);
  }
  // c is the code page 437 byte of the character, 0 where it has none.
  void write_character(uint8_t c);
  bool character_aligned(uint8_t c);
  void soft_hyphen();
  void hard_hyphen();
  void body_hyphen();
  void hard_space();
  void soft_page_break(const wpread::EventRecord& event);
  void hard_page_break(const wpread::EventRecord& event);
  void start_body_bytes();
  // The bytes of an event's text; none where it has no text or a length
  // below 1.
  static std::string_view text_of(const wpread::EventRecord& event) {
    if (event.text == nullptr || event.text_length <= 0) return {};
    return {reinterpret_cast<const char*>(event.text), static_cast<size_t>(event.text_length)};
  }

  // output_lines.cpp
  [[noreturn]] void write_error();
  // Whether p[0..n) holds a NUL, for n > 0: the bytes are read sixteen,
  // eight or four at a time, the last piece ending at p[n - 1].
  static bool holds_nul(const uint8_t* p, size_t n) {
    if (n >= 16) {
      // A lane of the bytewise minimum is 0 where one of the pieces had a NUL.
      console::Vector16 least = console::load16(p + n - 16);
      for (size_t i = 0; i + 16 < n; i += 16) {
        const console::Vector16 v = console::load16(p + i);
        least = v < least ? v : least;
      }
      return console::marked_lanes(console::Marks16(least == 0)) != 0;
    }
    if (n >= 8) return word_holds_zero<uint64_t>(p) || word_holds_zero<uint64_t>(p + n - 8);
    if (n >= 4) return word_holds_zero<uint32_t>(p) || word_holds_zero<uint32_t>(p + n - 4);
    return p[0] == 0 || p[n / 2] == 0 || p[n - 1] == 0;
  }
  // A zero byte in the word at p: (w - 0101..h) & ~w & 8080..h is not 0
  // exactly when one of the bytes of w is 0.
  template <typename Word>
  static bool word_holds_zero(const uint8_t* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;
    return ((w - kOnes) & ~w & (kOnes << 7)) != 0;
  }
  // The bytes but any NUL, in as few checked writes as the NULs allow.
  void put_bytes(const uint8_t* p, size_t n) {
    if (n == 0) return;
    if (holds_nul(p, n)) {
      put_bytes_around_nul(p, n);
    } else {
      put_without_nul(p, n);
    }
  }
  // Bytes known to hold no NUL, in one checked write.
  void put_without_nul(const void* p, size_t n) {
    if (!output_->write(p, n)) write_error();
  }
  void put_bytes_around_nul(const uint8_t* p, size_t n);
  // Writes out and empties a font buffer. The writer's buffers never hold a NUL (pend_byte, buffer_byte and hold_byte
  // leave it out), so they go to the file without a search for one.
  void write_out(ByteBuffer<kFontBufferBytes>& buffer) {
    if (buffer.empty()) return;
    put_without_nul(buffer.data.data(), buffer.size);
    buffer.clear();
  }
  // Font buffers are emptied by every text and line end; a run of more font
  // characters than they hold without text between is cut at the buffer's end.
  static void buffer_byte(ByteBuffer<kFontBufferBytes>& buffer, uint8_t b) {
    if (b != 0) buffer.append(b);
  }

  // rulers.cpp
  void build_ruler();
  // A ruler is written only while the line holds nothing yet (column 0), and
  // not again once it is known to equal the last ruler.
  void emit_ruler() {
    if (s_.column == 0 && !(s_.ruler_is_last && s_.ruler_written_once)) emit_ruler_at_line_start();
  }
  void emit_ruler_at_line_start();
  void write_indented_text(const uint8_t* p, int16_t n);
  void set_margins(const wpread::EventRecord& event);
  void set_justification(uint8_t letter);
  void tab_set(const wpread::EventRecord& event);
  void hanging_tab_set(const wpread::EventRecord& event);
  void owe_space();
  void left_indent(const wpread::EventRecord& event);
  void left_right_indent(const wpread::EventRecord& event);
  void end_of_indent();
  void right_tab(const wpread::EventRecord& event);
  void single_indent_line(const wpread::EventRecord& event);
  void column_margins(const wpread::EventRecord& event);
  void start_columns();
  void next_column();

  // font_characters.cpp
  static uint8_t font_byte(uint8_t letter);
  // Read from the row every time: the font file and the screen may have given
  // the attribute another letter.
  uint8_t attribute_letter(int attribute) const {
    if (attribute < 0 || attribute >= 16) return 0;
    return table_.rows[kAttributeRow[attribute]][0];
  }
  // An attribute goes on or off: its letter's font byte goes where the text
  // it belongs to goes (route).
  void attribute_switch_on(int attribute) {
    const int l = kLetterIndex[attribute_letter(attribute)];
    if (s_.rare.margins_due) write_margins();
    emit_ruler();
    if (l >= 0) {
      route_on(qlx::kFontByte[l]);
      s_.attribute_on.set(l, true);
    }
    s_.paragraph_start = false;
  }
  void attribute_switch_off(int attribute) {
    const int l = kLetterIndex[attribute_letter(attribute)];
    if (l < 0) return;
    s_.attribute_on.set(l, false);
    route_off(qlx::kFontByte[l]);
  }
  void font_change(const wpread::EventRecord& event);
  void size_comment(const wpread::EventRecord& event);
  void style_font_on(const wpread::EventRecord& event);
  void style_font_off(const wpread::EventRecord& event);
  void style_global_font(const wpread::EventRecord& event);
  void write_font_line(int32_t letter_or_font, int32_t font_number);
  void write_font_end_line(const wpread::EventRecord& event);
  void emit_active_fonts();
  void close_header_line_fonts();
  void pend_font_reference(int32_t font_number);
  void write_font_list();

  // headers_notes.cpp
  void header_footer_begin(const wpread::EventRecord& event);
  void header_footer_end();
  void header_footer_off(const wpread::EventRecord& event);
  void open_header_line(HeaderMode mode);
  void header_append(const uint8_t* p, size_t n);
  void header_append_byte(uint8_t b);
  void pend_empty_header_line();
  void suppress_page_format(const wpread::EventRecord& event);
  void page_number_position(const wpread::EventRecord& event);
  void page_number();
  void page_number_set(const wpread::EventRecord& event);
  void footnote_begin(const wpread::EventRecord& event);
  void endnote_begin(const wpread::EventRecord& event);
  void note_end(const wpread::EventRecord& event);
  void separator_line(const wpread::EventRecord& event, bool dashes);
  void note_options(const wpread::EventRecord& event);
  void endnote_placement();
  void toc_mark_begin(const wpread::EventRecord& event);
  void toc_mark_end();
  void list_mark_begin();
  void list_mark_end();
  void index_entry(const wpread::EventRecord& event);
  void index_entry_end();
  void contents_prefix();

  // untranslatable.cpp
  void write_note(std::string_view text);
  // The note of an event that stands for a feature Quillex lacks, if it has one.
  void plain_note(int16_t event);
  void table_of_authority(const wpread::EventRecord& event);
  void style_note(std::string_view text);
  void date_format();
  void column_definition(const wpread::EventRecord& event);
  void columns_on();
  void columns_off();
  void table_definition(const wpread::EventRecord& event);
  void table_end(const wpread::EventRecord& event);
  void comment(const wpread::EventRecord& event);
  void unknown_code(const wpread::EventRecord& event);

  // tabs_layout.cpp
  bool held_open() const { return s_.rare.stop_run_open || s_.rare.centre_run_open; }
  // Text is held only inside an aligned run.
  bool holding(size_t n) { return held_open() && hold_or_write_out(n); }
  bool hold_or_write_out(size_t n);
  void hold_byte(uint8_t b);
  // Writes out the text held for an aligned run, and ends the runs.
  void write_out_held() {
    auto& h = s_.held_text;
    // hold_byte leaves every NUL out of the held text.
    if (!h.empty()) {
      if (s_.held_after_text) pad_spaces(1);
      put_without_nul(h.data.data(), h.size);
    }
    s_.held_after_text = false;
    h.clear();
    s_.rare.stop_run_open = false;
    s_.rare.centre_run_open = false;
  }
  void tab_to_column(const wpread::EventRecord& event);
  void tab_action();
  void put_marker();
  void tab_stop_run(const wpread::EventRecord& event);
  void centre_run(const wpread::EventRecord& event);
  void held_text_step(const uint8_t* p, int16_t n);
  void end_of_aligned_text(const wpread::EventRecord& event);
  void flush_right(const wpread::EventRecord& event);
  int16_t owed_gap(int gap) const;
  void center_on_position(const wpread::EventRecord& event);
  void table_cells(const wpread::EventRecord& event);
  void table_cell(const wpread::EventRecord& event);
  void cell_action();
  void write_margins();
  void top_bottom_margins(const wpread::EventRecord& event);
  void spacing_lines(int16_t pitch);
  void paper_size(const wpread::EventRecord& event);
  void layout_line(const wpread::EventRecord& event);
  void printer_command(const wpread::EventRecord& event);
  void generate_text(const wpread::EventRecord& event);

  shell::Messages& messages_;
  // The file until attach: never opened, it refuses every write, so that a
  // write before attach fails as a failed write does, with no test of its own.
  console::OutputFile unattached_;
  console::OutputFile* output_ = &unattached_;
  fonts::FontTable& table_;
  fonts::DocumentFontList& fonts_;
  wpread::SharedFormat& format_;
  WriterState s_;
  std::string base_name_;
  // The event of the line end that finish_document makes: a zeroed record.
  static constexpr wpread::EventRecord kNoEvent{};
};

}  // namespace qlxwrite
