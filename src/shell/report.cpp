#include "shell/report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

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
  write_out_progress();
  console_.flush_text();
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

int64_t milliseconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

bool same_destination(int a, int b) {
  struct stat sa, sb;
  if (a < 0 || b < 0 || fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

// Standard output and the console are two streams. When they lead to the same
// place (a terminal, or both redirected into one file) they must keep the
// order in which they were written: the counts WP2QLX gathers for standard
// output go out before anything else is written to either stream. Either way
// the counts are written in large pieces, which keeps the progress line cheap
// on documents of a million lines.
bool Messages::find_whether_in_step() {
  const int out_fd = fileno(out_);
  in_step_ =
      (out_fd >= 0 && isatty(out_fd)) || same_destination(out_fd, console_.text_descriptor());
  step_known_ = true;
  return in_step_;
}

void Messages::flush() {
  write_out_progress();
  console_.flush_text();
  std::fflush(out_);
}

void Messages::end_terminal_line() {
  if (!terminal_line_open_ || !console_.interactive()) return;
  flush();
  console_.write_text("\r\n");
  console_.flush_text();
  terminal_line_open_ = false;
}

// The gathered counts go out in one piece: WP2QLX's to standard output,
// QLX2WP's to the console. Where standard output and the console lead to one
// place, what the console holds goes out before WP2QLX's counts, and the
// counts go out at once: the two streams keep the order in which they were
// written.
void Messages::write_out_progress() {
  if (progress_fill_ == 0) return;
  const std::string_view counts(progress_.data(), progress_fill_);
  progress_fill_ = 0;
  if (program_ == Program::qlx2wp) {
    console_.write_text(counts);
    if (console_.interactive()) {
      console_.flush_text();
      written_out_ms_ = milliseconds_now();
    }
    return;
  }
  const bool in_step = streams_in_step();
  if (in_step) {
    console_.leave_screen();
    console_.flush_text();
  }
  std::fwrite(counts.data(), 1, counts.size(), out_);
  if (in_step) {
    std::fflush(out_);
    written_out_ms_ = milliseconds_now();
  }
}

// Where somebody may watch the count (WP2QLX's standard output in step with
// the console, QLX2WP's console on a terminal) it also goes out after a few
// hundredths of a second, so that the line moves on as the document is read.
bool Messages::progress_shown_live() {
  return program_ == Program::wp2qlx ? streams_in_step() : console_.interactive();
}

// The count as shown: its low 16 bits as a signed number, right-aligned in six
// characters. The count goes up by one at every line, so the text of the last
// count is counted on in place; any other step is written out anew.
// Inline in its callers: it runs at every line.
[[gnu::always_inline]] inline std::string_view Messages::count_text(int32_t count) {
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
  // The counts still held (a count that wrapped round to 1 within a long
  // document) come before the new "Converting" line.
  write_out_progress();
  console_.write_text("Converting " + input_name_ + " to " + output_name_ + "\r\n");
  if (program_ == Program::wp2qlx) {
    // The count goes to standard output ahead of the label, as the counts
    // held do: after the console's text where the two lead to one place.
    std::memcpy(progress_.data(), digits.data(), digits.size());
    progress_fill_ = digits.size();
    write_out_progress();
    console_.write_text(kLabel);
    return;
  }
  char line[32];
  std::memcpy(line, digits.data(), digits.size());
  std::memcpy(line + digits.size(), kLabel.data(), kLabel.size());
  console_.write_text(std::string_view(line, digits.size() + kLabel.size()));
}

// Every further count and its carriage return: WP2QLX's for standard output,
// QLX2WP's for the console, where the line overwrites itself wherever standard
// output goes. They are gathered and written out in large pieces.
void Messages::show_progress_in_full(int32_t count) {
  terminal_line_open_ = true;
  const auto shown = static_cast<int16_t>(static_cast<uint16_t>(count));
  if (last_digit_counts_on(shown)) {
    // The common step: the last digit counts on.
    ++count_text_[5];
    shown_count_ = shown;
  } else if (count == 1) {
    show_first_progress();
    plan_common_steps(count);
    return;
  } else {
    count_text(count);
  }
  if (!room_for_count()) write_out_progress();
  std::memcpy(progress_.data() + progress_fill_, count_text_, 8);
  progress_fill_ += 7;
  // The clock is read once in a while.
  if (++counts_since_clock_ == kCountsPerClockRead) {
    counts_since_clock_ = 0;
    if (progress_shown_live() && milliseconds_now() - written_out_ms_ >= kProgressIntervalMs)
      write_out_progress();
  }
  plan_common_steps(count);
}

void Messages::plan_common_steps(int32_t count) {
  next_count_ = int64_t{count} + 1;
  // Counts below 1 shown: the next is 1, which opens the line, or 0 or
  // negative (a wrapped counter), which are written anew.
  uint32_t steps = 0;
  if (shown_count_ >= 1 && room_for_count()) {
    const auto digit = static_cast<uint32_t>('9' - count_text_[5]);
    // 32767 is the last count before the shown count turns negative.
    const auto below_wrap = static_cast<uint32_t>(32767 - shown_count_);
    const auto room = static_cast<uint32_t>((kProgressSize - 7 - progress_fill_) / 7 + 1);
    const uint32_t clock = kCountsPerClockRead - 1 - counts_since_clock_;
    steps = std::min({digit, below_wrap, room, clock});
  }
  common_steps_end_ = next_count_ + steps;
}

}  // namespace shell
