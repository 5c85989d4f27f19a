// Tab-stop marker lines: Ctrl-N bytes in a text line set the tab stops for it
// and the lines after it. The stops are measured from the line as written;
// then the line is rewritten so that each marker becomes what the writer
// turns into a tab code.
#include <cstring>

#include "qlxread/byte_scan.h"
#include "formats/quillex.h"
#include "qlxread/reader.h"

namespace qlxread {

void Reader::prepare_marker_line(size_t line_start) {
  const size_t lf = find_lf(line_start);
  release_cut(line_start, lf);
  marker_positions(line_start, lf);
  rewrite_marker_line(line_start, lf);
}

// Each marker stands at a column: the first byte of the line is column 0, and
// only bytes of 32 and above and the markers themselves count after it. The
// right margin adds a last stop. The table holds 40 stops; markers beyond the
// 39th are not measured.
void Reader::marker_positions(size_t line_start, size_t line_end) {
  const std::array<int16_t, kTabStopCount> previous = tab_stops_;
  tab_stops_.fill(0);
  const int32_t pitch = layout_.pitch != 0 ? layout_.pitch : 10;
  auto position_of = [&](int32_t column) {
    return static_cast<int16_t>(column * 1200 / pitch + layout_.left_offset);
  };
  int entries = 0;
  int32_t column = 0;
  for (size_t i = line_start; i < line_end; ++i) {
    if (buffer_[i] == qlx::kTabStopMarker && entries < kTabStopCount - 1)
      tab_stops_[static_cast<size_t>(entries++)] = position_of(column);
    const int following = peek(i + 1);
    if (following >= 32 || following == qlx::kTabStopMarker) ++column;
  }
  if (entries > 0) tab_stops_[static_cast<size_t>(entries++)] = position_of(layout_.right_column);
  stop_count_ = static_cast<uint16_t>(entries);
  if (!first_line_ && tab_stops_ != previous) pending_.tab_stops_changed = true;
}

// A marker followed by a space or the line end closes the word before it: the
// spaces in front of that word become one tab and the marker goes. A marker
// followed by text stays, right after the text before it.
void Reader::rewrite_marker_line(size_t line_start, size_t line_end) {
  uint8_t* out = scratch_.data();
  size_t n = 0;
  for (size_t i = line_start; i < line_end; ++i) {
    const uint8_t b = buffer_[i];
    if (b != qlx::kTabStopMarker) {
      out[n++] = b;
      continue;
    }
    const int after = peek(i + 1);
    if (after == ' ' || after == qlx::kCr || peek(i + 2) == qlx::kLf) {
      size_t word = n;
      while (word > 0 && out[word - 1] != ' ' && out[word - 1] != qlx::kTabStopMarker) --word;
      if (word > 0 && out[word - 1] == qlx::kTabStopMarker) {
        out[word - 1] = qlx::kTab;
      } else {
        size_t spaces = word;
        while (spaces > 0 && out[spaces - 1] == ' ') --spaces;
        std::memmove(out + spaces + 1, out + word, n - word);
        out[spaces] = qlx::kTab;
        n = spaces + 1 + (n - word);
      }
    } else {
      while (n > 0 && out[n - 1] == ' ') --n;
      out[n++] = qlx::kTabStopMarker;
    }
  }
  replace_range(line_start, line_end - line_start, out, n);
}

// The stops go into the record only now, so that a dot command whose line
// prepared the marker line keeps its own values and text. The alignment of
// the ruler in force (values2[2]) stays for the states that follow.
void Reader::hand_on_tab_stops() {
  record_.state = ST_TAB_STOPS;
  const int16_t alignment = record_.values2[2];
  std::memset(record_.values, 0, sizeof record_.values);
  std::memset(record_.values2, 0, sizeof record_.values2);
  record_.values2[2] = alignment;
  std::memcpy(record_.values, tab_stops_.data(), sizeof record_.values);
  record_.length = stop_count_;
}

}  // namespace qlxread
