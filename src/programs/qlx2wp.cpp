// qlx2wp: Quillex documents (or plain ASCII text) to WordPerfect documents.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/interrupts.h"
#include "console/terminal.h"
#include "programs/qlx2wp_conversion.h"
#include "shell/batch.h"

int main(int argc, char** argv) {
  if (!console::ensure_standard_descriptors()) return 1;
  console::install_interrupt_handlers();
  std::vector<std::string> args(argv + 1, argv + argc);
  auto console = console::open_program_console();
  // Messages go to standard error; a fatal one waits for a key only where
  // it is seen on the terminal.
  shell::Messages messages(shell::Program::qlx2wp, *console, stderr, isatty(STDERR_FILENO) == 1);
  qlx2wp::Conversion conversion(messages);
  return shell::run_batch(shell::Program::qlx2wp, args, conversion, messages);
}
