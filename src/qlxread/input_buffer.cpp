// The input window of the Quillex reader: refilled before every state so that
// a construct can always look ahead up to 8192 bytes, and edited in place by
// the constructs that rewrite the next line.
#include <algorithm>
#include <cstring>

#include "formats/quillex.h"
#include "formats/utf8.h"
#include "qlxread/reader.h"

namespace qlxread {

Reader::Reader(shell::Messages& messages, fonts::FontTable& table, fonts::LetterTable& letters)
    : messages_(messages), table_(table), letters_(letters) {}

void Reader::attach(console::InputFile& input) {
  input_ = &input;
}

// Nothing of the file read yet: the buffer is empty and the read position
// stands at its start.
void Reader::empty_buffer() {
  position_ = window_end_ = filled_ = 0;
  consumed_ = 0;
  end_reached_ = false;
  after_cr_ = false;
}

void Reader::check_input() {
  empty_buffer();
  lf_line_ends_ = false;
  utf8_text_ = false;
  // The first window alone: it shows which line ends the file uses, and
  // leaves the room to give an LF text its CRs.
  if (input_ != nullptr) {
    filled_ = read_input(buffer_.data(), kWindowBytes);
  } else {
    end_reached_ = true;
  }
  window_end_ = filled_;
  // Only the first window is checked: a NUL further on is read as an ignored byte.
  if (std::memchr(buffer_.data(), 0, window_end_) != nullptr) shell::fatal(shell::Fault::not_quillex);
  // The first window tells UTF-8 text from code page 437 as it tells the line
  // ends: its bytes above 127 all well-formed UTF-8 (a sequence the window's
  // end cuts counts by the bytes it has), and one at least.
  utf8_text_ = formats::utf8_text(buffer_.data(), filled_, !end_reached_);
  take_line_end_kind();
}

// Quillex documents and DOS text end their lines with CR LF, and a lone LF
// ends no line. Text written on Linux ends its lines with LF alone: read by
// that rule, its lines would run into one another with no space between the
// last word of one and the first of the next. A file whose first window
// holds an LF and no CR at all is such a text, and every LF of it that does
// not follow a CR is read as CR LF. Any other file is read as it is. Then
// the buffer is filled up behind the first window.
void Reader::take_line_end_kind() {
  if (console::lf_line_ends(buffer_.data(), filled_)) {
    lf_line_ends_ = true;
    // Moved to the top of the buffer, the window's bytes are spread out from
    // its front with the CRs put in.
    const size_t raw = filled_;
    uint8_t* top = buffer_.data() + kBufferBytes - raw;
    std::memmove(top, buffer_.data(), raw);
    filled_ = 0;
    add_carriage_returns(top, raw);
  }
  if (!end_reached_) read_ahead();
  window_end_ = std::min(filled_, position_ + kWindowBytes);
}

// Appends n bytes from `raw` to the data, a CR in front of every LF that does
// not follow a CR. `raw` lies at least n bytes behind the end of the data, so
// the bytes written, at most two for each one read, never reach those still
// to be read.
void Reader::add_carriage_returns(const uint8_t* raw, size_t n) {
  uint8_t* out = buffer_.data() + filled_;
  while (n > 0) {
    const auto* lf = static_cast<const uint8_t*>(std::memchr(raw, qlx::kLf, n));
    const size_t run = lf == nullptr ? n : static_cast<size_t>(lf - raw);
    if (run > 0) {
      std::memmove(out, raw, run);
      out += run;
      after_cr_ = raw[run - 1] == qlx::kCr;
    }
    if (lf == nullptr) break;
    if (!after_cr_) *out++ = qlx::kCr;
    *out++ = qlx::kLf;
    after_cr_ = false;
    raw += run + 1;
    n -= run + 1;
  }
  filled_ = static_cast<size_t>(out - buffer_.data());
}

void Reader::restart() {
  if (input_ != nullptr && !input_->seek(0)) shell::fatal(shell::Fault::reading_quillex);
  // The file is read again with the line ends found the first time.
  empty_buffer();
  refill_input();
}

// Fewer than a window's worth of bytes are left behind the position and the
// file has more: they are moved to the front of the buffer (the bytes before
// them counted as consumed) and the rest of the buffer is read.
void Reader::read_ahead() {
  const size_t keep = filled_ - position_;
  if (capture_.cut_pending && capture_.cut_index < position_) capture_.cut_pending = false;
  if (position_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + position_, keep);
    consumed_ += static_cast<uint32_t>(position_);
    const auto moved = static_cast<ptrdiff_t>(position_);
    for (ptrdiff_t* index : {&capture_.first_marker, &capture_.second_marker, &capture_.line_limit})
      if (*index != kNoIndex) *index -= moved;
    if (capture_.cut_pending) capture_.cut_index -= position_;
    position_ = 0;
    filled_ = keep;
  }
  if (input_ == nullptr) {
    end_reached_ = true;
    return;
  }
  const size_t room = kBufferBytes - filled_;
  if (lf_line_ends_) {
    // Every byte read may become two: the bytes are read into the upper half
    // of the room and spread out from its front.
    const size_t n = room / 2;
    uint8_t* raw = buffer_.data() + kBufferBytes - n;
    add_carriage_returns(raw, read_input(raw, n));
    return;
  }
  filled_ += read_input(buffer_.data() + filled_, room);
}

