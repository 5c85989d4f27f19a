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

void Messages::show_progress(int32_t count) {
  auto shown = static_cast<int16_t>(static_cast<uint16_t>(count));
  if (shown == 1) {
    console_.write_text("Converting " + input_name_ + " to " + output_name_ + "\r\n");
  }
  char number[16];
  int n = std::snprintf(number, sizeof number, "%6d", shown);
  if (program_ == Program::wp2qlx) {
    std::fwrite(number, 1, static_cast<size_t>(n), out_);
  } else {
    console_.write_text(std::string_view(number, static_cast<size_t>(n)));
  }
  if (shown == 1) {
    console_.write_text(" Lines processed\r");
  } else if (program_ == Program::wp2qlx) {
    std::fputc('\r', out_);
  } else {
    console_.write_text("\r");
  }
}

}  // namespace shell
