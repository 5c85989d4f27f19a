// wp2qlx: WordPerfect 5.0/5.1 documents to Quillex documents.
#include <cstdio>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "shell/batch.h"

namespace {

class Wp2QlxHooks : public shell::ProgramHooks {
 public:
  explicit Wp2QlxHooks(shell::Messages& messages) : messages_(messages) {}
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
  shell::Messages messages(shell::Program::wp2qlx, *console, stdout);
  Wp2QlxHooks hooks(messages);
  return shell::run_batch(shell::Program::wp2qlx, args, hooks, messages);
}
