// Line ends: whether a CR LF (or Ctrl-T CR LF) ends a paragraph or only a
// line of it, and the preparation of the next line (tab-stop markers, the
// hanging indent, the re-measured margin).
#include <algorithm>
#include <bit>
#include <cstring>

#include "qlxread/byte_scan.h"
#include "formats/quillex.h"
#include "qlxread/reader.h"

namespace qlxread {

// The next line begins after the CR LF at the position, or after Ctrl-T CR LF.
size_t Reader::next_line_start() const {
  size_t p = position_;
  if (peek(p) == qlx::kParagraphEnd) ++p;
  return p + 2;
}

// A line whose first byte other than a space is at p is blank: its CR, or
// the end of the data, stands there.
bool Reader::blank_at(size_t p) const {
  return peek(p) == qlx::kCr || peek(p) < 0;
}

size_t Reader::count_spaces(size_t from) const {
  size_t q = from;
  while (q < window_end_ && buffer_[q] == ' ') ++q;
  return q - from;
}

// Ctrl-K, ".", "E", "K" (either case) anywhere in the line before its LF (at
// lf, an index).
bool Reader::next_line_has_ek(size_t line_start, size_t lf, size_t& ctrl_k) const {
  for (size_t q = line_start; q + 3 < lf; ++q) {
    const void* hit = std::memchr(buffer_.data() + q, qlx::kCtrlK, lf - q);
    if (hit == nullptr) return false;
    q = static_cast<const uint8_t*>(hit) - buffer_.data();
    if (q + 3 < lf && buffer_[q + 1] == '.' && qlx::lower(buffer_[q + 2]) == 'e' &&
        qlx::lower(buffer_[q + 3]) == 'k') {
      ctrl_k = q;
      return true;
    }
  }
  return false;
}

// The line end as a soft or a hard return, and the line state after it.
inline void Reader::finish_line_end(bool soft) {
  const int16_t kind = soft ? ST_SOFT_RETURN : ST_HARD_RETURN;
  record_.state = kind;
  previous_line_end_ = kind;
  previous_end_was_hard_ = !soft;
  at_line_start_ = true;
  column_ = 0;
  ++line_counter_;
  messages_.show_progress(line_counter_);
  paragraph_end_seen_ = false;
  index_entry_line_ = false;
}

// Entered with the position on the CR of CR LF or on a Ctrl-T. Returns true
// when it left forced hard set for the hard return of a .EK line.
//
// The next line is found and scanned first: whether it holds a tab-stop
// marker or a Ctrl-K decides whether it is prepared and whether a .EK is
// looked for in it.
bool Reader::end_of_line() {
  // After a pending line height the line end is taken again; the next line
  // has been prepared already and is not prepared twice.
  const bool again = pending_.line_end_again;
  pending_.line_end_again = false;
  const size_t next_start = next_line_start();
  const scan::LineScan next_line = scan_line_at(next_start);
  // Only when the next line was rewritten is it found and scanned again for
  // the .EK test.
  bool rewritten = false;
  if (!again) {
    tab_marker_line_ = false;
    // Only a letter the tokenizer turned on can be on; one found off is
    // dropped from the set until it is turned on again.
    for (uint32_t turned_on = letters_turned_on_; turned_on != 0; turned_on &= turned_on - 1) {
      const auto letter = static_cast<size_t>(std::countr_zero(turned_on));
      fonts::LetterData& data = letters_.letters[letter];
      const uint8_t font_byte = qlx::kFontByte[letter];
      if (!data.on) {
        letters_turned_on_ &= ~(1u << letter);
      } else if (font_byte != 0 && toggle_follows(position_ + 1, font_byte)) {
        data.swallow = true;  // the font goes on over the line end
      }
    }
    if (line_has_markers(next_start, next_line)) {
      prepare_marker_line(next_start);
      tab_marker_line_ = true;
      rewritten = true;
    }
    if (hanging_margin()) {
      hanging_indent_step(next_line_start());
      rewritten = true;
    }
    if (line_height_pending_) {
      record_.state = ST_LINE_SPACING;
      record_.values[0] = line_height_;
      line_height_pending_ = false;
      pending_.line_end_again = true;
      return false;
    }
  }

  // A rewrite of the next line may have moved the position (the shorter side
  // of an edit is moved): only then is the next line found again.
  const size_t ek_start = rewritten ? next_line_start() : next_start;
  const scan::LineScan ek_line = rewritten ? scan_line_at(ek_start) : next_line;
  // Most lines hold no Ctrl-K at all: the scan has told already.
  size_t ctrl_k = 0;
  if (ek_line.ctrl_k && next_line_has_ek(ek_start, ek_line.lf, ctrl_k)) {
    record_.state = ST_DOT_EK;
    int16_t number = 0;
    for (size_t q = ctrl_k + 5; q < window_end_ && buffer_[q] >= '0' && buffer_[q] <= '9'; ++q)
      number = static_cast<int16_t>(number * 10 + (buffer_[q] - '0'));
    record_.values[0] = number;
    end_of_command_line();
    pending_.forced_hard = true;
    return true;
  }

  const size_t next = ek_start;
  const bool command_next = peek(next) == qlx::kCtrlK;
  const bool line_had_text = previous_line_end_ == ST_SOFT_RETURN;
  // A Ctrl-T line end is a paragraph end whether or not forced hard is still
  // set (it is not when the line end is taken again after a line height).
  const bool forced = pending_.forced_hard || paragraph_end_seen_;
  step(2);

  // The next line's indentation, and whether it is blank, decide only where
  // nothing else has made the line end hard already.
  bool soft = false;
  switch (layout_.margin_kind) {
    case kMarginPlain:
      if (line_had_text && !forced && ruler_flags_.wrap_alone()) {
        const size_t n = count_spaces(next);
        soft = (static_cast<int>(n) == layout_.left_column || command_next) && !blank_at(next + n);
      }
      break;
    case kMarginHangingE:
    case kMarginHangingG:
      soft = !(hanging_forced_hard_ || paragraph_end_seen_ ||
               (previous_line_end_ == ST_HARD_RETURN && command_next));
      hanging_forced_hard_ = false;
      break;
    case kMarginFollowH:
    case kMarginFollowI: {
      const size_t n = count_spaces(next);
      if (static_cast<int>(n) != layout_.left_column) {
        // The margin follows the indentation of the text.
        layout_.left_column = static_cast<int16_t>(n);
        pending_.ruler_restate = true;
      } else {
        soft = !blank_at(next + n) && line_had_text && !forced;
        pending_.ruler_restate = false;
      }
      break;
    }
    default:
      break;
  }
  soft = soft && ruler_flags_.wrap_alone();
  finish_line_end(soft);
  return false;
}

// After a ruler, a dot command or a page break: prepare the next line and
// leave the position on the LF that ends the current one (or at the end of
// the data when there is none). A line whose LF lies beyond the window is
// left at the window's end: next_state steps over the rest of it first and
// prepares the next line then, so that nothing of the command line is read as
// text. Inside a header or footer line the capture ends the line itself.
void Reader::end_of_command_line() {
  const size_t lf = find_lf(position_);
  if (lf >= window_end_ && pending_.capture_phase == kCaptureNone &&
      !(window_end_ == filled_ && end_reached_)) {
    pending_.skip_line = true;
    position_ = window_end_;
    at_line_start_ = true;
    return;
  }
  const size_t next = lf < window_end_ ? lf + 1 : window_end_;
  // A rewrite of the next line may move the position and the bytes: only
  // after one is the LF found again.
  bool rewritten = false;
  if (line_has_markers(next)) {
    prepare_marker_line(next);
    tab_marker_line_ = true;
    rewritten = true;
  }
  if (hanging_margin()) {
    hanging_indent_step(std::min(find_lf(position_) + 1, window_end_));
    hanging_forced_hard_ = false;
    rewritten = true;
  }
  if (remeasure_pending_) {
    const size_t n = count_spaces(std::min((rewritten ? find_lf(position_) : lf) + 1, window_end_));
    if (layout_.margin_kind == kMarginFollowH || layout_.margin_kind == kMarginFollowI)
      layout_.left_column = static_cast<int16_t>(n);
    remeasure_pending_ = false;
  }
  position_ = rewritten ? find_lf(position_) : lf;
  at_line_start_ = true;
}

// The hanging-indent layouts (E and G rulers): the gap after the hanging part
// of the next line becomes a single tab (or a single space on a following
// line of the paragraph).
void Reader::hanging_indent_step(size_t line_start) {
  // No next line at all (the end of the file) counts as an empty one.
  if ((peek(line_start) == qlx::kCr && peek(line_start + 1) == qlx::kLf) ||
      line_start >= window_end_) {
    hanging_forced_hard_ = true;
    return;
  }
  size_t i = line_start;
  int seen = 0;
  bool above = false, form_feed = false;
  while (seen < layout_.left_column) {
    const int b = peek(i);
    if (b < 0 || b == qlx::kLf || b == qlx::kCr || peek(i + 1) == qlx::kLf) break;
    if (b == qlx::kCtrlK) return;
    if (b == qlx::kFormFeed) form_feed = true;
    if (b > 32 && !form_feed) above = true;
    if (b >= 32) ++seen;
    ++i;
  }
  // Back to the nearest space, within the next line: the bytes before it are
  // the current line's line end, already read.
  size_t j = i;
  if (peek(j) != ' ') {
    while (j > line_start && buffer_[j - 1] != ' ') --j;
    if (j == line_start) return;
    --j;
  }
  size_t a = j;
  while (a > line_start && buffer_[a - 1] == ' ') --a;
  size_t e = j + 1;
  while (e < window_end_ && buffer_[e] == ' ') ++e;
  uint8_t single = ' ';
  if (above) {
    single = qlx::kTab;
    hanging_forced_hard_ = true;
  } else if (previous_line_end_ == ST_HARD_RETURN || paragraph_end_seen_) {
    single = qlx::kTab;
  }
  replace_range(a, e - a, &single, 1);
}

}  // namespace qlxread
