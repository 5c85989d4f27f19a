// Header and footer lines. The text of an .H or .F line is split by the part
// markers "..." and "+++" into a left, a centre and a right part. A small
// machine hands on the part boundaries; the text of each part is read by the
// ordinary tokenizer up to a cut, a 0 byte put in the window at the end of
// the part, whose original byte the restore step puts back.
#include <algorithm>
#include <cstdint>

#include "formats/quillex.h"
#include "qlxread/reader.h"

namespace qlxread {

void Reader::begin_capture(uint8_t kind, int16_t selection, bool first_line) {
  put_back_cut();
  record_.state = kind == 'H' ? ST_HEADER_BEGIN : ST_FOOTER_BEGIN;
  record_.values[0] = selection;
  capture_.selection = selection;
  pending_.capture_phase = kCaptureLine;
  capture_.due = true;
  capture_.kind = kind;
  capture_.first_line = first_line;
}

// The CR that ends the line holding `from` (the LF when the line has no CR,
// the end of the data when it has no LF).
size_t Reader::line_cr(size_t from) const {
  const size_t lf = find_lf(from);
  if (lf > from && buffer_[lf - 1] == qlx::kCr) return lf - 1;
  return lf;
}

// Where the parts of the header line holding `from` end: the line's CR, or
// for a line longer than the window the limit set when the line was begun.
size_t Reader::part_line_end(size_t from) const {
  if (capture_.overlong && capture_.line_limit != kNoIndex)
    return static_cast<size_t>(
        std::clamp<ptrdiff_t>(capture_.line_limit, 0, static_cast<ptrdiff_t>(window_end_)));
  return line_cr(from);
}

// The rest of a header line longer than the window, from its limit to its
// LF, is dropped a window at a time: the header keeps what one window held
// and the document goes on after the line. True once the LF (or the end of
// the data) is in the window.
bool Reader::drop_overlong_rest() {
  if (find_lf(position_) < window_end_ || (window_end_ == filled_ && end_reached_)) {
    capture_.overlong = false;
    return true;
  }
  position_ = window_end_;
  return false;
}

// A marker's index for a cut: one that the buffer's compaction moved before
// the buffer start lies outside the window, and no cut is made there.
size_t Reader::marker_index(ptrdiff_t marker) {
  return marker < 0 ? SIZE_MAX : static_cast<size_t>(marker);
}

// The position after a marker's three bytes, where the next part begins; a
// position already beyond that stays. Reckoned signed: the compaction may
// have moved the marker before the buffer start.
size_t Reader::past_marker(ptrdiff_t marker) const {
  return static_cast<size_t>(std::clamp<ptrdiff_t>(marker + 3, static_cast<ptrdiff_t>(position_),
                                                   static_cast<ptrdiff_t>(window_end_)));
}

bool Reader::marker_at(size_t index, size_t line_end) const {
  if (index + 3 > line_end) return false;
  const uint8_t b = buffer_[index];
  return (b == '.' || b == '+') && buffer_[index + 1] == b && buffer_[index + 2] == b;
}

// The first "..." from `from`, or when there is none the first "+++"; the
// marker lies wholly before the line end. kNoIndex when there is neither.
ptrdiff_t Reader::find_marker(size_t from, size_t line_end) const {
  for (const uint8_t b : {uint8_t{'.'}, uint8_t{'+'}}) {
    for (size_t i = from; i + 3 <= line_end; ++i) {
      if (buffer_[i] == b && buffer_[i + 1] == b && buffer_[i + 2] == b)
        return static_cast<ptrdiff_t>(i);
    }
  }
  return kNoIndex;
}

// Text follows a marker when a byte of 33 or above (but 255) that is not part
// of a further marker stands between it and the line end.
bool Reader::text_follows(size_t marker, size_t line_end) const {
  size_t q = marker + 3;
  while (q < line_end) {
    if (marker_at(q, line_end)) {
      q += 3;
    } else if (buffer_[q] >= 33 && buffer_[q] != qlx::kFillSpace) {
      return true;
    } else {
      ++q;
    }
  }
  return false;
}

// Stores 0 at the end of the part about to be read; false when the part is
// not to be read. A last line without CR LF needs no cut: its part runs to the
// end of the file. A cut outside the window is not made, and that part is
// left out.
bool Reader::cut_at(size_t index) {
  if (index == window_end_ && window_end_ == filled_ && end_reached_) return true;
  if (index < position_ || index >= window_end_) return false;
  capture_.cut_pending = true;
  capture_.cut_index = index;
  capture_.cut_byte = buffer_[index];
  buffer_[index] = 0;
  return true;
}

void Reader::put_back_cut() {
  if (!capture_.cut_pending) return;
  if (capture_.cut_index < filled_) buffer_[capture_.cut_index] = capture_.cut_byte;
  capture_.cut_pending = false;
}

// The 0 byte of a cut was reached: the part has been read. The marker
// positions followed every move of the window, so they need no shift here.
void Reader::restore_step() {
  put_back_cut();
  capture_.due = true;
  run_capture_phase();
}

void Reader::run_capture_phase() {
  Capture& c = capture_;
  const bool header = c.kind == 'H';
  switch (pending_.capture_phase) {
    case kCaptureLine: {
      c.first_marker = c.second_marker = kNoIndex;
      c.left_part = c.centre_part = c.right_part = false;
      if (!header && c.first_line) {
        size_t q = position_;
        while (q < window_end_ && buffer_[q] == ' ') ++q;
        if (peek(q) == qlx::kCr && peek(q + 1) == qlx::kLf)
          header_footer_.footer_return_skip = true;
      }
      if (header && current() == qlx::kCr && peek(position_ + 1) == qlx::kLf &&
          qlx::lower(peek(position_ + 4)) != 'h') {
        record_.state = ST_HF_END;
        pending_.capture_phase = kCaptureNone;
        c.due = false;
        step(2);
        return;
      }
      // A line whose LF lies beyond the window keeps, for its parts, what
      // the window holds; the rest of it is dropped at kCaptureLineEnd.
      c.overlong = find_lf(position_) >= window_end_ && window_end_ > position_ &&
                   !(window_end_ == filled_ && end_reached_);
      c.line_limit = c.overlong ? static_cast<ptrdiff_t>(window_end_ - 1) : kNoIndex;
      const size_t line_end = part_line_end(position_);
      c.first_marker = find_marker(position_, line_end);
      if (c.first_marker != kNoIndex)
        c.second_marker = find_marker(static_cast<size_t>(c.first_marker) + 4, line_end);
      c.left_part = c.first_marker == kNoIndex || static_cast<size_t>(c.first_marker) != position_;
      c.centre_part = c.second_marker != kNoIndex;
      if (c.second_marker != kNoIndex) {
        const auto second = static_cast<size_t>(c.second_marker);
        c.right_part = !(peek(second + 3) == qlx::kCr && peek(second + 4) == qlx::kLf);
      } else if (c.first_marker != kNoIndex) {
        c.right_part = text_follows(static_cast<size_t>(c.first_marker), line_end);
      }
      pending_.capture_phase = kCaptureLeft;
      return;
    }
    case kCaptureLeft:
      pending_.capture_phase = kCaptureCentreBegin;
      if (c.left_part) {
        c.due = !cut_at(c.first_marker != kNoIndex ? marker_index(c.first_marker)
                                                   : part_line_end(position_));
      }
      return;
    case kCaptureCentreBegin:
      if (c.centre_part || c.right_part) {
        pending_.capture_phase = kCaptureCentre;
        if (c.centre_part) {
          record_.state = ST_HF_CENTRE;
          record_.values[0] = record_.values2[0] = 0;
        }
      } else {
        pending_.capture_phase = kCaptureLineEnd;
      }
      return;
    case kCaptureCentre:
      pending_.capture_phase = kCaptureCentreEnd;
      if (c.centre_part) {
        // The centre part begins after the three dots of the first marker,
        // which is always there when a centre part is.
        position_ = past_marker(c.first_marker);
        c.due = !cut_at(marker_index(c.second_marker));
      }
      return;
    case kCaptureCentreEnd:
      record_.state = ST_HF_PART_END;
      record_.values[0] = 2;
      pending_.capture_phase = kCaptureRightBegin;
      return;
    case kCaptureRightBegin:
      if (c.right_part) {
        record_.state = ST_HF_RIGHT;
        record_.values[0] = record_.values2[0] = 0;
        pending_.capture_phase = kCaptureRight;
      } else {
        pending_.capture_phase = kCaptureLineEnd;
      }
      return;
    case kCaptureRight: {
      const ptrdiff_t marker = c.second_marker != kNoIndex ? c.second_marker : c.first_marker;
      if (marker != kNoIndex) position_ = past_marker(marker);
      c.due = !cut_at(part_line_end(position_));
      pending_.capture_phase = kCaptureRightEnd;
      return;
    }
    case kCaptureRightEnd:
      record_.state = ST_HF_PART_END;
      record_.values[0] = 1;
      pending_.capture_phase = kCaptureLineEnd;
      return;
    case kCaptureLineEnd:
      if (c.overlong && !drop_overlong_rest()) return;
      end_of_command_line();
      record_.state = ST_HARD_RETURN;
      step();
      pending_.capture_phase = kCaptureNextLine;
      return;
    case kCaptureNextLine: {
      // The next .H line (.F line) continues the header (footer).
      const size_t q = position_;
      const int next = qlx::upper(peek(q + 3));
      bool continues = false;
      if (peek(q) == qlx::kCtrlK && peek(q + 1) == '.' && qlx::upper(peek(q + 2)) == c.kind &&
          next >= 0) {
        continues = next == ':' || (next != 'R' && next != 'L' && next != 'N' && next != 'Q') ||
                    (next == 'R' && c.selection == 2) || (next == 'L' && c.selection == 4);
      }
      if (continues) {
        pending_.capture_phase = kCaptureLine;
        position_ = q + 3;
        if ((next == 'R' && c.selection == 2) || (next == 'L' && c.selection == 4)) step();
        step_and_skip(true);
        if (current() == ':') step();
        c.first_line = false;
      } else {
        record_.state = ST_HF_END;
        c.due = false;
        pending_.capture_phase = kCaptureNone;
        c.first_line = false;
      }
      return;
    }
    default:
      pending_.capture_phase = kCaptureNone;
      c.due = false;
      return;
  }
}

}  // namespace qlxread
