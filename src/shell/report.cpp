#include "shell/report.h"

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
  std::fputc('\n', out_);
  std::fwrite(message.data(), 1, message.size(), out_);
  std::fputs(".\n", out_);
  if (!fatal) {
    std::fflush(out_);
    return;
  }
  std::fputs("\nPress any key to return to Quillex.", out_);
  std::fflush(out_);
  wait_for_key();
  throw FatalError(std::string(message));
}

// Standard output and the console may be the same terminal: what goes to
// standard output is flushed at once so the two keep their order on screen.
void Messages::show_progress(int32_t count) {
  const auto shown = static_cast<int16_t>(static_cast<uint16_t>(count));
  char number[16];
  const int n = std::snprintf(number, sizeof number, "%6d", shown);
  const std::string_view digits(number, static_cast<size_t>(n));
  if (count == 1) console_.write_text("Converting " + input_name_ + " to " + output_name_ + "\r\n");
  if (program_ == Program::wp2qlx) {
    console_.leave_screen();
    std::fwrite(digits.data(), 1, digits.size(), out_);
    if (count != 1) std::fputc('\r', out_);
    std::fflush(out_);
    if (count == 1) console_.write_text(" Lines processed\r");
    return;
  }
  // QLX2WP: the count and its carriage return go to the console, so that the
  // line overwrites itself wherever standard output goes.
  if (count == 1) {
    console_.write_text(std::string(digits) + " Lines processed\r");
  } else {
    console_.write_text(std::string(digits) + "\r");
  }
}

}  // namespace shell
