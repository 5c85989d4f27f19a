// wp2qlx: WordPerfect 5.0/5.1 documents to Quillex documents.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/interrupts.h"
#include "console/terminal.h"
#include "programs/wp2qlx_conversion.h"
#include "shell/batch.h"

int main(int argc, char** argv) {
  if (!console::ensure_standard_descriptors()) return 1;
  console::install_interrupt_handlers();
  std::vector<std::string> args(argv + 1, argv + argc);
  auto console = console::open_program_console();
  // Messages go to standard error; a fatal one waits for a key only where
  // it is seen on the terminal.
  shell::Messages messages(shell::Program::wp2qlx, *console, stderr, isatty(STDERR_FILENO) == 1);
  wp2qlx::Conversion conversion(messages);
  return shell::run_batch(shell::Program::wp2qlx, args, conversion, messages);
}
