// Headers and footers collected into .H/.F lines, page numbers, footnotes and
// endnotes framed by .DB/.DE and .DQ, and the index, contents and list marks.
#include "formats/quillex.h"
#include "qlxwrite/writer.h"

namespace qlxwrite {

namespace {

// The command letters of the lines of each header mode; the second is 0 for
// the every-page forms.
struct ModeLetters {
  // A zero letter needs no test where the lines are written: pend_byte drops zero bytes, so {'H',
  // 0} comes out as ".H:" and {'H', 'R'} as ".HR:".
  uint8_t first, second;
};

ModeLetters letters_of(HeaderMode mode) {
  switch (mode) {
    case HeaderMode::H:
      return {'H', 0};
    case HeaderMode::HR:
      return {'H', 'R'};
    case HeaderMode::HL:
      return {'H', 'L'};
    case HeaderMode::F:
      return {'F', 0};
    case HeaderMode::FR:
      return {'F', 'R'};
    case HeaderMode::FL:
      return {'F', 'L'};
    case HeaderMode::none:
      break;
  }
  return {0, 0};
}

bool is_header(HeaderMode mode) {
  return mode == HeaderMode::H || mode == HeaderMode::HR || mode == HeaderMode::HL;
}

// WordPerfect occurrence bytes: 1 every page, 2 odd (right-hand) pages, 4 even.
HeaderMode mode_of(int16_t subfunction, uint16_t occurrence) {
  // Both subfunctions of a pair lead to the same modes, so 0 and 1 cannot be told apart in the
  // output, nor can 2 and 3.
  const bool header = subfunction == 0 || subfunction == 1;
  const bool footer = subfunction == 2 || subfunction == 3;
  if (!header && !footer) return HeaderMode::none;
  switch (occurrence) {
    case 1:
      return header ? HeaderMode::H : HeaderMode::F;
    case 2:
      return header ? HeaderMode::HR : HeaderMode::FR;
    case 4:
      return header ? HeaderMode::HL : HeaderMode::FL;
    default:
      // Any other occurrence, 0 included, gives no mode; header_footer_begin then returns before
      // it opens a line.
      return HeaderMode::none;
  }
}

}  // namespace

// Works from the mode it is given, not from header_mode, so page_number_position can use it
// outside a header. Clearing header_line_due keeps header_append from writing the prefix twice on
// one line.
void Writer::open_header_line(HeaderMode mode) {
  const ModeLetters m = letters_of(mode);
  if (s_.column != 0) {
    pend_byte(qlx::kCr);
    pend_byte(qlx::kLf);
  }
  pend_dot(m.first);
  pend_byte(m.second);
  pend_byte(':');
  emit_active_fonts();
  s_.header_line_due = false;
}

// Takes the letters from header_mode, which therefore has to be set before the call. The line is
// complete, with its CR LF, and switches no fonts on.
void Writer::pend_empty_header_line() {
  const ModeLetters m = letters_of(s_.rare.header_mode);
  pend_dot(m.first);
  pend_byte(m.second);
  pend_byte(':');
  pend_byte(qlx::kCr);
  pend_byte(qlx::kLf);
}

// The prefix is written late, when something arrives for the line. After text and two line ends,
// line_end_steps has closed the text line, set header_line_due and then written one empty prefixed
// line; the next text opens its own line here.
void Writer::header_append(const uint8_t* p, size_t n) {
  if (s_.header_line_due) open_header_line(s_.rare.header_mode);
  pend_bytes(p, n);
  s_.header_empty = false;
}

void Writer::header_append_byte(uint8_t b) {
  header_append(&b, 1);
}

void Writer::header_footer_begin(const wpread::EventRecord& event) {
  // The ruler and margins come before header_mode is set: from then on end_pending_line also
  // closes the header's fonts on every line it ends.
  emit_ruler();
  if (s_.rare.margins_due) write_margins();
  const HeaderMode mode = mode_of(event.value[0], event.kind[0]);
  if (mode == HeaderMode::none) return;  // the contents go to the body
  s_.rare.header_mode = mode;
  // A footer's first line is empty: the text starts on the line after it.
  if (!is_header(mode)) pend_empty_header_line();
  open_header_line(mode);
}

void Writer::header_footer_end() {
  const HeaderMode mode = s_.rare.header_mode;
  // With header_empty set, line_end_steps has already written the CR LF of the last text line, and
  // a second one would add a blank line.
  if (!s_.header_empty) {
    close_header_line_fonts();
    pend_byte(qlx::kCr);
    pend_byte(qlx::kLf);
    // open_header_line below tests the column and would put another CR LF in front of the closing
    // line if it were not 0.
    s_.column = 0;
  }
  if (is_header(mode)) {
    // A closing empty line keeps the header apart from the body text.
    open_header_line(mode);
    pend_byte(qlx::kCr);
    pend_byte(qlx::kLf);
  }
  // Letters left in these sets would be switched on again by reopen_line_fonts in front of body
  // text.
  s_.font_change_on.clear();
  s_.attribute_on.clear();
  s_.size_annotation_due = false;
  s_.annotation_font = 0;
  // The mode is dropped only after the last header line is pended; from here routed_aside no
  // longer sends font bytes to the header.
  s_.rare.header_mode = HeaderMode::none;
  s_.header_line_due = false;
  s_.header_empty = false;
  flush_pending();
}

void Writer::header_footer_off(const wpread::EventRecord& event) {
  const int16_t v = event.value[0];
  if (v == 0 || v == 1) write_dot_line('H', 'Q', false, 0);
  if (v == 2 || v == 3) write_dot_line('F', 'Q', false, 0);
}

void Writer::suppress_page_format(const wpread::EventRecord& event) {
  if (event.value[1] != 0) write_dot_line('H', 'N', false, 0);
  if (event.value[2] != 0) write_dot_line('F', 'N', false, 0);
}

// WordPerfect's page number positions as header or footer lines; "..." and
// "+++" split a Quillex header line into left, centred and right parts.
void Writer::page_number_position(const wpread::EventRecord& event) {
  struct Line {
    HeaderMode mode;
    const char* text;
  };
  // Positions 4 and 8 need two lines, one for right-hand and one for left-hand pages: 4 gives
  // ".HR:$$$" and ".HL:$$$". For the others the second entry keeps its null text and is skipped
  // below.
  Line lines[2] = {{HeaderMode::none, nullptr}, {HeaderMode::none, nullptr}};
  switch (event.kind[0]) {
    case 1:
      lines[0] = {HeaderMode::H, "$$$"};
      break;
    case 2:
      lines[0] = {HeaderMode::H, "+++$$$+++"};
      break;
    case 3:
      lines[0] = {HeaderMode::H, "...$$$"};
      break;
    case 4:
      lines[0] = {HeaderMode::HR, "$$$"};
      lines[1] = {HeaderMode::HL, "$$$"};
      break;
    case 5:
      lines[0] = {HeaderMode::F, "$$$"};
      break;
    case 6:
      lines[0] = {HeaderMode::F, "+++$$$+++"};
      break;
    case 7:
      lines[0] = {HeaderMode::F, "+++$$$"};
      break;
    case 8:
      lines[0] = {HeaderMode::FR, "$$$"};
      lines[1] = {HeaderMode::FL, "$$$"};
      break;
    default:
      return;
  }
  for (const Line& line : lines) {
    if (line.text == nullptr) continue;
    open_header_line(line.mode);
    pend_string(line.text);
    end_pending_line();
  }
}

void Writer::page_number() {
  if (s_.rare.header_mode != HeaderMode::none) {
    header_append(reinterpret_cast<const uint8_t*>("$$$"), 3);
  } else {
    s_.header_empty = false;
  }
}

void Writer::page_number_set(const wpread::EventRecord& event) {
  const int16_t v = event.value[0];
  // A value of 5 is written as ".N:5" while the page is still at its start, and as ".N:6" once it
  // is under way.
  write_dot_line1('N', true, s_.page_start ? v : static_cast<int16_t>(v + 1));
}

void Writer::footnote_begin(const wpread::EventRecord& event) {
  // The separator has to stand ahead of the .DB line, and separator_written limits this to the
  // first note that asks for it.
  if (event.kind[0] != 0 && !s_.separator_written) {
    end_line(event);
    separator_line(event, true);
  }
  pend_dot('D');
  pend_byte('B');
  pend_byte(qlx::kCr);
  pend_byte(qlx::kLf);
  flush_pending_on_new_line();
  // note_end goes back to this font, whatever the note's own text does to last_font.
  s_.saved_font = s_.last_font;
  s_.in_note = true;
  s_.footnote_seen = true;
}

void Writer::endnote_begin(const wpread::EventRecord& event) {
  end_line(event);
  pend_dot('D');
  pend_byte('E');
  pend_byte(qlx::kCr);
  pend_byte(qlx::kLf);
  flush_pending();
  s_.in_note = true;
}

void Writer::note_end(const wpread::EventRecord& event) {
  end_line(event);
  pend_dot('D');
  pend_byte('Q');
  pend_byte(qlx::kCr);
  pend_byte(qlx::kLf);
  // The body goes on in the font it had before the note.
  const int16_t saved = s_.saved_font;
  // last_font holds either a font letter or a number below 'A'. A letter such as 'b' is written
  // here as ".R:b"; a number goes to write_font_line as its second argument.
  if (saved >= 'A') {
    pend_dot('R');
    pend_byte(':');
    pend_byte(static_cast<uint8_t>(saved));
    s_.last_font = saved;
    end_pending_line();
  } else {
    write_font_line(0, saved);
  }
  flush_pending();
  // Set after the end_line call above, so that it is the next line end, not the note's own, that
  // line_end_steps swallows.
  s_.skip_line_end = true;
  s_.in_note = false;
}

void Writer::separator_line(const wpread::EventRecord& event, bool dashes) {
  // With no footnote so far and no dashes wanted, nothing is written, but the flag is still set so
  // that footnote_begin does not add dashes later. Once a footnote has been seen, an empty ".DH:"
  // line is written instead.
  if (!s_.footnote_seen && !dashes) {
    s_.separator_written = true;
    return;
  }
  if (s_.column != 0) end_line(event);
  pend_dot('D');
  pend_string("H:");
  if (dashes) pend_string("----------------------------");
  end_pending_line();
  s_.separator_written = true;
}

void Writer::note_options(const wpread::EventRecord& event) {
  if (s_.column != 0) end_line(event);
  const int16_t margin = event.value[0], separator = event.value[1], spacing = event.value[2];
  if (margin != 0) write_dot_line('D', 'M', true, margin);
  separator_line(event, separator != 0);
  if (spacing != 0) {
    // Spacing between notes in points, as lines at the Quillex line pitch.
    int lines = 0;
    // The number falls as the spacing grows: 12 points fall in the "up to 17" step and give
    // ".DS:6". Above 32 points lines stays 0 and no .DS line is written.
    if (spacing <= 6)
      lines = 12;
    else if (spacing <= 8)
      lines = 9;
    else if (spacing <= 9)
      lines = 8;
    else if (spacing <= 17)
      lines = 6;
    else if (spacing <= 22)
      lines = 4;
    else if (spacing <= 28)
      lines = 3;
    else if (spacing <= 32)
      lines = 2;
    if (lines != 0) write_dot_line('D', 'S', true, lines);
  }
}

// .DI and .DJ mark where the endnotes are printed.
void Writer::endnote_placement() {
  write_dot_line('D', 'I', false, 0);
  // write_dot_line has already ended its line, so this adds an empty line after .DI, as the call
  // below does after .DJ.
  end_pending_line();
  write_dot_line('D', 'J', false, 0);
  end_pending_line();
}

// Marked text starts a new .K: line at the start of every body line it covers.
void Writer::contents_prefix() {
  // toc_prefix_due covers a mark that begins in the middle of a line, where the line-start test
  // alone would give its text no prefix.
  if ((s_.at_line_start && s_.column == 0) || s_.toc_prefix_due) {
    pend_dot('K');
    pend_byte(':');
    s_.toc_prefix_due = false;
  }
}

void Writer::toc_mark_begin(const wpread::EventRecord& event) {
  emit_ruler();
  if (s_.rare.margins_due) write_margins();
  if (s_.rare.no_text_yet) flush_pending();
  if (event.kind[0] != 0) {
    // The first mark names the contents file Quillex generates.
    pend_dot('K');
    pend_string("F:");
    pend_string(base_name_);
    pend_string(".KON");
    pend_byte(qlx::kCr);
    pend_byte(qlx::kLf);
  }
  s_.rare.in_toc_entry = true;
  s_.toc_prefix_due = true;
}

void Writer::toc_mark_end() {
  pend_byte(qlx::kCr);
  pend_byte(qlx::kLf);
  s_.rare.in_toc_entry = false;
}

void Writer::list_mark_begin() {
  emit_ruler();
  if (s_.rare.margins_due) write_margins();
  if (s_.rare.no_text_yet) flush_pending();
  write_note("Untranslatable feature: List");
  // Gives Ctrl-K and "..", the same lead as the size annotation in line_end_steps; the list text
  // follows on that line.
  pend_dot('.');
  s_.rare.in_list_entry = true;
}

void Writer::list_mark_end() {
  pend_byte(qlx::kCr);
  pend_byte(qlx::kLf);
  s_.rare.in_list_entry = false;
}

void Writer::index_entry(const wpread::EventRecord& event) {
  // An index entry inside marked text first ends the .K: or list line, so that its own command
  // starts a line.
  if (s_.rare.in_toc_entry || s_.rare.in_list_entry) {
    pend_byte(qlx::kCr);
    pend_byte(qlx::kLf);
    s_.rare.in_toc_entry = false;
  }
  if (event.kind[0] != 0) {
    pend_dot('I');
    pend_string("F:");
    pend_string(base_name_);
    pend_string(".IND");
    pend_byte(qlx::kCr);
    pend_byte(qlx::kLf);
  }
  pend_dot('I');
  pend_byte(':');
  // While this is set, routed_aside sends font bytes to the pending lines with the entry, not to
  // the body's font buffers.
  s_.rare.in_index_entry = true;
}

void Writer::index_entry_end() {
  // Inside an open text line the entry stays pending until that line has ended, so the paragraph
  // is not broken; with no line open it goes to the file at once.
  end_pending_line();
  s_.rare.in_index_entry = false;
}

}  // namespace qlxwrite
