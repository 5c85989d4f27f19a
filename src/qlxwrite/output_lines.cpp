// The output primitives: direct writes, the pending lines that wait for the
// open text line's CR LF, font buffers, routing and the end of a line.
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "formats/quillex.h"
#include "qlxwrite/writer.h"

namespace qlxwrite {

void Writer::write_error() {
  shell::fatal(shell::Fault::writing_qlx);
}

void Writer::put_bytes_around_nul(const uint8_t* p, size_t n) {
  // Document text may carry a NUL (a comment's terminator); it never reaches
  // the file. memchr finds it: the search runs once per piece, not per byte.
  while (n > 0) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(p, 0, n));
    const size_t run = nul == nullptr ? n : static_cast<size_t>(nul - p);
    if (run > 0) put_without_nul(p, run);
    if (nul == nullptr) break;
    p += run + 1;
    n -= run + 1;
  }
}

void Writer::put_text(std::string_view s) {
  put_bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// A line that does not fit into pending_lines while a text line is open is
// left out whole, so that every line that does reach the file is complete.
// With no line open the collected lines go to the file early instead: nothing
// else can come between them and their place in the file then.
void Writer::pend_byte(uint8_t b) {
  if (b == 0) return;
  auto& p = s_.pending_lines;
  if (s_.pending_dropping) {
    if (b == qlx::kLf) s_.pending_dropping = false;
    return;
  }
  if (!p.room(1)) {
    if (!s_.line_open) {
      flush_pending();
    } else {
      p.size = s_.pending_line_start;
      s_.pending_dropping = b != qlx::kLf;
      return;
    }
  }
  p.append(b);
  if (b == qlx::kLf) s_.pending_line_start = p.size;
}

void Writer::pend_bytes(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) pend_byte(p[i]);
}

void Writer::pend_number(int32_t n) {
  // The decimal digits, with a minus sign when negative, as "%d" gives them.
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  pend_string({digits, static_cast<size_t>(r.ptr - digits)});
}

void Writer::pend_dot(uint8_t c) {
  pend_byte(qlx::kCtrlK);
  pend_byte('.');
  pend_byte(c);
}

void Writer::write_dot_line(uint8_t c1, uint8_t c2, bool has_arg, int32_t n) {
  pend_dot(c1);
  pend_byte(c2);
  if (has_arg) {
    pend_byte(':');
    pend_number(n);
  }
  end_pending_line();
}

void Writer::write_dot_line1(uint8_t c, bool has_arg, int32_t n) {
  pend_dot(c);
  if (has_arg) {
    pend_byte(':');
    pend_number(n);
  }
  end_pending_line();
}

void Writer::end_pending_line() {
  if (s_.rare.header_mode != HeaderMode::none) close_header_line_fonts();
  pend_byte(qlx::kCr);
  pend_byte(qlx::kLf);
  if (!s_.line_open) flush_pending();
}

// A dot-command or ruler line always starts a Quillex line: lines that go to
// the file at once end the text line that stands open first (a footnote in
// the middle of a paragraph), never follow its text on the same line.
void Writer::flush_pending_on_new_line() {
  if (s_.line_open) {
    put_byte(qlx::kCr);
    put_byte(qlx::kLf);
    s_.line_open = false;
    s_.at_line_start = true;
    s_.column = 0;
  }
  flush_pending();
}

void Writer::flush_pending() {
  auto& p = s_.pending_lines;
  // pend_byte leaves every NUL out of the pending lines.
  if (!p.empty()) put_without_nul(p.data.data(), p.size);
  p.clear();
  s_.pending_line_start = 0;
}

void Writer::pad_spaces(int16_t n) {
  // Tabs pad with runs of spaces: they go to the file a piece at a time.
  static constexpr std::string_view kSpaces = "                                ";
  for (int16_t left = n; left > 0;) {
    const auto k =
        static_cast<int16_t>(std::min<size_t>(static_cast<size_t>(left), kSpaces.size()));
    put_without_nul(kSpaces.data(), static_cast<size_t>(k));
    left = static_cast<int16_t>(left - k);
  }
  s_.column = static_cast<int16_t>(s_.column + n);
}

