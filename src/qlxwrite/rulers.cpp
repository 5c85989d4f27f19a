// Ruler lines: the current ruler built from margins, paragraph column, tab
// stops, indents and justification, written at the start of an output line
// whenever it differs from the last one written, with its .XI:/.XJ: offsets.
#include <cstring>

#include "formats/quillex.h"
#include "qlxwrite/writer.h"

namespace qlxwrite {

namespace {

// Ctrl-K and 206 filler columns. The decades before "3" and "7" have no "+".
constexpr char kTemplateText[] =
    "----+----1----+----2---------3----+----4----+----5----+----6---------7----+";
constexpr int kTemplateColumns = 206;
// The last offset a letter may take: a ruler holds at most 255 bytes.
constexpr int kLastOffset = static_cast<int>(kRulerBytes) - 2;

Ruler make_template() {
  Ruler r;
  r.bytes[0] = qlx::kCtrlK;
  const int text = static_cast<int>(sizeof kTemplateText) - 1;
  for (int i = 1; i <= kLastOffset; ++i)
    r.bytes[i] = static_cast<uint8_t>(i <= text ? kTemplateText[i - 1] : '-');
  r.length = kTemplateColumns + 1;
  return r;
}

const Ruler kTemplate = make_template();

// Offsets come straight from document values. A letter left of the ruler's
// first column is put at offset 1 (the first column), one beyond the buffer at
// its last offset; a ruler that must reach further than the template is
// filled with "-" up to its letter.
int clamp_offset(int offset) {
  if (offset < 1) return 1;
  if (offset > kLastOffset) return kLastOffset;
  return offset;
}

void put_letter(Ruler& r, int offset, uint8_t letter) {
  offset = clamp_offset(offset);
  r.bytes[offset] = letter;
  if (offset >= r.length) {
    for (int i = r.length; i < offset; ++i) r.bytes[i] = '-';
    r.length = static_cast<uint16_t>(offset + 1);
  }
}

// The right-margin letter ends the ruler.
void put_last_letter(Ruler& r, int offset, uint8_t letter) {
  put_letter(r, offset, letter);
  r.length = static_cast<uint16_t>(clamp_offset(offset) + 1);
}

bool is_letter(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// The written form carries the pitch mark "@10i" in the first four columns
// that hold no letter.
Ruler with_pitch_mark(const Ruler& r) {
  Ruler w = r;
  for (int p = 0; p < 150 && p + 4 <= r.length; ++p) {
    if (r.bytes[p] == qlx::kCtrlK) continue;
    if (is_letter(r.bytes[p]) || is_letter(r.bytes[p + 1]) || is_letter(r.bytes[p + 2]) ||
        is_letter(r.bytes[p + 3]))
      continue;
    std::memcpy(&w.bytes[p], "@10i", 4);
    break;
  }
  return w;
}

}  // namespace

void Writer::build_ruler() {
  const int16_t w = format_.page_width, rm = format_.right_margin, lm = format_.left_margin,
                pc = s_.paragraph_column;
  const uint8_t j = s_.justify_letter;
  s_.ruler_is_last = false;
  if (s_.tab_ruler_set && s_.hanging_once) {
    s_.ruler = s_.hanging_ruler;
    s_.right_offset = static_cast<int16_t>(w - rm - s_.ruler_left);
    put_last_letter(s_.ruler, s_.right_offset, j);
    return;
  }
  s_.ruler = s_.tab_ruler_set ? s_.tab_ruler : kTemplate;
  if (lm > pc) {
    // The first line of a paragraph starts left of the others.
    put_letter(s_.ruler, 1, 'P');
    put_letter(s_.ruler, 1 + (lm - pc), 'L');
    s_.ruler_left = pc;
    s_.ruler_right = rm;
    s_.right_offset = static_cast<int16_t>(w - rm - pc);
    put_last_letter(s_.ruler, s_.right_offset, j);
    s_.indent = static_cast<int16_t>(lm - pc);
    s_.indent_pad = 0;
    s_.rare.indent_active = true;
  } else {
    s_.ruler_left = lm;
    s_.ruler_right = rm;
    put_letter(s_.ruler, 1, 'L');
    if (pc - lm > 0) put_letter(s_.ruler, 1 + (pc - lm), 'P');
    s_.indent = 0;
    s_.rare.indent_active = false;
    s_.right_offset = static_cast<int16_t>(w - rm - lm);
    put_last_letter(s_.ruler, s_.right_offset, j);
  }
}

void Writer::emit_ruler_at_line_start() {
  // Lines start far more often than codes change the ruler: once the ruler is
  // found equal to the last one, that holds until the ruler is next changed.
  if (!s_.ruler_is_last) s_.ruler_is_last = s_.ruler == s_.last_ruler;
  if ((s_.ruler_is_last || format_.table_mode) && s_.ruler_written_once) return;
  const Ruler written = with_pitch_mark(s_.ruler);
  if (s_.ruler_written_once && written == s_.last_ruler_written) return;
  pend_bytes(written.bytes.data(), written.length);
  pend_byte(qlx::kCr);
  pend_byte(qlx::kLf);
  if (s_.last_left != s_.ruler_left) write_dot_line('X', 'I', true, s_.ruler_left);
  if (s_.last_right != s_.ruler_right) write_dot_line('X', 'J', true, s_.ruler_right);
  flush_pending();
  s_.last_ruler = s_.ruler;
  s_.ruler_is_last = true;
  s_.last_ruler_written = written;
  s_.last_left = s_.ruler_left;
  s_.last_right = s_.ruler_right;
  s_.ruler_written_once = true;
}

void Writer::set_margins(const wpread::EventRecord& event) {
  format_.left_margin = event.value[0];
  format_.right_margin = event.value[1];
  s_.paragraph_column = event.value[0];
  build_ruler();
}

void Writer::set_justification(uint8_t letter) {
  s_.justify_letter = letter;
  build_ruler();
}

void Writer::tab_set(const wpread::EventRecord& event) {
  build_ruler();
  const int16_t lm = format_.left_margin;
  if (event.value[0] < lm && event.value[2] == 0) {
    hanging_tab_set(event);
    return;
  }
  s_.tab_ruler = kTemplate;
  const int stops = event.text_length < 0 ? 0 : (event.text_length > 40 ? 40 : event.text_length);
  for (int i = 0; i < stops; ++i) {
    const int d = event.value[i] - lm;
    if (d <= 1) continue;
    if (d >= s_.right_offset) break;
    // A stop beyond the ruler buffer cannot be shown; neither can later ones.
    if (d + 1 > kLastOffset) break;
    const uint8_t at = d < s_.ruler.length ? s_.ruler.bytes[d] : 0;
    if (at == 'P' || at == 'L' || at == 'R') continue;
    const uint16_t kind = event.kind[i];
    put_letter(s_.tab_ruler, d + 1, (kind == 3 || kind == 7) ? 'D' : 'T');
    s_.tab_ruler_set = true;
  }
  build_ruler();
}

// A first stop left of the left margin: WordPerfect's way of hanging the first
// line of each paragraph out to that stop.
void Writer::hanging_tab_set(const wpread::EventRecord& event) {
  const int16_t lm = format_.left_margin, w = format_.page_width, rm = format_.right_margin;
  s_.paragraph_column = event.value[0];
  const int16_t pc = s_.paragraph_column;
  s_.ruler = s_.tab_ruler_set ? s_.tab_ruler : kTemplate;
  s_.ruler_is_last = false;
  put_letter(s_.ruler, 1, 'P');
  put_letter(s_.ruler, 1 + (lm - pc), 'L');
  s_.ruler_left = pc;
  s_.right_offset = static_cast<int16_t>(w - rm - pc);
  put_last_letter(s_.ruler, s_.right_offset, s_.justify_letter);
  s_.indent = static_cast<int16_t>(lm - pc);
  s_.indent_pad = 0;
  s_.rare.indent_active = true;
  s_.tab_set_paragraph = true;
}

// A positioning code after text of the line that moves nothing still stands
// between two words: the next text or character pads one space, as for a
// centring gap. So does an indent at or before the column the text has
// reached, and a right tab, which moves nothing at all in the line.
void Writer::owe_space() {
  if (!s_.at_line_start) s_.rare.centre_gap = -1;
}

void Writer::left_indent(const wpread::EventRecord& event) {
  const int16_t lm = format_.left_margin;
  const auto d = static_cast<int16_t>(event.value[0] - lm);
  if (d <= s_.column) owe_space();
  if (d <= 0) {
    s_.indent = 0;
    return;
  }
  s_.indent = d;
  s_.indent_pad = static_cast<int8_t>(d);
  if (s_.at_line_start && !s_.hanging_once) {
    s_.ruler_left = lm;
    s_.right_offset = static_cast<int16_t>(format_.page_width - format_.right_margin - lm);
    s_.ruler = kTemplate;
    s_.ruler_is_last = false;
    put_letter(s_.ruler, 1 + d, 'L');
    put_last_letter(s_.ruler, s_.right_offset, s_.justify_letter);
  }
  s_.rare.indent_active = true;
  s_.indent_just_set = true;
}

void Writer::left_right_indent(const wpread::EventRecord& event) {
  const int16_t lm = format_.left_margin;
  const auto d = static_cast<int16_t>(event.value[0] - lm);
  if (d <= s_.column) owe_space();
  if (d <= 0) {
    s_.indent = 0;
    return;
  }
  s_.indent = d;
  s_.indent_pad = static_cast<int8_t>(d);
  if (s_.at_line_start) {
    s_.ruler = kTemplate;
    s_.ruler_is_last = false;
    put_letter(s_.ruler, 1 + d, 'L');
    put_last_letter(s_.ruler, format_.page_width - (format_.right_margin + event.value[0]),
                    s_.justify_letter);
  }
  s_.rare.indent_active = true;
}

void Writer::end_of_indent() {
  s_.indent = 0;
  build_ruler();
  s_.rare.indent_active = false;
}

void Writer::right_tab(const wpread::EventRecord& event) {
  owe_space();
  if (s_.indent_just_set) {
    put_letter(s_.ruler, 1, 'P');
    s_.ruler_is_last = false;
    s_.indent_just_set = false;
  } else if (!s_.tab_set_paragraph) {
    s_.paragraph_column = event.value[0];
    build_ruler();
  }
  s_.suppress_indent = true;
}

void Writer::single_indent_line(const wpread::EventRecord& event) {
  const int16_t lm = format_.left_margin;
  s_.ruler = kTemplate;
  s_.ruler_is_last = false;
  s_.ruler_left = lm;
  put_letter(s_.ruler, 1 + (event.value[0] - lm), 'E');
  s_.hanging_ruler = s_.ruler;
  s_.indent = 0;
  s_.rare.indent_active = false;
  s_.right_offset = static_cast<int16_t>(format_.page_width - format_.right_margin - s_.ruler_left);
  put_last_letter(s_.ruler, s_.right_offset, s_.justify_letter);
  s_.hanging_once = true;
}

void Writer::write_indented_text(const uint8_t* p, int16_t n) {
  if (s_.paragraph_start && !s_.suppress_indent) pad_spaces(s_.indent_pad);
  if (s_.rare.tab_waiting) {
    tab_action();
  } else if (s_.column < s_.indent && !s_.suppress_indent) {
    pad_spaces(static_cast<int16_t>(s_.indent - s_.column));
  } else if (s_.rare.centre_gap != 0) {
    pad_after_text(s_.rare.centre_gap, !s_.at_line_start);
  }
  s_.rare.centre_gap = 0;
  write_out(s_.fonts_on);
  put_bytes(p, static_cast<size_t>(n));
  s_.column = static_cast<int16_t>(s_.column + n);
  s_.line_open = true;
  s_.at_line_start = false;
  s_.paragraph_start = false;
  s_.rare.no_text_yet = false;
  s_.suppress_indent = false;
}

// Every column of a WordPerfect column layout is laid out from the page's left
// edge with its own width.
void Writer::column_margins(const wpread::EventRecord& event) {
  const int count = event.value[0];
  const int taken = count < 0 ? 0 : (count > kColumnTableEntries ? kColumnTableEntries : count);
  for (int j = 0; j < taken; ++j) {
    s_.column_left[j] = 0;
    s_.column_right[j] = static_cast<int16_t>(
        format_.page_width - static_cast<int16_t>(event.kind[2 * j + 1] - event.kind[2 * j]));
  }
  s_.column_count = static_cast<int16_t>(taken);
  format_.left_margin = s_.column_left[0];
  format_.right_margin = s_.column_right[0];
  s_.paragraph_column = 0;
  s_.current_column = static_cast<int16_t>(s_.current_column + 1);
}

void Writer::start_columns() {
  s_.columns_on = true;
  s_.current_column = 1;
  format_.left_margin = s_.column_left[0];
  format_.right_margin = s_.column_right[0];
  build_ruler();
}

void Writer::next_column() {
  if (!s_.columns_on) return;
  if (s_.current_column >= 0 && s_.current_column < s_.column_count) {
    format_.left_margin = s_.column_left[s_.current_column];
    format_.right_margin = s_.column_right[s_.current_column];
    s_.current_column = static_cast<int16_t>(s_.current_column + 1);
  } else {
    format_.left_margin = s_.column_left[0];
    format_.right_margin = s_.column_right[0];
    s_.current_column = 1;
  }
  build_ruler();
}

}  // namespace qlxwrite
