#include "shell/report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace shell {

Messages::Messages(Program program, console::Console& console, std::FILE* out)
    : program_(program), console_(console), out_(out) {}

void Messages::set_document_names(std::string input, std::string output) {
  input_name_ = std::move(input);
  output_name_ = std::move(output);
}

void Messages::wait_for_key() {
  console_.refresh();
  if (console_.read_key() == 0) console_.read_key();
}

void Messages::report(std::string_view message, bool fatal) {
  // A screen still shown would hide the message: back to line mode first.
  console_.leave_screen();
  console_.flush_text();
  write_out_progress();
  std::fputc('\n', out_);
  std::fwrite(message.data(), 1, message.size(), out_);
  std::fputs(".\n", out_);
  // On a shared terminal the message ends the progress line; the fatal
  // prompt leaves one open.
  if (streams_in_step()) terminal_line_open_ = fatal;
  if (!fatal) {
    std::fflush(out_);
    return;
  }
  std::fputs("\nPress any key to return to Quillex.", out_);
  std::fflush(out_);
  wait_for_key();
  throw FatalError(std::string(message));
}

namespace {

// The count right-aligned in six characters, as "%6d" writes it.
size_t format_count(int16_t value, char (&out)[8]) {
  char digits[8];
  size_t n = 0;
  int v = value < 0 ? -static_cast<int>(value) : value;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  if (value < 0) digits[n++] = '-';
  size_t len = 0;
  for (size_t pad = n; pad < 6; ++pad) out[len++] = ' ';
  while (n > 0) out[len++] = digits[--n];
  return len;
}

bool same_destination(int a, int b) {
  struct stat sa, sb;
  if (a < 0 || b < 0 || fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

// Standard output and the console are two streams. When they lead to the same
// place (a terminal, or both redirected into one file) every write goes out at
// once so that they keep their order; otherwise each is written in large
// pieces, which keeps the progress line cheap on documents of a million lines.
bool Messages::find_whether_in_step() {
  const int out_fd = fileno(out_);
  in_step_ =
      (out_fd >= 0 && isatty(out_fd)) || same_destination(out_fd, console_.text_descriptor());
  step_known_ = true;
  return in_step_;
}

void Messages::flush() {
  console_.flush_text();
  write_out_progress();
  std::fflush(out_);
}

void Messages::end_terminal_line() {
  if (!terminal_line_open_ || !console_.interactive()) return;
  flush();
  console_.write_text("\r\n");
  console_.flush_text();
  terminal_line_open_ = false;
}

void Messages::write_out_progress() {
  if (progress_fill_ == 0) return;
  std::fwrite(progress_.data(), 1, progress_fill_, out_);
  progress_fill_ = 0;
}

// The count as shown: its low 16 bits as a signed number, right-aligned in six
// characters. The count goes up by one at every line, so the text of the last
// count is counted on in place; any other step is written out anew.
std::string_view Messages::count_text(int32_t count) {
  const auto shown = static_cast<int16_t>(static_cast<uint16_t>(count));
  if (shown > 1 && shown == shown_count_ + 1) {
    // 2 to 32767: at most five digits, so a space always stands before them.
    size_t i = 5;
    while (count_text_[i] == '9') count_text_[i--] = '0';
    count_text_[i] = count_text_[i] == ' ' ? '1' : static_cast<char>(count_text_[i] + 1);
  } else if (shown < -1 && shown == shown_count_ + 1) {
    // -32767 to -2: the digits count down; a leading digit that becomes 0
    // gives its place to the minus sign.
    size_t i = 5;
    while (count_text_[i] == '0') count_text_[i--] = '9';
    --count_text_[i];
    if (count_text_[i] == '0' && count_text_[i - 1] == '-') {
      count_text_[i - 1] = ' ';
      count_text_[i] = '-';
    }
  } else {
    format_count(shown, count_text_);
  }
  shown_count_ = shown;
  return std::string_view(count_text_, 6);
}

// Count 1 opens the progress line: the "Converting" line and the label go to
// the console around the first count.
void Messages::show_first_progress() {
  static constexpr std::string_view kLabel = " Lines processed\r";
  const std::string_view digits = count_text(1);
  console_.write_text("Converting " + input_name_ + " to " + output_name_ + "\r\n");
  if (program_ == Program::wp2qlx) {
    const bool in_step = streams_in_step();
    if (in_step) {
      console_.leave_screen();
      console_.flush_text();
    }
    write_out_progress();
    std::fwrite(digits.data(), 1, digits.size(), out_);
    if (in_step) std::fflush(out_);
    console_.write_text(kLabel);
    return;
  }
  char line[32];
  std::memcpy(line, digits.data(), digits.size());
  std::memcpy(line + digits.size(), kLabel.data(), kLabel.size());
  console_.write_text(std::string_view(line, digits.size() + kLabel.size()));
}

void Messages::show_progress(int32_t count) {
  terminal_line_open_ = true;
  if (count == 1) {
    show_first_progress();
    return;
  }
  const std::string_view digits = count_text(count);
  char text[8];
  std::memcpy(text, digits.data(), 6);
  text[6] = '\r';
  if (program_ == Program::wp2qlx) {
    if (streams_in_step()) {
      console_.leave_screen();
      console_.flush_text();
      std::fwrite(text, 1, 7, out_);
      std::fflush(out_);
      return;
    }
    if (progress_.size() - progress_fill_ < 7) write_out_progress();
    std::memcpy(progress_.data() + progress_fill_, text, 7);
    progress_fill_ += 7;
    return;
  }
  // QLX2WP: the count and its carriage return go to the console, so that the
  // line overwrites itself wherever standard output goes.
  console_.write_text(std::string_view(text, 7));
}

}  // namespace shell
