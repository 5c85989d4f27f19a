// Positioning inside a line (tabs, centred and flush-right runs, table cells)
// turned into spaces, held text and tab-stop markers, and the dot-command
// lines of the page layout.
#include "formats/quillex.h"
#include "qlxwrite/writer.h"

namespace qlxwrite {

namespace ev = wpread::ev;

// A held run longer than held_text holds is written out as it stands, without
// its alignment, and what follows goes to the line directly.
bool Writer::hold_or_write_out(size_t n) {
  if (s_.held_text.room(n)) return true;
  write_out_held();
  return false;
}

void Writer::hold_byte(uint8_t b) {
  if (b != 0) s_.held_text.append(b);
}

void Writer::tab_to_column(const wpread::EventRecord& event) {
  s_.tab_column = static_cast<int16_t>(event.value[0] - format_.left_margin);
  s_.rare.tab_waiting = true;
}

void Writer::tab_action() {
  if (format_.table_mode) return;
  emit_ruler();
  pad_after_text(static_cast<int16_t>(s_.tab_column - s_.column), !s_.at_line_start);
  // At the start of a line the tab is only spaces: a marker there would
  // define a stop at column 0.
  if (!s_.at_line_start) put_marker();
  s_.rare.tab_waiting = false;
  s_.rare.stop_run_open = false;
}

// A tab-stop marker takes a column of its line, as the Quillex reader counts
// the columns of the stops: uncounted, every marker after the first of a
// line would stand one column left of its tab stop.
void Writer::put_marker() {
  put_byte(qlx::kTabStopMarker);
  s_.column = static_cast<int16_t>(s_.column + 1);
}

void Writer::tab_stop_run(const wpread::EventRecord& event) {
  s_.stop_run_column = static_cast<int16_t>(event.value[0] - format_.left_margin + 1);
  s_.rare.stop_run_open = true;
  s_.held_after_text = !s_.at_line_start;
}

void Writer::centre_run(const wpread::EventRecord& event) {
  if (format_.table_mode) return;
  s_.centre_run_column = static_cast<int16_t>(event.value[0] - format_.left_margin);
  s_.rare.centre_run_open = true;
  s_.held_after_text = !s_.at_line_start;
}

void Writer::held_text_step(const uint8_t* p, int16_t n) {
  for (int16_t i = 0; i < n; ++i) hold_byte(p[i]);
  s_.at_line_start = false;
  s_.paragraph_start = false;
  s_.line_open = true;
  s_.column = static_cast<int16_t>(s_.column + n);
  if (s_.rare.centre_run_open && s_.centre_run_column < s_.column) write_out_held();
}

void Writer::end_of_aligned_text(const wpread::EventRecord& event) {
  if (s_.rare.header_mode != HeaderMode::none) {
    // Header text is aligned by "+++" marks; no text is held there.
    if (event.kind[1] != 0) {
      s_.header_centre_open = false;
      return;
    }
    if (s_.header_centre_open) {
      header_append(reinterpret_cast<const uint8_t*>("+++"), 3);
      s_.header_centre_open = false;
    }
    return;
  }
  if (s_.rare.stop_run_open && s_.stop_run_column >= s_.column) {
    // column already counts the held text: it ends just before the stop.
    const auto gap = static_cast<int16_t>(s_.stop_run_column - s_.column);
    pad_spaces(gap);
    if (gap > 0) s_.held_after_text = false;
    write_out_held();
    put_marker();
    return;
  }
  if (s_.centre_run_column >= s_.column && s_.centre_run_column != 0) {
    // The run's ruler goes before its line; after text of the line it would
    // stand inside the line, and is left out.
    if (!(s_.ruler == s_.last_ruler) && !s_.held_after_text) {
      pend_bytes(s_.ruler.bytes.data(), s_.ruler.length);
      pend_byte(qlx::kCr);
      pend_byte(qlx::kLf);
      flush_pending();
    }
    const auto gap = static_cast<int16_t>(s_.centre_run_column - s_.column - 1);
    pad_spaces(gap);
    if (gap > 0) s_.held_after_text = false;
    write_out_held();
    return;
  }
  write_out_held();
}

void Writer::flush_right(const wpread::EventRecord& event) {
  if (s_.rare.header_mode != HeaderMode::none) {
    header_append(reinterpret_cast<const uint8_t*>("+++"), 3);
    return;
  }
  if (format_.table_mode) return;
  s_.rare.flush_gap = owed_gap(event.value[0] - s_.ruler_left - s_.column);
}

// A gap of 0 is none; after text of the line it is -1 instead, which pads
// the one space that keeps the code from joining two words.
int16_t Writer::owed_gap(int gap) const {
  return static_cast<int16_t>(gap == 0 && !s_.at_line_start ? -1 : gap);
}

void Writer::center_on_position(const wpread::EventRecord& event) {
  if (s_.rare.header_mode != HeaderMode::none) {
    header_append(reinterpret_cast<const uint8_t*>("+++"), 3);
    s_.header_centre_open = true;
    return;
  }
  if (format_.table_mode) return;
  s_.rare.centre_gap = owed_gap(event.value[0] - s_.ruler_left - s_.column);
}

// Cell positions of a WordPerfect table: each column's width in columns plus
// one, and five columns between cells.
void Writer::table_cells(const wpread::EventRecord& event) {
  format_.table_mode = true;
  const int n = event.kind[0];
  const int taken = n > kCellPositions ? kCellPositions : n;
  int16_t width[kCellPositions] = {};
  for (int i = 0; i < taken; ++i)
    if (event.value[i] != 0) width[i] = static_cast<int16_t>(event.value[i] / 120 + 1);
  s_.cell_positions.fill(0);
  for (int j = 1; j < taken; ++j)
    s_.cell_positions[j] = static_cast<int16_t>(s_.cell_positions[j - 1] + width[j - 1] + 5);
}

void Writer::table_cell(const wpread::EventRecord& event) {
  s_.cell_number = event.value[0];
  // A cell beyond the positions a table can have is placed at the line start.
  s_.cell_column = s_.cell_number >= 0 && s_.cell_number < kCellPositions
                       ? s_.cell_positions[s_.cell_number]
                       : 0;
  s_.rare.cell_waiting = true;
}

void Writer::cell_action() {
  emit_ruler();
  pad_spaces(static_cast<int16_t>(s_.cell_column - s_.column));
  if (s_.cell_number != 0) put_byte(qlx::kTabStopMarker);
  s_.rare.cell_waiting = false;
}

void Writer::write_margins() {
  // Quillex's own default is no top or bottom margin; WordPerfect's is one
  // inch, six lines.
  write_dot_line('X', 'T', true, 6);
  write_dot_line('X', 'B', true, 6);
  s_.rare.margins_due = false;
}

void Writer::top_bottom_margins(const wpread::EventRecord& event) {
  const int16_t top = event.value[0], bottom = event.value[1];
  if (top != 0) write_dot_line('X', 'T', true, static_cast<int16_t>(top * 6) / 72);
  if (bottom != 0) write_dot_line('X', 'B', true, static_cast<int16_t>(bottom * 6) / 72);
  s_.rare.margins_due = false;
}

// A line pitch in points as lines per inch (.S:) and a multiple of it (.M:).
void Writer::spacing_lines(int16_t pitch) {
  struct Step {
    int16_t from, per_inch, multiple;
  };
  static constexpr Step kSteps[] = {{180, 2, 5}, {144, 2, 4}, {108, 2, 3}, {72, 2, 2},
                                    {54, 6, 3},  {36, 2, 1},  {24, 6, 2},  {19, 3, 1},
                                    {13, 4, 1},  {9, 6, 1},   {7, 8, 1},   {1, 12, 1}};
  int16_t per_inch = 6, multiple = 1;
  for (const Step& step : kSteps) {
    if (pitch >= step.from) {
      per_inch = step.per_inch;
      multiple = step.multiple;
      break;
    }
  }
  write_dot_line1('S', true, per_inch);
  write_dot_line1('M', true, multiple);
}

void Writer::paper_size(const wpread::EventRecord& event) {
  const auto length = static_cast<int16_t>((event.value[0] / 1200) * 6);
  if (length != 0) write_dot_line1('L', true, length);
  if (event.value[1] != 0) {
    format_.page_width = static_cast<int16_t>(event.value[1] / 120);
    build_ruler();
  }
  write_dot_line('W', event.kind[0] != 0 ? 'P' : 'L', false, 0);
}

void Writer::layout_line(const wpread::EventRecord& event) {
  const wpread::EventRecord& e = event;
  switch (e.event) {
    case ev::advance:
      if (e.kind[0] == 0 && e.kind[1] == 0)
        write_dot_line1('E', true, static_cast<int16_t>((e.value[0] / 1200) * 6));
      break;
    case ev::page_side:
      write_dot_line('P', e.value[0] != 0 ? 'R' : 'L', false, 0);
      break;
    case ev::widow_orphan_on:
      write_dot_line('P', 'B', false, 0);
      break;
    case ev::widow_orphan_off:
      write_dot_line('P', 'Q', false, 0);
      break;
    case ev::block_protect:
      write_dot_line('E', e.kind[0] != 0 ? 'B' : 'Q', false, 0);
      s_.at_line_start = true;
      s_.paragraph_start = false;
      break;
    case ev::conditional_end_of_page:
      write_dot_line('E', 'K', true, e.value[0]);
      break;
    default:
      break;
  }
}

void Writer::generate_text(const wpread::EventRecord& event) {
  const std::string_view t = text_of(event);
  pend_dot('T');
  pend_byte(':');
  for (char c : t) {
    if (c == 0) break;
    pend_byte(static_cast<uint8_t>(c));
  }
  end_pending_line();
}

void Writer::printer_command(const wpread::EventRecord& event) {
  pend_dot('T');
  pend_string("T:");
  const int n = event.text_length < 0 ? 0 : (event.text_length > 40 ? 40 : event.text_length);
  for (int i = 0; i < n; ++i) {
    if (i > 0) pend_byte(',');
    pend_number(event.value[i]);
  }
  end_pending_line();
}

}  // namespace qlxwrite
