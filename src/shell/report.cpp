#include "shell/report.h"

#include <ctime>
#include <iterator>

namespace shell {

namespace {

int64_t milliseconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

struct FaultEntry {
  std::string_view text;
  bool in_input;
};

// In the order of Fault.
constexpr FaultEntry kFaults[] = {
    {"Error opening input file", true},
    {"Error opening output file", false},
    {"Cannot process wildcards", false},
    {"Too many WildCards", false},
    {"Error writing to output (QLX) file", false},
    {"Error writing to output (WordPerfect) file", false},
    {"Error reading from input (WordPerfect) file", true},
    {"Input file is not a WordPerfect file", true},
    {"Input file is not a WordPerfect document file", true},
    {"Input file is encrypted", true},
    {"Header/Footer/Footnote too long to process", true},
    // Shown after the notice of the unknown code, on a line of its own.
    {"\nCan't continue past unknown code", true},
    {"Error reading from input (Quillex) file", true},
    {"Input file is not a Quillex or ASCII file", true},
    {"Ruler line too long, please shorten ruler and rerun filter", true},
};
static_assert(std::size(kFaults) == static_cast<size_t>(Fault::ruler_too_long) + 1);

}  // namespace

std::string_view fault_text(Fault fault) {
  return kFaults[static_cast<size_t>(fault)].text;
}

bool fault_in_input(Fault fault) {
  return kFaults[static_cast<size_t>(fault)].in_input;
}

Fault write_fault(Program program) {
  return program == Program::wp2qlx ? Fault::writing_qlx : Fault::writing_wordperfect;
}

void fatal(Fault fault) {
  throw FatalError(fault);
}

Messages::Messages(Program program, console::Console& console, std::FILE* err,
                   bool err_on_terminal)
    : program_(program),
      console_(console),
      err_(err),
      err_on_terminal_(err_on_terminal),
      live_(console.interactive()) {}

void Messages::set_document_names(std::string input, std::string output) {
  input_name_ = std::move(input);
  output_name_ = std::move(output);
}

void Messages::wait_for_key() {
  console_.refresh();
  if (console_.read_key() == 0) console_.read_key();
}

void Messages::notice(std::string_view message) {
  show_message(message, false, false);
}

void Messages::report_fatal(const FatalError& error) {
  show_message(fault_text(error.fault()), !(keep_going_ && error.in_input()), true);
}

void Messages::show_message(std::string_view message, bool prompt, bool ends_document) {
  // A screen still shown would hide the message: back to line mode first.
  console_.leave_screen();
  // The count reached so far stands before a message that ends the document.
  if (ends_document) finish_progress();
  if (live_ && progress_open_) show_count();
  end_held_line();
  console_.flush_text();
  // Each text in one write: runs in parallel may share one log.
  std::string text = "\n";
  text.append(message);
  text += ".\n";
  if (prompt) text += "\nPress any key to return to Quillex.";
  // On the terminal the message ends the progress line.
  if (err_on_terminal_) terminal_line_open_ = false;
  // The prompt waits for a key only where it is seen and a key can come.
  const bool wait = prompt && err_on_terminal_ && console_.interactive();
  if (prompt && !wait) text += '\n';
  write_err(text);
  if (wait) {
    terminal_line_open_ = true;
    wait_for_key();
  }
}

void Messages::write_err(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), err_);
  std::fflush(err_);
}

void Messages::flush() {
  finish_progress();
  console_.flush_text();
  std::fflush(err_);
}

void Messages::end_terminal_line() {
  if (console_line_open_) {
    console_line_open_ = false;
    // The console's own text without a terminal goes to standard error.
    if (!live_) {
      console_.write_text("\n");
      console_.flush_text();
    } else {
      terminal_line_open_ = true;
    }
  }
  if (!terminal_line_open_ || !live_) return;
  flush();
  console_.write_text("\r\n");
  console_.flush_text();
  terminal_line_open_ = false;
}

namespace {

// The count right-aligned in six characters, wider when it has more digits,
// as "%6u" writes it.
size_t format_count(uint32_t value, char (&out)[16]) {
  char digits[12];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  size_t len = 0;
  for (size_t pad = n; pad < 6; ++pad) out[len++] = ' ';
  while (n > 0) out[len++] = digits[--n];
  return len;
}

}  // namespace

void Messages::show_count() {
  char text[16];
  size_t len = format_count(count_, text);
  text[len++] = '\r';
  console_.write_text(std::string_view(text, len));
  console_.flush_text();
  terminal_line_open_ = true;
  shown_count_ = count_;
  shown_ms_ = milliseconds_now();
}

void Messages::finish_progress() {
  if (!progress_open_) return;
  progress_open_ = false;
  next_shown_ = 0;
  if (live_) {
    if (shown_count_ != count_) show_count();
    return;
  }
  char text[16];
  const size_t len = format_count(count_, text);
  console_.flush_text();
  std::string line = line_held_ ? converting_line() : std::string();
  line_held_ = false;
  write_err(line + std::string(text, len) + " Lines processed\n");
}

void Messages::end_held_line() {
  if (!line_held_) return;
  line_held_ = false;
  console_.flush_text();
  write_err(converting_line() + "\n");
}

std::string Messages::converting_line() const {
  return "Converting " + input_name_ + " to " + output_name_;
}

// Count 1 opens the document's progress line; on a terminal a count is shown
// again once the last one has stood for a few hundredths of a second.
void Messages::show_progress_in_full(uint32_t count) {
  count_ = count;
  if (count == 1) {
    finish_progress();
    progress_open_ = true;
    if (live_) {
      terminal_line_open_ = true;
      console_.write_text(converting_line() + "\r\n     1 Lines processed\r");
      console_.flush_text();
      shown_count_ = 1;
      shown_ms_ = milliseconds_now();
      next_shown_ = 1 + kCountsPerClockRead;
    } else {
      line_held_ = true;
      next_shown_ = UINT32_MAX;
    }
    return;
  }
  if (!progress_open_) return;  // a count of a document whose line never began at 1
  if (!live_) return;
  next_shown_ = count + kCountsPerClockRead;
  if (next_shown_ < count) next_shown_ = UINT32_MAX;
  if (milliseconds_now() - shown_ms_ >= kProgressIntervalMs) show_count();
}

}  // namespace shell
