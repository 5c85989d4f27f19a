// Font characters: WordPerfect attributes, font changes and the QLX font
// styles turned into Quillex font letters, their control bytes, the .R:/.Q:
// lines and the <<0n>> references of fonts that have no letter.
#include <array>
#include <cstdio>

#include "formats/quillex.h"
#include "qlxwrite/writer.h"

namespace qlxwrite {

namespace {

// A plain range test accepts the full int32_t range, so a font number or negative value can be
// passed, where std::isalpha would be undefined outside the values of an unsigned char.
bool is_letter(int32_t v) {
  return (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
}

}  // namespace

// The control byte of a letter in either case; 0 for A, G, T and non-letters.
uint8_t Writer::font_byte(uint8_t letter) {
  return qlx::font_byte_of_letter(static_cast<char>(letter));
}

// The 0 is a fixed part of the reference and not padding: font 7 gives <<07>> and font 12 gives
// <<012>>, the form the reader's font_reference_length accepts.
void Writer::pend_font_reference(int32_t font_number) {
  pend_string("<<0");
  pend_number(font_number);
  pend_string(">>");
}

// The change takes one of three forms: bytes in the collected header text, bytes held in fonts_on
// for an open body line, or a line of its own. unlettered_font is raised only while an unlettered
// change is handled, as size_comment reads it.
void Writer::font_change(const wpread::EventRecord& event) {
  if (s_.rare.margins_due) write_margins();
  const int l = letter_index(event.value[0]);
  const bool lettered = l >= 0;
  if (!lettered) s_.unlettered_font = true;
  const int32_t font_number = event.kind[0];

  if (s_.rare.header_mode != HeaderMode::none) {
    if (s_.header_line_due) open_header_line(s_.rare.header_mode);
    s_.header_empty = false;
    if (!lettered) {
      s_.size_annotation_due = true;
      s_.annotation_font = static_cast<int16_t>(font_number);
      pend_font_reference(font_number);
      s_.unlettered_font = false;
      return;
    }
    // A letter's control byte is a toggle, so sending it again closes the letter. With C on and a
    // change to D, C's byte goes out first and D's follows. Attribute letters are kept in
    // attribute_on and stay as they are.
    for (int i = 0; i < 26; ++i) {
      if (i == l || !s_.font_change_on[i]) continue;
      pend_byte(qlx::kFontByte[i]);
      s_.font_change_on.set(i, false);
    }
    if (!s_.font_change_on[l]) {
      pend_byte(qlx::kFontByte[l]);
      s_.size_annotation_due = false;
    }
    s_.font_change_on.flip(l);
    s_.line_open = false;
    return;
  }

  if (s_.line_open) {
    if (!lettered) {
      s_.size_annotation_due = true;
      s_.annotation_font = static_cast<int16_t>(font_number);
      char ref[16];
      const int n = std::snprintf(ref, sizeof ref, "<<0%d>>", static_cast<int>(font_number));
      // Held in fonts_on, the reference goes out just before the next character, and
      // write_character does not count it in the column.
      for (int i = 0; i < n; ++i) buffer_byte(s_.fonts_on, static_cast<uint8_t>(ref[i]));
      size_comment(event);
      s_.unlettered_font = false;
      return;
    }
    for (int i = 0; i < 26; ++i) {
      if (i == l || !s_.font_change_on[i]) continue;
      buffer_byte(s_.fonts_on, qlx::kFontByte[i]);
      s_.font_change_on.set(i, false);
    }
    if (!s_.font_change_on[l]) {
      buffer_byte(s_.fonts_on, qlx::kFontByte[l]);
      s_.size_annotation_due = false;
    }
    s_.font_change_on.flip(l);
    return;
  }

  // Between lines a font change becomes a line of its own.
  write_font_line(event.value[0], font_number);
  // This must run before unlettered_font is cleared, or the size line would be left out.
  size_comment(event);
  s_.unlettered_font = false;
}

// WordPerfect 5.0 gives the size of a scalable font only in the font change.
void Writer::size_comment(const wpread::EventRecord& event) {
  // A size of 0 means none was given. For font 7 at size 12 the text after the dot prefix is
  // <<07>>12pt.
  if (event.kind[1] == 0 || !s_.unlettered_font) return;
  pend_dot('.');
  pend_font_reference(event.kind[0]);
  pend_number(event.kind[1]);
  pend_string("pt");
  end_pending_line();
}

// last_font receives the letter's character code in one branch and the font number in the other.
void Writer::write_font_line(int32_t letter_or_font, int32_t font_number) {
  if (is_letter(letter_or_font)) {
    pend_dot('R');
    pend_byte(':');
    pend_byte(static_cast<uint8_t>(letter_or_font));
    s_.last_font = static_cast<int16_t>(letter_or_font);
  } else {
    pend_dot('.');
    pend_string("R:");
    pend_font_reference(font_number);
    s_.last_font = static_cast<int16_t>(font_number);
  }
  end_pending_line();
}

void Writer::write_font_end_line(const wpread::EventRecord& event) {
  const int32_t v = event.value[0];
  if (is_letter(v)) {
    pend_dot('Q');
    pend_byte(':');
    pend_byte(static_cast<uint8_t>(v));
  } else {
    pend_dot('.');
    pend_string("Q:");
    pend_font_reference(event.kind[0]);
  }
  s_.last_font = 0;
  end_pending_line();
}

// Values 0 to 15 are attribute numbers, and one without a letter is dropped; values from 'A' to
// 'z' name a font letter; others are ignored.
void Writer::style_font_on(const wpread::EventRecord& event) {
  if (s_.rare.margins_due) write_margins();
  const int32_t v = event.value[0];
  if (v >= 0 && v <= 15) {
    const int l = letter_index(attribute_letter(v));
    if (l < 0) return;
    route_on(qlx::kFontByte[l]);
    s_.style_attribute_on.set(l, true);
  } else if (v >= 'A' && v <= 'z') {
    const int l = letter_index(v);
    const uint8_t b = l >= 0 ? qlx::kFontByte[l] : 0;
    if (s_.rare.header_mode != HeaderMode::none) {
      route_on(b);
    } else if (s_.line_open) {
      route_on(b);
      if (l >= 0) s_.style_letter_on.set(l, true);
    } else {
      // The range 'A' to 'z' also takes in codes 91 to 96, which is_letter refuses, so
      // write_font_line writes those as a reference to kind[0].
      write_font_line(v, event.kind[0]);
    }
  }
}

void Writer::style_font_off(const wpread::EventRecord& event) {
  const int32_t v = event.value[0];
  if (v >= 0 && v <= 15) {
    const int l = letter_index(attribute_letter(v));
    if (l < 0) return;
    s_.style_attribute_on.set(l, false);
    route_off(qlx::kFontByte[l]);
  } else if (v >= 'A' && v <= 'z') {
    const int l = letter_index(v);
    const uint8_t b = l >= 0 ? qlx::kFontByte[l] : 0;
    if (s_.rare.header_mode != HeaderMode::none) {
      route_off(b);
    } else if (s_.line_open) {
      route_off(b);
      if (l >= 0) s_.style_letter_on.set(l, false);
      write_font_end_line(event);
    } else {
      write_font_end_line(event);
    }
  }
}

void Writer::style_global_font(const wpread::EventRecord& event) {
  if (event.value[0] == 'N') route_on(font_byte('N'));
  if (event.value[0] == 'J') route_on(font_byte('J'));
}

// The flags are only read here, so a caller that closes letters for good must clear them itself.
void Writer::emit_active_fonts() {
  for (int i = 0; i < 26; ++i) {
    if (s_.font_change_on[i]) pend_byte(qlx::kFontByte[i]);
    if (s_.attribute_on[i]) pend_byte(qlx::kFontByte[i]);
  }
  if (s_.size_annotation_due) pend_font_reference(s_.annotation_font);
}

// Each header line is self-contained: the font-change letters are closed at
// its end and the attribute letters closed again (they reopen on the next
// header line).
void Writer::close_header_line_fonts() {
  // The flags are cleared before emit_active_fonts runs; otherwise it would send each of these
  // bytes a second time and toggle the letter back on.
  for (int i = 0; i < 26; ++i) {
    if (!s_.font_change_on[i]) continue;
    pend_byte(qlx::kFontByte[i]);
    s_.font_change_on.set(i, false);
  }
  emit_active_fonts();
  s_.size_annotation_due = false;
  s_.annotation_font = 0;
}

void Writer::write_font_list() {
  for (int i = 0; i < fonts::kMaxDocumentFonts; ++i) {
    const int16_t row = fonts_.fonts[i].row;
    // The range tests must come before the table lookup, since row is its index. Only fonts whose
    // row begins with '?' are listed, under the same number i that their references use.
    if (row < 0 || row >= fonts::kRows || table_.rows[row][0] != '?') continue;
    pend_dot('.');
    pend_font_reference(i);
    pend_string(" = ");
    const auto& name = fonts_.fonts[i].display_name;
    // The name ends at its first 0 byte or at the end of its storage, so a name that fills it
    // needs no terminator.
    for (size_t k = 0; k < name.size() && name[k] != 0; ++k)
      pend_byte(static_cast<uint8_t>(name[k]));
    end_pending_line();
  }
}

}  // namespace qlxwrite
