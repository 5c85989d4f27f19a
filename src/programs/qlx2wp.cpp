// qlx2wp: Quillex documents (or plain ASCII text) to WordPerfect documents.
#include <cstdio>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "shell/batch.h"

namespace {

class Qlx2WpHooks : public shell::ProgramHooks {
 public:
  explicit Qlx2WpHooks(shell::Messages& messages) : messages_(messages) {}
  void check_input(shell::DocumentFiles&, const shell::RunSettings&) override {}
  bool stopped() const override { return false; }
  void convert(shell::DocumentFiles&, const shell::RunSettings&) override {}
  void reset() override {}

 private:
  shell::Messages& messages_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto console = console::open_program_console();
  shell::Messages messages(shell::Program::qlx2wp, *console, stdout);
  Qlx2WpHooks hooks(messages);
  return shell::run_batch(shell::Program::qlx2wp, args, hooks, messages);
}