size_t Reader::read_input(uint8_t* to, size_t n) {
  const size_t got = input_->read(to, n);
  if (input_->error()) shell::fatal(shell::Fault::reading_quillex);
  if (got < n) end_reached_ = true;
  return got;
}

size_t Reader::find_lf(size_t from) const {
  if (from >= window_end_) return window_end_;
  const void* lf = std::memchr(buffer_.data() + from, qlx::kLf, window_end_ - from);
  return lf == nullptr ? window_end_ : static_cast<const uint8_t*>(lf) - buffer_.data();
}

void Reader::shift_indexes(size_t from, size_t to, ptrdiff_t delta) {
  auto in_range = [&](ptrdiff_t index) {
    return index >= static_cast<ptrdiff_t>(from) && index < static_cast<ptrdiff_t>(to);
  };
  if (in_range(capture_.first_marker)) capture_.first_marker += delta;
  if (in_range(capture_.second_marker)) capture_.second_marker += delta;
  if (in_range(capture_.line_limit)) capture_.line_limit += delta;
  if (capture_.cut_pending && in_range(static_cast<ptrdiff_t>(capture_.cut_index)))
    capture_.cut_index = static_cast<size_t>(static_cast<ptrdiff_t>(capture_.cut_index) + delta);
  if (record_.text != nullptr) {
    const ptrdiff_t text = record_.text - buffer_.data();
    if (in_range(text)) record_.text += delta;
  }
}

// A cut inside bytes about to be rewritten (a stray Ctrl-T in a header part
// makes the rest of that line the "next line"): the byte goes back and the
// part ends here.
void Reader::release_cut(size_t from, size_t to) {
  if (capture_.cut_pending && capture_.cut_index >= from && capture_.cut_index < to) {
    put_back_cut();
    capture_.due = true;
  }
}

// Replaces old_length bytes at `at` by new_length (never more) bytes. The
// unread data shrinks by the difference, as if the rest of the window had
// moved up. Whichever side of the edit is shorter is the one moved: usually
// that is the few bytes between the position and the next line.
void Reader::replace_range(size_t at, size_t old_length, const uint8_t* bytes, size_t new_length) {
  release_cut(at, at + old_length);
  const size_t removed = old_length - new_length;
  const size_t front = at - position_;
  const size_t tail = filled_ - (at + old_length);
  if (front <= tail) {
    std::memmove(buffer_.data() + position_ + removed, buffer_.data() + position_, front);
    std::memcpy(buffer_.data() + at + removed, bytes, new_length);
    shift_indexes(position_, at, static_cast<ptrdiff_t>(removed));
    position_ += removed;
  } else {
    std::memcpy(buffer_.data() + at, bytes, new_length);
    std::memmove(buffer_.data() + at + new_length, buffer_.data() + at + old_length, tail);
    shift_indexes(at + old_length, filled_, -static_cast<ptrdiff_t>(removed));
    filled_ -= removed;
    window_end_ -= removed;
  }
}

void Reader::reset() {
  empty_buffer();
  lf_line_ends_ = false;
  utf8_text_ = false;
  record_ = StateRecord{};

  const LayoutSettings kept = layout_;
  layout_ = LayoutSettings{};
  layout_.extra_top_margin = kept.extra_top_margin;
  layout_.right_offset = kept.right_offset;
  layout_.header_left = kept.header_left;
  layout_.header_right = kept.header_right;
  layout_.footer_left = kept.footer_left;
  layout_.footer_right = kept.footer_right;
  layout_.page_width = kept.page_width;
  layout_.page_length = kept.page_length;

  tab_stops_.fill(0);
  stop_count_ = 0;
  notes_ = NoteSettings{};
  header_footer_ = HeaderFooterSettings{};

  at_line_start_ = true;
  previous_line_end_ = ST_HARD_RETURN;
  previous_end_was_hard_ = true;
  pending_.line_end_again = false;
  pending_.forced_hard = false;
  paragraph_end_seen_ = false;
  hanging_forced_hard_ = false;
  pending_.ruler_restate = false;
  pending_.tab_stops_changed = false;
  tab_marker_line_ = false;
  skip_leading_spaces_ = false;
  remeasure_pending_ = false;
  column_ = 0;
  first_line_ = false;
  line_counter_ = 0;
  index_entry_line_ = false;
  pending_.skip_line = false;

  ruler_flags_.wrap = true;
  ruler_flags_.s_flag = false;
  ruler_flags_.v_flag = false;
  ruler_column_ = 0;
  line_height_pending_ = false;
  line_height_ = 0;
  capture_ = Capture{};
  pending_.capture_phase = kCaptureNone;
}

}  // namespace qlxread
