// The 8192-byte input window. The window is a view of kWindowSize bytes into a
// larger buffer that also holds read-ahead, so that moving the unread bytes to
// the window start is a change of base rather than a copy; what the window
// holds at each call is exactly the next (up to) 8192 bytes of the file.
#include <algorithm>
#include <cstring>

#include "wpread/reader.h"

namespace wpread {

void Reader::read_error() {
  shell::fatal(shell::Fault::reading_wordperfect);
}

void Reader::empty_window_at(uint64_t file_offset) {
  forget_indent_search();
  base_ = 0;
  pos_ = 0;
  fill_ = 0;
  data_end_ = 0;
  end_of_input_ = false;
  buffer_offset_ = file_offset;
  if (input_ != nullptr && !input_->seek(file_offset)) read_error();
}

bool Reader::fill_window_from(uint64_t file_offset, uint32_t length) {
  empty_window_at(file_offset);
  size_t got = input_->read(buffer_.data(), length);
  if (input_->error()) read_error();
  data_end_ = static_cast<uint32_t>(got);
  fill_ = data_end_;
  // The file position is now past the bytes held; later reads start afresh.
  end_of_input_ = true;
  return got == length;
}

// A code longer than the data held was skipped: the window starts at its
// end, past the data read.
void Reader::continue_past_held() {
  uint64_t target = buffer_offset_ + uint64_t{base_} + pos_;
  if (end_of_input_) {
    // Everything up to the end of the file was held: nothing is left there,
    // and the code just read went on past the file's end.
    cut_short_ = true;
    forget_indent_search();
    base_ = data_end_ = pos_ = 0;
    buffer_offset_ = target;
  } else {
    empty_window_at(target);
  }
}

void Reader::top_up_window() {
  // The whole window must lie inside the buffer: end markers are written up
  // to its last bytes even where the file ended before them.
  uint32_t held = data_end_ - base_;
  if (base_ > kBufferSize - kWindowSize) {
    forget_indent_search();
    std::memmove(buffer_.data(), buffer_.data() + base_, held);
    buffer_offset_ += base_;
    base_ = 0;
    data_end_ = held;
  }
  if (!end_of_input_ && held < kWindowSize && input_ != nullptr) {
    uint32_t want = kBufferSize - data_end_;
    size_t got = input_->read(buffer_.data() + data_end_, want);
    if (input_->error()) read_error();
    data_end_ += static_cast<uint32_t>(got);
    if (got < want || input_->at_end()) end_of_input_ = true;
    held = data_end_ - base_;
  }
  fill_ = std::min(held, kWindowSize);
}

void Reader::skip_code() {
  consume(code_size_at(0));
}

}  // namespace wpread
