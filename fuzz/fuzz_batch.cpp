// Command-line placement and wildcard pairing of both programs: run_batch over
// a scratch directory holding a few documents, with program hooks that only
// look at the files the driver opened.
//
// Input: the first byte picks the program (low bit: 0 wp2qlx, 1 qlx2wp); the
// rest are the arguments, separated by NUL bytes (an argument can hold no NUL).
// Arguments that could name a file outside the scratch directory (an absolute
// path, "..") are refused, since the driver creates and truncates output files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/memory_console.h"
#include "fuzz_support.h"
#include "shell/batch.h"
#include "shell/command_line.h"
#include "shell/report.h"

namespace {

// Bytes every document of the scratch directory starts with; check_input
// finds them in every input the driver opens (an input it finds empty was
// truncated by the creation of its own output).
constexpr std::string_view kFatalMark = "FATAL";
constexpr std::string_view kStopMark = "STOP";
constexpr std::string_view kConverted = "converted\r\n";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_batch: %s\n", what);
  std::abort();
}

bool safe_argument(std::string_view arg, bool input_name) {
  if (arg.find("..") != std::string_view::npos) return false;
  if (!arg.empty() && arg[0] == '/') {
    // The input name is opened as it stands, so no absolute path there. Any
    // other argument that starts with "/" must be options only, in the form
    // the driver itself recognises (cut to an empty name where it stands as
    // a file name); anything else is an absolute path.
    if (input_name || !shell::is_option_argument(arg)) return false;
  }
  return true;
}

// Lays out the scratch directory the batch runs in: plain documents, several
// full stops, upper-case names, a name without a dot, a subdirectory, a
// document that makes the input check fatal, one that sets the stop flag, and
// links that make another spelling of the same file.
void populate(const std::string& dir) {
  fuzz::clear_dir(dir);
  const char* plain[] = {"a.wp",     "b.wp",     "C.WP",    "a.b.wp", "memo",
                         "memo.txt", "memo.qlx", "doc.qlx", "x.def"};
  for (const char* name : plain) fuzz::write_file(dir + "/" + name, "plain document\r\n");
  fuzz::write_file(dir + "/bad.wp", std::string(kFatalMark) + " document\r\n");
  fuzz::write_file(dir + "/stop.qlx", std::string(kStopMark) + " document\r\n");
  fuzz::write_file(dir + "/wpfont.def", "B = Bold\r\n");
  if (mkdir((dir + "/sub").c_str(), 0755) != 0) fail("mkdir sub");
  fuzz::write_file(dir + "/sub/s.wp", "plain document\r\n");
  fuzz::write_file(dir + "/sub/t.qlx", "plain document\r\n");
  if (symlink("a.wp", (dir + "/link.wp").c_str()) != 0) fail("symlink");
  if (link((dir + "/b.wp").c_str(), (dir + "/hard.qlx").c_str()) != 0) fail("link");
}

class FakeHooks : public shell::ProgramHooks {
 public:
  FakeHooks() = default;

  void check_input(shell::DocumentFiles& files, const shell::RunSettings&) override {
    if (!files.input.is_open() || !files.output.is_open())
      fail("check_input called without both files open");
    char head[16] = {};
    size_t n = files.input.read(head, sizeof head);
    if (n == 0) fail("input found empty: its output was created over it");
    std::string_view got(head, n);
    stop_ = got.starts_with(kStopMark);
    if (got.starts_with(kFatalMark)) shell::fatal(shell::Fault::not_wordperfect);
  }

  bool stopped() const override { return stop_; }

  void convert(shell::DocumentFiles& files, const shell::RunSettings& settings) override {
    if (!files.output.is_open()) fail("convert called without an output file");
    if (settings.input_name.empty()) fail("convert called with an empty input name");
    if (!files.output.write(kConverted.data(), kConverted.size()))
      shell::fatal(shell::Fault::writing_qlx);
    ++converted_;
  }

  void reset() override { stop_ = false; }

 private:
  bool stop_ = false;
  int converted_ = 0;
};

struct Workspace {
  int home = -1;  // the directory libFuzzer runs in, restored after each input
  std::string dir;
};

Workspace& workspace() {
  static Workspace ws = [] {
    Workspace w;
    w.home = open(".", O_RDONLY | O_DIRECTORY);
    if (w.home < 0) fail("cannot open the current directory");
    w.dir = fuzz::scratch_path("batch");
    if (mkdir(w.dir.c_str(), 0755) != 0) fail("mkdir batch");
    return w;
  }();
  return ws;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  auto program = (data[0] & 1) ? shell::Program::qlx2wp : shell::Program::wp2qlx;
  std::vector<std::string> args;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty() && args.size() < 8) {
    size_t end = rest.find('\0');
    std::string_view arg = rest.substr(0, end);
    if (!safe_argument(arg, args.empty())) return -1;  // not added to the corpus
    args.emplace_back(arg);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  Workspace& ws = workspace();
  populate(ws.dir);
  if (chdir(ws.dir.c_str()) != 0) fail("chdir");

  int descriptors = fuzz::open_descriptor_count();
  console::MemoryConsole console(console::kMonoTextMode, false);
  fuzz::MemoryOut out, help_out;
  shell::Messages messages(program, console, out.file());
  FakeHooks hooks;
  int code = shell::run_batch(program, args, hooks, messages, help_out.file());
  if (code != 0 && code != 1) fail("exit code other than 0 and 1");

  if (fchdir(ws.home) != 0) fail("fchdir");
  fuzz::check_descriptors(descriptors, "fuzz_batch");
  return 0;
}