// A font byte of a header, an index or list entry or an aligned run goes
// there (true); in the body it goes into its font buffer.
bool Writer::routed_aside(uint8_t b) {
  if (s_.rare.header_mode != HeaderMode::none) {
    header_append_byte(b);
    return true;
  }
  if (s_.rare.in_index_entry || s_.rare.in_list_entry) {
    pend_byte(b);
    return true;
  }
  if (holding(1)) {
    hold_byte(b);
    return true;
  }
  return false;
}

// Most lines end with no font on; the fonts of those that have one are closed
// and opened again out of end_line's own path.
// Fonts chosen by a font change are closed on the line; a .R: line carries
// the font on unless the next code changes the font anyway.
// The letters are visited in alphabetical order, only those that are on.
void Writer::close_line_fonts(bool change_follows) {
  for (uint32_t on = s_.font_change_on.bits | s_.style_letter_on.bits; on != 0; on &= on - 1) {
    const int i = std::countr_zero(on);
    const uint8_t lower = static_cast<uint8_t>('a' + i);
    if (s_.font_change_on[i]) {
      put_byte(qlx::kFontByte[i]);
      if (!change_follows) write_font_line(lower, 0);
    }
    if (s_.style_letter_on[i]) write_font_line(lower, 0);
  }
}

// Quillex fonts end with the line: every font still on (any_on: the letters
// of the four sets) is switched on again in front of the next line's text.
void Writer::reopen_line_fonts(uint32_t any_on) {
  for (uint32_t on = any_on; on != 0; on &= on - 1) {
    const int i = std::countr_zero(on);
    const uint8_t b = qlx::kFontByte[i];
    if (s_.attribute_on[i]) buffer_byte(s_.fonts_on, b);
    if (s_.font_change_on[i]) buffer_byte(s_.fonts_on, b);
    if (s_.style_letter_on[i]) buffer_byte(s_.fonts_on, b);
    if (s_.style_attribute_on[i]) buffer_byte(s_.fonts_on, b);
  }
}

// The steps of a line end that only a rare state, a skipped line end, held
// text, a size annotation or a font chosen for the line ask for; false where
// the line end is taken whole here (a header line, a line end that belongs
// to a note's code).
bool Writer::line_end_steps(const wpread::EventRecord& event, bool rare) {
  if (rare && s_.rare.header_mode != HeaderMode::none) {
    if (s_.header_empty) {
      pend_empty_header_line();
    } else {
      pend_byte(qlx::kCr);
      pend_byte(qlx::kLf);
      s_.header_line_due = true;
      s_.header_empty = true;
    }
    s_.hard_return_pending = false;
    s_.column = 0;
    return false;
  }

  // The line end right after a note belongs to the note's code; it is
  // swallowed together with the paragraph end it would have made.
  if (s_.skip_line_end) {
    s_.skip_line_end = false;
    s_.hard_return_pending = false;
    return false;
  }
  if (rare && (s_.rare.in_toc_entry || s_.rare.in_list_entry)) {
    pend_byte(qlx::kCr);
    pend_byte(qlx::kLf);
  }
  // Text held for a run that no end-of-run code closed before the line end
  // (a tab code read as a centring tab, with no 83h after its text) belongs
  // to this line: it is written as it stands, as at the end of the input, and
  // the runs end here. Kept for a later run's end, it would be written into
  // another line, run together with that line's text.
  write_out_held();
  const bool change_follows = event.value[0] != 0;
  if (s_.size_annotation_due && !change_follows) {
    pend_dot('.');
    pend_string("R:<<0");
    pend_number(s_.annotation_font);
    pend_string(">>");
    pend_byte(qlx::kCr);
    pend_byte(qlx::kLf);
    s_.last_font = s_.annotation_font;
  }
  if ((s_.font_change_on.bits | s_.style_letter_on.bits) != 0) close_line_fonts(change_follows);
  s_.size_annotation_due = false;
  if (rare && s_.rare.margins_due && (s_.hard_return_pending || s_.page_start)) write_margins();
  return true;
}

}  // namespace qlxwrite
