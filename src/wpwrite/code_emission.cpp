// Code emission: the handlers that turn each conversion state into
// WordPerfect bytes (the dispatch to them and the text run are in writer.h),
// with the capture buffer that collects the contents of headers, footers,
// notes and marked lines, line ends, font letters as styles, tabs, indents
// and single characters.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "formats/quillex.h"
#include "formats/wp5.h"
#include "qlxread/format.h"
#include "wpwrite/character_map.h"
#include "wpwrite/writer.h"

namespace wpwrite {

using qlxread::StateRecord;

namespace {

// The note options code as WordPerfect holds it before any change: footnote
// and endnote numbering, the attribute codes around a note number, spacing.
constexpr std::array<uint8_t, 156> kNoteOptions = {
    0x00, 0x01, 0xC8, 0x00, 0x58, 0x02, 0x30, 0x01, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xC3, 0x05, 0xC3, 0x8D, 0xC4, 0x05, 0xC4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0xC3, 0x05, 0xC3, 0x8D, 0xC4,
    0x05, 0xC4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB0, 0x04, 0xB0, 0x04, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0xC8, 0x00, 0x58, 0x02, 0x10, 0x01, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xC3, 0x05, 0xC3, 0x8D, 0xC4, 0x05, 0xC4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0xC3, 0x05, 0xC3, 0x8D, 0xC4, 0x05, 0xC4,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB0, 0x04, 0xB0, 0x04, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};

constexpr size_t kCaptureBufferBytes = 0x10000 + 64;

// A variable-length code with all data bytes zero, as Code builds it, made
// at compile time: the style codes of every font change start from these.
template <size_t kDataLength>
constexpr std::array<uint8_t, kDataLength + 8> code_frame(uint8_t code, uint8_t subfunction) {
  std::array<uint8_t, kDataLength + 8> bytes{};
  constexpr auto length = static_cast<uint16_t>(kDataLength + 4);
  bytes[0] = bytes[kDataLength + 7] = code;
  bytes[1] = bytes[kDataLength + 6] = subfunction;
  bytes[2] = bytes[4 + kDataLength] = static_cast<uint8_t>(length);
  bytes[3] = bytes[5 + kDataLength] = static_cast<uint8_t>(length >> 8);
  return bytes;
}

// The style on code (DB 00) and style off code (DB 01) of a letter's style
// "QLX-" letter, but for the letter bytes, and the style end code (DB 03).
constexpr std::array<uint8_t, 18 + 8> kStyleOn = [] {
  auto bytes = code_frame<18>(wp5::kStyleGroup, wp5::style::kOn);
  for (size_t i = 0; i < 4; ++i) bytes[4 + 12 + i] = static_cast<uint8_t>("QLX-"[i]);
  return bytes;
}();
constexpr std::array<uint8_t, 24 + 8> kStyleOff = [] {
  auto bytes = code_frame<24>(wp5::kStyleGroup, wp5::style::kOff);
  bytes[4 + 6] = 1;
  for (size_t i = 0; i < 4; ++i) bytes[4 + 18 + i] = static_cast<uint8_t>("QLX-"[i]);
  return bytes;
}();
constexpr std::array<uint8_t, 1 + 8> kStyleEnd = code_frame<1>(wp5::kStyleGroup, wp5::style::kEnd);

// The open style code (DB 02) of "QLX-J" and "QLX-N", but for the letter
// bytes.
constexpr std::array<uint8_t, 9 + 8> kOpenStyle = [] {
  auto bytes = code_frame<9>(wp5::kStyleGroup, wp5::style::kOpen);
  bytes[4 + 1] = 0x50;
  bytes[4 + 2] = 0x12;
  for (size_t i = 0; i < 4; ++i) bytes[4 + 3 + i] = static_cast<uint8_t>("QLX-"[i]);
  return bytes;
}();

// A position field of a tab or indent code. A Quillex line that WordPerfect
// wraps reaches positions beyond the paper, which readers that take them as
// they stand place as far right as the line's characters reach (wp2qlx does
// so); past 7FFFh they would read a negative position, so they stop there.
void put_position(uint8_t* at, int32_t value) {
  value = std::clamp(value, 0, 0x7FFF);
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

bool valid_letter(int letter) {
  return letter >= 0 && letter < 26;
}

}  // namespace

Writer::Writer(shell::Messages& messages, fonts::FontTable& font_table, fonts::LetterTable& letters,
               qlxread::LayoutSettings& layout, ReaderLink& reader)
    : messages_(messages),
      font_table_(font_table),
      letters_(letters),
      layout_(layout),
      reader_(reader),
      capture_buffer_(std::make_unique_for_overwrite<uint8_t[]>(kCaptureBufferBytes)),
      note_options_(kNoteOptions) {
  // Letter-size paper, portrait: the length and width of the layout settings
  // at program start.
  paper_size_[142] = static_cast<uint8_t>(10200 & 0xFF);
  paper_size_[143] = static_cast<uint8_t>(10200 >> 8);
  paper_size_[144] = static_cast<uint8_t>(13200 & 0xFF);
  paper_size_[145] = static_cast<uint8_t>(13200 >> 8);
}

void Writer::reset() {
  page_format_.written = false;
  page_format_.changed = false;
  at_page_start_ = true;
  after_line_end_ = true;
  line_chars_ = 0;
  tab_base_ = kAtLeftMargin;
  tab_set_ = {};
  soft_return_code_ = kSoftReturn;
  font_names_ = {};
  capture_ = {};
  footnote_pending_ = false;
  empty_capture(0);
  line_mark_ = 0;
  discard_header_footer_ = false;
  reader_.header_footer().footer_return_skip = false;
  wp_left_margin_ = 0;
  wp_right_margin_ = 0;
  margin_shift_ = false;
  justification_ = 0;
  justification_written_ = 1;
  spacing_multiple_ = 1;
  line_height_ = 200;
  spacing_written_ = 256;
}

// ---- Output and capture ----

void Writer::write_failed() {
  shell::fatal(shell::Fault::writing_wordperfect);
}

bool Writer::captured(CaptureSet set) const {
  switch (set) {
    case CaptureSet::all:
      return capture_.any();
    case CaptureSet::block:
      return capture_.block();
    case CaptureSet::note:
      return capture_.note();
    case CaptureSet::none:
      break;
  }
  return false;
}

size_t Writer::capture_room() const {
  size_t used = std::max(capture_size_, static_cast<size_t>(code_length_));
  return used >= kCaptureLimit ? 0 : kCaptureLimit - used;
}

void Writer::empty_capture(uint16_t head_size) {
  capture_size_ = 0;
  capture_buffer_[0] = 0;
  code_length_ = head_size;
}

void Writer::open_pending_footnote() {
  if (footnote_pending_) open_footnote();
}

// Bytes that do not fit into what one enclosing code can hold are dropped;
// the length field always matches the bytes collected.
void Writer::append_capture(const uint8_t* data, size_t n) {
  open_pending_footnote();
  n = std::min(n, capture_room());
  if (n != 0) std::memcpy(&capture_buffer_[capture_size_], data, n);
  capture_size_ += n;
  capture_buffer_[capture_size_] = 0;
  code_length_ = static_cast<uint16_t>(code_length_ + n);
}

void Writer::capture_code(const uint8_t* data, size_t n) {
  open_pending_footnote();
  if (n <= capture_room()) append_capture(data, n);
}

void Writer::emit(CaptureSet set, const uint8_t* data, size_t n) {
  if (captured(set)) {
    capture_code(data, n);
  } else {
    put_file(data, n);
  }
}

// ---- Text and line ends ----

// A soft return after a short line (less than half the ruler width) or right
// after another line end ends a paragraph in WordPerfect terms: it becomes a
// hard return, so that short lines keep their breaks when WordPerfect rewraps.
void Writer::soft_line_end() {
  close_line_fonts();
  const auto width = static_cast<int16_t>(layout_.right_column - layout_.left_column);
  if (!capture_.any() && (after_line_end_ || line_chars_ < width / 2)) {
    // As a hard line end, but for its closing of the fonts: that found every
    // letter it left on going on over the line end a moment ago, in the same
    // unread input, and would find so again.
    after_line_end_ = true;
    if (soft_return_code_ != kSoftReturn) write_held_hyphen();
    hard_return();
    return;
  }
  after_line_end_ = true;
  if (capture_.any()) {
    captured_soft_return();
    return;
  }
  // Most soft returns: nothing is being captured, the code goes to the file:
  // the soft return, or the code of a hyphen at the line end held for it.
  if (!at_page_start_) {
    put_byte(soft_return_code_);
    soft_return_code_ = kSoftReturn;
  } else if (soft_return_code_ != kSoftReturn) {
    write_held_hyphen();
  }
  line_chars_ = 0;
  tab_base_ = kAtLeftMargin;
  at_page_start_ = false;
}

// The rest of a soft return that stays one while something is being
// captured.
void Writer::captured_soft_return() {
  if (capture_.line()) {
    end_marked_line();
  } else {
    if (capture_.has(kFooter) && reader_.header_footer().footer_return_skip) {
      reader_.header_footer().footer_return_skip = false;
      return;
    }
    if (capture_.block()) {
      const uint8_t soft = wp5::kSoftReturn;
      capture_code(&soft, 1);
    } else if (!at_page_start_) {
      put_byte(wp5::kSoftReturn);
    }
  }
  line_chars_ = 0;
  tab_base_ = kAtLeftMargin;
  at_page_start_ = false;
}

void Writer::hard_line_end() {
  if (soft_return_code_ != kSoftReturn) write_held_hyphen();
  after_line_end_ = true;
  close_line_fonts();
  hard_return();
}

void Writer::hard_return() {
  if (!capture_.any()) {
    // Most hard returns: nothing is being captured, the code goes to the file.
    put_byte(wp5::kHardReturn);
  } else if (capture_.line()) {
    end_marked_line();
  } else {
    if (capture_.has(kFooter) && reader_.header_footer().footer_return_skip) {
      reader_.header_footer().footer_return_skip = false;
      return;
    }
    const uint8_t hard = wp5::kHardReturn;
    if (capture_.block()) {
      capture_code(&hard, 1);
    } else {
      put_byte(hard);
    }
  }
  line_chars_ = 0;
  tab_base_ = kAtLeftMargin;
}

// ---- Font letters ----

// The letter's first code byte tells, as for the font table (read here, not
// through the table's call, as every font change asks).
bool Writer::has_code_sequence(int letter) const {
  return valid_letter(letter) && letters_.letters[static_cast<size_t>(letter)].codes[0] != 0;
}

// The letter's WordPerfect font change code (D1 01, a length word, and that
// many bytes), or nothing when its code sequence is not one.
std::span<const uint8_t> Writer::font_change_code(int letter) const {
  return fonts::letter_font_change_code(letters_, static_cast<uint8_t>('A' + letter));
}

// What the letter's style holds; nothing in a prefix whose styles carry no
// codes.
Writer::StyleKind Writer::code_kind(int letter) const {
  if (wp_version_ == wp5::PrefixVersion::styles_no_codes) return StyleKind::plain;
  return letter_codes(letter);
}

Writer::StyleKind Writer::letter_codes(int letter) const {
  if (has_code_sequence(letter)) return StyleKind::font_change;
  if (letters_.letters[static_cast<size_t>(letter)].attribute != 0) return StyleKind::attribute;
  return StyleKind::plain;
}

// Whether the letter's font goes on over the line end: the font-toggle rule
// that the tokenizer follows too, from the start of the next line (the
// reader has stepped over the CR LF).
bool Writer::font_continues(int letter) const {
  const uint8_t font_byte = qlx::kFontByte[static_cast<size_t>(letter)];
  return font_byte != 0 && formats::font_byte_follows(reader_.unread_input(), font_byte, true);
}

// A letter's style code: the style on or off code of its style "QLX-" and
// the letter, what the style holds (the letter's font change code, its
// attribute code, or nothing) and the style end code. Into the capture they
// go as one piece, so that a full buffer never keeps half a style; to the
// file too, but for a font change code, whose failed write is told and not
// fatal.
template <bool kOn>
void Writer::emit_style(int letter, StyleKind kind) {
  const auto name = static_cast<uint8_t>('A' + letter);
  std::array<uint8_t, kStyleOff.size() + fonts::kLetterCodeBytes + kStyleEnd.size()> piece;
  constexpr size_t kHeadSize = kOn ? kStyleOn.size() : kStyleOff.size();
  if constexpr (kOn) {
    std::memcpy(piece.data(), kStyleOn.data(), kHeadSize);
    piece[4 + 9] = name;
    piece[4 + 16] = name;
  } else {
    std::memcpy(piece.data(), kStyleOff.data(), kHeadSize);
    piece[4 + 7] = name;
    piece[4 + 15] = static_cast<uint8_t>(name + ('a' - 'A'));
    piece[4 + 22] = name;
  }
  size_t n = kHeadSize;
  std::span<const uint8_t> codes;
  if (kind == StyleKind::font_change) {
    codes = font_change_code(letter);
    std::memcpy(&piece[n], codes.data(), codes.size());
    n += codes.size();
  } else if (kind == StyleKind::attribute) {
    constexpr uint8_t code = kOn ? wp5::kAttributeOn : wp5::kAttributeOff;
    piece[n] = piece[n + 2] = code;
    piece[n + 1] = static_cast<uint8_t>(letters_.letters[static_cast<size_t>(letter)].attribute);
    n += wp5::fixed_code_size(code);
  }
  std::memcpy(&piece[n], kStyleEnd.data(), kStyleEnd.size());
  n += kStyleEnd.size();
  if (capture_.any()) {
    capture_code(piece.data(), n);
  } else if (kind == StyleKind::font_change) {
    put_file(piece.data(), kHeadSize);
    if (!codes.empty() && !out_->write(codes.data(), codes.size()))
      messages_.notice(kFontLineError);
    put_file(kStyleEnd.data(), kStyleEnd.size());
  } else if (kind == StyleKind::attribute) {
    // Each kind's size a constant, so that the copy into the file's buffer
    // is a move.
    put_file(piece.data(), kHeadSize + wp5::fixed_code_size(wp5::kAttributeOn) + kStyleEnd.size());
  } else {
    put_file(piece.data(), kHeadSize + kStyleEnd.size());
  }
  if (kind == StyleKind::attribute) after_line_end_ = false;
}

// Most lines end with no letter on at all: the letters are looked at only
// when one may be.
void Writer::close_line_fonts() {
  const uint32_t maybe_on = reader_.letters_maybe_on();
  if (maybe_on != 0) close_fonts(maybe_on);
}

void Writer::close_fonts(uint32_t maybe_on) {
  auto& letters = letters_.letters;
  for (; maybe_on != 0; maybe_on &= maybe_on - 1) {
    const int letter = std::countr_zero(maybe_on);
    auto& data = letters[static_cast<size_t>(letter)];
    if (!data.on || data.swallow) continue;
    if (font_continues(letter)) continue;
    // At a line end the letter's own codes go out whatever the version.
    emit_style<false>(letter, letter_codes(letter));
    data.on = false;
  }
}

void Writer::font_on(int letter, bool held_test) {
  if (!valid_letter(letter)) return;
  auto& data = letters_.letters[static_cast<size_t>(letter)];
  if (held_test && data.held) {
    data.on = false;
    return;
  }
  const StyleKind kind = code_kind(letter);
  // Undefined, N is the note number character; its style stays closed.
  if (kind == StyleKind::plain && wp_version_ != wp5::PrefixVersion::styles_no_codes &&
      letter == 'N' - 'A')
    return;
  emit_style<true>(letter, kind);
}

void Writer::font_off(int letter) {
  if (!valid_letter(letter)) return;
  emit_style<false>(letter, code_kind(letter));
}

// Ctrl-H and Ctrl-Q without a font of their own stand for the open styles
// "QLX-J" and "QLX-N".
void Writer::open_style_marker(char letter) {
  const auto name = static_cast<uint8_t>(letter);
  std::array<uint8_t, kOpenStyle.size()> marker = kOpenStyle;
  marker[4 + 0] = name;
  marker[4 + 7] = name;
  put_file(marker.data(), marker.size());
  put_file(kStyleEnd.data(), kStyleEnd.size());
}

// ---- Fonts without a letter ----

namespace {

// A name as the comparison takes it: without the spaces around it.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// A comment line "<<0" number ">> = " name, as wp2qlx lists the document's
// fonts without a letter: the name of that font number, for the references
// in the text.
void Writer::learn_font_name(std::string_view line) {
  if (line.substr(0, 3) != "<<0") return;
  size_t at = 3;
  int font = 0;
  while (at < line.size() && at < 5 && line[at] >= '0' && line[at] <= '9')
    font = font * 10 + (line[at++] - '0');
  if (at == 3 || line.substr(at, 5) != ">> = " || font >= fonts::kMaxDocumentFonts) return;
  const std::string_view name = trimmed(line.substr(at + 5));
  auto& slot = font_names_[static_cast<size_t>(font)];
  slot.length = static_cast<uint8_t>(std::min(name.size(), slot.name.size()));
  std::memcpy(slot.name.data(), name.data(), slot.length);
}

// The font change code of the font a reference names: from the font row of
// the font definition file ("X = " name, then the code) whose name is the one
// the document's font list gives that number. Empty when either is missing.
std::span<const uint8_t> Writer::referenced_font_code(int font) const {
  if (font < 0 || font >= fonts::kMaxDocumentFonts) return {};
  const auto& slot = font_names_[static_cast<size_t>(font)];
  if (slot.length == 0) return {};
  const std::string_view name(slot.name.data(), slot.length);
  const int rows = std::min<int>(font_table_.font_count, fonts::kRows);
  for (int r = fonts::kAttributeRows; r < rows; ++r) {
    const fonts::Row& row = font_table_.rows[static_cast<size_t>(r)];
    const std::string_view shown = fonts::row_shown_text(row);
    if (shown.size() < 4 || shown.substr(1, 3) != " = ") continue;
    if (!same_name(trimmed(shown.substr(4)), name)) continue;
    return fonts::row_font_code(row);
  }
  return {};
}

// A font reference is the font change it stands for, where the font is
// known; otherwise nothing, never the reference's bytes in the text. A
// comment line keeps it as it stands: the font list itself and the notes
// of wp2qlx are such lines.
void Writer::font_reference(const StateRecord& record) {
  if (capture_.has(kCommentLine)) {
    text_run(record.text, record.length);
    return;
  }
  const std::span<const uint8_t> code = referenced_font_code(record.values[0]);
  if (code.empty()) return;
  if (capture_.any()) {
    capture_code(code.data(), code.size());
    return;
  }
  ensure_page_format();
  put_file(code.data(), code.size());
}

// ---- Tabs, indents, characters ----

void Writer::tab_code(uint8_t flags, const StateRecord& record) {
  auto tab = wp5::fixed_code<wp5::kTab>();
  tab[1] = flags;
  tab[4] = static_cast<uint8_t>(record.values[0]);
  tab[5] = static_cast<uint8_t>(static_cast<uint16_t>(record.values[0]) >> 8);
  tab[6] = static_cast<uint8_t>(record.values2[0]);
  tab[7] = static_cast<uint8_t>(static_cast<uint16_t>(record.values2[0]) >> 8);
  emit(CaptureSet::block, tab.data(), tab.size());
}

// The left margin in force, as the page format code has it or will write it.
int32_t Writer::left_margin_position() const {
  return wp_left_margin_ + (wp_left_margin_ == 0 || margin_shift_ ? kMarginShift : 0);
}

// The width of the characters written on the line, each a character width
// of the pitch, in 1/1200 inch.
int32_t Writer::line_chars_width() const {
  return line_chars_ * 1200 / pitch();
}

// Where the next character of the line stands, in 1/1200 inch from the paper
// edge: the left margin or the last tab stop reached, and the width of the
// characters written since (`chars`, line_chars_width).
int32_t Writer::line_position(int32_t chars) const {
  return tab_base_ == kAtLeftMargin ? left_margin_position() + chars : tab_base_ + chars;
}

// The first tab stop right of a position (or at it, when `at_too`): from the
// tab set in force, or from WordPerfect's own tab set (a stop every half
// inch) while none is written. Past the last stop, one character width
// further, so that a tab always stands for some room.
int32_t Writer::next_tab_stop(int32_t position, bool at_too) const {
  const int32_t after = at_too ? position - 1 : position;
  if (tab_set_[0] == 0) return (after / 600 + 1) * 600;
  // A tab set lists its stops from the left, and 0 after the last.
  for (int16_t stop : tab_set_) {
    if (stop == 0) break;
    if (stop > after) return stop;
  }
  return position + 1200 / pitch();
}

void Writer::record_tab_set(std::span<const int16_t> positions) {
  tab_set_ = {};
  for (size_t i = 0; i < positions.size() && i < tab_set_.size(); ++i) tab_set_[i] = positions[i];
}

// The code of the Tab key (C1, flag 02h, as WordPerfect 5.x writes it for a
// left tab) or of the Indent key (C2, flag 0): the position the line has
// reached, the tab stop it moves to, and that stop counted in tenths of an
// inch. WordPerfect recomputes the positions when it formats the text; other
// readers take them as they stand, so they must be the stop in force. A
// tab-stop marker stands at its own stop, which the text before it may just
// reach (the spaces before a marker are taken out when its line is read).
// The line moves on to the next tab stop (or to the one it stands at, when
// `at_too`): the position it has reached and the stop.
Writer::TabMove Writer::move_to_tab_stop(bool at_too) {
  const int32_t chars = line_chars_width();
  const int32_t from = line_position(chars);
  const int32_t to = next_tab_stop(from, at_too);
  tab_base_ = to - chars;
  return {from, to};
}

void Writer::tab_key_code(bool at_marker) {
  const TabMove move = move_to_tab_stop(at_marker);
  auto tab = wp5::fixed_code<wp5::kTab>();
  tab[1] = wp5::kTabKey;
  put_position(&tab[2], move.from);
  put_position(&tab[4], move.to);
  put_position(&tab[6], move.to / 120);
  emit(CaptureSet::block, tab.data(), tab.size());
}

void Writer::indent_code() {
  const TabMove move = move_to_tab_stop(false);
  auto indent = wp5::fixed_code<wp5::kIndent>();
  put_position(&indent[2], move.from);
  put_position(&indent[4], move.to);
  put_position(&indent[6], move.to);
  put_position(&indent[8], move.to / 120);
  put_file(indent.data(), indent.size());
}

// A hyphen or soft hyphen that ends its line: where the line wraps at it, it
// is WordPerfect's hyphen-at-line-end code (AAh) or soft-hyphen-at-line-end
// code (ADh), which stands for the hyphen and the soft return together, so
// that readers keep the word whole ("forward-references"); a hyphen and a
// soft return show as two words. It is held as the code of the soft return
// to come; every other line end, or any other state first, writes it as it
// stands. The reader marks the hyphen that its line's CR LF follows.
void Writer::hyphen(const StateRecord& record, uint8_t byte, uint8_t at_line_end) {
  if (record.values[0] != 0 && !capture_.any()) {
    ensure_page_format();
    soft_return_code_ = at_line_end;
    return;
  }
  single_char(byte, true);
}

void Writer::write_held_hyphen() {
  const uint8_t byte =
      soft_return_code_ == wp5::kHardHyphenLineEnd ? wp5::kHardHyphen : wp5::kSoftHyphen;
  soft_return_code_ = kSoftReturn;
  put_byte(byte);
}

void Writer::single_char(uint8_t byte, bool page_format_check) {
  if (capture_.any()) {
    capture_code(&byte, 1);
    return;
  }
  if (page_format_check) ensure_page_format();
  put_byte(byte);
}

void Writer::extended_char(const StateRecord& record) {
  const int16_t value = record.values[0];
  WpCharacter c;
  if (value == qlxread::kUnicodeCharacter) {
    const char32_t code = static_cast<uint16_t>(record.values[1]) |
                          static_cast<char32_t>(static_cast<uint16_t>(record.values2[1])) << 16;
    // A character WordPerfect has no code for keeps its place as "?".
    c = formats::wp_character_of_unicode(code).value_or(WpCharacter{0, '?'});
  } else {
    const auto byte = static_cast<uint8_t>(value);
    if (byte < 128) return;
    c = wp_character(byte);
  }
  auto code = wp5::fixed_code<wp5::kExtendedCharacter>();
  code[1] = c.number;
  code[2] = c.set;
  if (capture_.any()) {
    capture_code(code.data(), code.size());
    return;
  }
  ensure_page_format();
  at_page_start_ = false;
  after_line_end_ = false;
  line_chars_ = static_cast<int16_t>(line_chars_ + 1);
  put_file(code.data(), code.size());
}

}  // namespace wpwrite
