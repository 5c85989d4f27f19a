// Runs that do not convert a document leave every file as it was. Users
// convert archives they cannot replace, into folders that already hold
// earlier results: a refused input, a full font table, a fatal error or a
// signal must leave the earlier output and the font definition file byte for
// byte, and no temporary file; with neither there before, neither is there
// after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/faults_support.h"
#include "support/wp_builder.h"

namespace {

namespace fs = std::filesystem;
using faults_e2e::names_in;
using faults_e2e::write_file;
using shell_e2e::slurp;
using wpbuild::operator+;
using wpbuild::operator+=;

std::string to_string(const wpbuild::Bytes& b) {
  return {b.begin(), b.end()};
}

std::string wp_lines(int lines, const wpbuild::Bytes& after = {}) {
  wpbuild::Bytes body;
  for (int i = 1; i <= lines; ++i)
    body += wpbuild::text("Line " + std::to_string(i) + " of a document kept in an archive.") +
            wpbuild::hard_return();
  body += after;
  wpbuild::Document doc;
  doc.minor_version(1).body(body);
  return to_string(doc.build());
}

// A document with a notice in its middle: a C8h code (no WordPerfect 5.x
// code) that a second C8h ends soon after is reported and converted over,
// and the lines after it are converted too.
std::string wp_with_notice_in_the_middle(int lines) {
  wpbuild::Bytes body;
  for (int i = 1; i <= 2 * lines; ++i) {
    if (i == lines + 1) body += wpbuild::bytes({0xC8, 'a', 'b', 0xC8});
    body += wpbuild::text("Line " + std::to_string(i) + " of a document kept in an archive.") +
            wpbuild::hard_return();
  }
  wpbuild::Document doc;
  doc.minor_version(1).body(body);
  return to_string(doc.build());
}

std::string qlx_lines(int lines) {
  std::string s;
  for (int i = 1; i <= lines; ++i)
    s += "Line " + std::to_string(i) + " of a document kept in an archive.\r\n";
  return s;
}

// Where standard error goes; standard output always goes to a file, which
// must stay empty: the programs write nothing but --help and --version
// texts there.
enum class Streams {
  files,        // a file in a folder of its own
  closed_pipe,  // a pipe without a reader: the first write raises SIGPIPE
  full_pipe     // a pipe filled to capacity that nobody reads: the first
                // write blocks
};

struct Outcome {
  int status = -1;  // the exit status, 128 + n for a program ended by signal n
  std::string out;  // standard output
  std::string err;  // standard error (with Streams::full_pipe, what the
                    // program wrote after the filling)
};

struct RunSpec {
  Streams err = Streams::files;
  // A file-size limit; `limit_signal` leaves SIGXFSZ to the program, else it
  // is ignored and a write past the limit fails.
  rlim_t file_size_limit = 0;
  bool limit_signal = false;
  // Sent once the program is held part way through the document: in a write
  // to standard error (Streams::full_pipe: the notice in the middle of a
  // WordPerfect document), or in a read of its input (`through_fifo`).
  int signal = 0;
  // The input is a FIFO in the folder, and the case's input bytes are only
  // what the test writes into it: the program has read them all and waits
  // for more, which never come.
  bool through_fifo = false;
};

// A program under valgrind runs many times slower, and starts through a
// shell and valgrind's own loader.
std::chrono::seconds time_allowed() {
  return std::chrono::seconds(std::getenv("WPQLX_UNDER_VALGRIND") != nullptr ? 600 : 60);
}

// Waits until `ready` holds, checking every millisecond; false when it does
// not within the time allowed.
bool wait_until(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + time_allowed();
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The system call a process is blocked in, from /proc/PID/syscall: its
// number and first argument; {-1, -1} while it runs or when it has gone.
// A program under valgrind shows the client's own calls there too.
std::pair<long, long> blocked_in(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
  std::string number, first;
  if (!(f >> number >> first) || number == "running") return {-1, -1};
  try {
    return {std::stol(number), std::stol(first, nullptr, 16)};
  } catch (...) {
    return {-1, -1};
  }
}

std::string descriptor_target(pid_t pid, long fd) {
  std::error_code ec;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec)
      .string();
}

// Reads `fd` to its end; false when its writers do not all close it in time.
bool read_to_end(int fd, std::string& into) {
  const auto deadline = std::chrono::steady_clock::now() + time_allowed();
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n > 0) into.append(buffer, static_cast<size_t>(n));
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
  }
}

// Runs `program` in `cwd`. When `held` is given it is called while the
// program is held part way (before the signal is sent).
Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::string& cwd, const std::string& log_dir, const RunSpec& how,
                    const std::string& input = {}, const std::function<void()>& held = {}) {
  int pipe_fds[2] = {-1, -1};
  size_t filling = 0;
  if (how.err != Streams::files) {
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    if (how.err == Streams::closed_pipe) {
      // Closed before the program starts, so that its very first write
      // finds no reader.
      close(pipe_fds[0]);
      pipe_fds[0] = -1;
    } else {
      // Filled to capacity now; the descriptor blocks again before the
      // program gets it.
      fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
      const std::string block(4096, 'f');
      for (;;) {
        const ssize_t n = write(pipe_fds[1], block.data(), block.size());
        if (n > 0) filling += static_cast<size_t>(n);
        if (n <= 0) break;
      }
      EXPECT_EQ(errno, EAGAIN);
      fcntl(pipe_fds[1], F_SETFL, 0);
    }
  }
  // The FIFO is opened for reading and writing, which does not wait for the
  // program to open it; the input is all in it before the program starts.
  int fifo = -1;
  if (how.through_fifo) {
    fifo = open((cwd + "/" + args.at(0)).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fifo < 0 || write(fifo, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      ADD_FAILURE() << "the input does not go into the FIFO at once";
      if (fifo >= 0) close(fifo);
      return {};
    }
  }
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int in = open("/dev/null", O_RDONLY);
    int out = open((log_dir + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = how.err != Streams::files
                  ? pipe_fds[1]
                  : open((log_dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    signal(SIGXFSZ, how.limit_signal ? SIG_DFL : SIG_IGN);
    // A program started with a signal ignored keeps it ignored (a job in the
    // background of a script has SIGINT ignored): the test's own may be.
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    if (how.file_size_limit > 0) {
      rlimit limit{how.file_size_limit, how.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    shell_e2e::exec_program(faults_e2e::program_path(program), args);
    _exit(126);
  }
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  Outcome o;
  if (how.signal != 0) {
    const std::string fifo_path = fs::absolute(cwd + "/" + args.at(0)).lexically_normal().string();
    // Held: blocked writing to standard error, or blocked reading the FIFO
    // with nothing left in it.
    auto is_held = [&] {
      const auto [call, fd] = blocked_in(pid);
      if (!how.through_fifo) return call == SYS_write && fd == 2;
      int unread = -1;
      return call == SYS_read && descriptor_target(pid, fd) == fifo_path &&
             ioctl(fifo, FIONREAD, &unread) == 0 && unread == 0;
    };
    auto gone = [&] {
      siginfo_t info{};
      return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
             info.si_pid != 0;
    };
    if (!wait_until([&] { return is_held() || gone(); }) || !is_held()) {
      ADD_FAILURE() << "the program was not held part way through the document";
    } else if (held) {
      held();
    }
    kill(pid, how.signal);
  }
  if (pipe_fds[0] >= 0) {
    // What the program still writes on its way out is read, up to its end
    // (a memory checker may write out a buffer at exit).
    std::string all;
    if (!read_to_end(pipe_fds[0], all)) ADD_FAILURE() << "standard error was not closed in time";
    close(pipe_fds[0]);
    o.err = all.substr(std::min(filling, all.size()));
  }
  int status = 0;
  if (!wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
    ADD_FAILURE() << program << " did not end in time";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (fifo >= 0) close(fifo);
  if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.status = 1000 + WTERMSIG(status);  // not ended by its handler
  o.out = slurp(log_dir + "/stdout");
  if (how.err == Streams::files) o.err = slurp(log_dir + "/stderr");
  return o;
}

// A font definition file a user already has, with a remark and a last line
// after an empty line.
const std::string kFontFile =
    "( the office fonts\r\n"
    "X = Bold\r\n"
    "E = Courier 10cpi (209,1,2,0,7,8/1034\r\n"
    "\r\n"
    "notes after the definitions\r\n";
const std::string kEarlierOutput = "an earlier result the user keeps\r\n";

std::string too_many_fonts_file() {
  std::string s;
  for (int i = 0; i < 90; ++i) s += "E = Font number " + std::to_string(i) + "\r\n";
  return s;
}

struct LossCase {
  const char* title;
  const char* program;
  std::string input;  // the bytes of in.wp or in.qlx
  RunSpec how;
  int status;
  std::string message;  // a text standard error holds, if any
  std::string font_file = kFontFile;
  bool without_files_too = true;  // also run with no output and no font file there
};

std::vector<LossCase> loss_cases() {
  wpbuild::Document encrypted;
  encrypted.minor_version(1).encryption(0x1234).body(wpbuild::text("secret"));
  wpbuild::Document past_end;
  past_end.minor_version(1).document_start(1000000).body(wpbuild::text("never"));
  // C8h is no WordPerfect 5.x code and no C8h follows to end it.
  const std::string unknown_code =
      wp_lines(3000, wpbuild::bytes({0xC8}) + wpbuild::text(std::string(2000, 'a')));
  const std::string long_wp = wp_lines(60000);
  const std::string long_qlx = qlx_lines(60000);
  const std::string notice_wp = wp_with_notice_in_the_middle(1000);
  // The first part of a Quillex document, less than a pipe holds.
  const std::string first_part_qlx = qlx_lines(1000);
  RunSpec limited;
  // Standard output and error are files, under the limit too: the one
  // progress line on standard error is far below it, the conversion above.
  limited.file_size_limit = 1000000;
  RunSpec limited_signal = limited;
  limited_signal.limit_signal = true;
  RunSpec closed_pipe;
  closed_pipe.err = Streams::closed_pipe;
  auto signalled_in_write = [](int sig) {
    RunSpec s;
    s.err = Streams::full_pipe;
    s.signal = sig;
    return s;
  };
  auto signalled_in_read = [](int sig) {
    RunSpec s;
    s.through_fifo = true;
    s.signal = sig;
    return s;
  };
  std::vector<LossCase> cases = {
      {"not a WordPerfect file",
       "wp2qlx",
       "plain text, no WordPerfect header",
       {},
       1,
       "Input file is not a WordPerfect file"},
      {"encrypted", "wp2qlx", to_string(encrypted.build()), {}, 1, "Input file is encrypted"},
      {"document area past the end",
       "wp2qlx",
       to_string(past_end.build()),
       {},
       1,
       "Error reading from input (WordPerfect) file"},
      {"NUL byte",
       "qlx2wp",
       std::string("text\0with a NUL\r\n", 17),
       {},
       1,
       "Input file is not a Quillex or ASCII file"},
      {"too many fonts", "wp2qlx", wp_lines(3), {}, 1, "", too_many_fonts_file(), false},
      {"too many fonts", "qlx2wp", qlx_lines(3), {}, 1, "", too_many_fonts_file(), false},
      {"fatal error part way", "wp2qlx", unknown_code, {}, 1, "Can't continue past unknown code"},
      {"write past the file size limit", "wp2qlx", long_wp, limited, 1,
       "Error writing to output (QLX) file"},
      {"write past the file size limit", "qlx2wp", long_qlx, limited, 1,
       "Error writing to output (WordPerfect) file"},
      {"SIGXFSZ", "wp2qlx", long_wp, limited_signal, 128 + SIGXFSZ, ""},
      {"SIGXFSZ", "qlx2wp", long_qlx, limited_signal, 128 + SIGXFSZ, ""},
      // The notice in the middle of the document is the first write.
      {"SIGPIPE part way", "wp2qlx", notice_wp, closed_pipe, 128 + SIGPIPE, ""},
  };
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    cases.push_back(
        {"signal in a write part way", "wp2qlx", notice_wp, signalled_in_write(sig), 128 + sig, ""});
    cases.push_back({"signal in a read part way", "qlx2wp", first_part_qlx,
                     signalled_in_read(sig), 128 + sig, ""});
  }
  return cases;
}

class FaultsLoss : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = shell_e2e::make_temp_dir("wpqlx-loss");
    logs_ = shell_e2e::make_temp_dir("wpqlx-loss-logs");
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove_all(logs_);
  }
  std::string dir_, logs_;
};

TEST_F(FaultsLoss, ARunThatDoesNotConvertLeavesEveryFileAsItWas) {
  for (const LossCase& c : loss_cases()) {
    for (bool files_there : {true, false}) {
      if (!files_there && !c.without_files_too) continue;
      SCOPED_TRACE(std::string(c.program) + ": " + c.title +
                   (files_there ? ", over earlier files" : ", no earlier files"));
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      const bool wp2qlx = std::string(c.program) == "wp2qlx";
      const std::string input = wp2qlx ? "in.wp" : "in.qlx";
      const std::string output = wp2qlx ? "keep.qlx" : "keep.wp";
      if (c.how.through_fifo) {
        ASSERT_EQ(mkfifo((dir_ + "/" + input).c_str(), 0644), 0);
      } else {
        write_file(dir_ + "/" + input, c.input);
      }
      if (files_there) {
        write_file(dir_ + "/" + output, kEarlierOutput);
        write_file(dir_ + "/wpfont.def", c.font_file);
      }
      const auto before = names_in(dir_);
      // Held part way over an earlier output, the program is writing the
      // new one under a temporary name beside it.
      std::vector<std::string> while_held;
      Outcome r = run_program(c.program, {input, output, "/e"}, dir_, logs_, c.how, c.input,
                              [&] { while_held = names_in(dir_); });
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_EQ(r.out, "");
      if (!c.message.empty()) {
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      }
      if (c.how.signal != 0 && files_there) {
        EXPECT_EQ(while_held.size(), before.size() + 1) << "no temporary file while held";
      }
      EXPECT_EQ(names_in(dir_), before);  // no temporary file, nothing new
      if (files_there) {
        EXPECT_EQ(slurp(dir_ + "/" + output), kEarlierOutput);
        EXPECT_EQ(slurp(dir_ + "/wpfont.def"), c.font_file);
      }
    }
  }
}

// QLX2WP writes nothing while it converts a document: its first write to
// standard error is the line at the end of the document, after the output
// has its name. With standard error a pipe without a reader, SIGPIPE ends
// the run there: the output is the complete conversion, and no temporary
// file is left.
TEST_F(FaultsLoss, Qlx2WpEndsBySigpipeAfterTheDocumentIsComplete) {
  const std::string qlx = qlx_lines(3000);
  write_file(dir_ + "/in.qlx", qlx);
  Outcome whole = run_program("qlx2wp", {"in.qlx", "whole.wp", "/e"}, dir_, logs_, {});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string expected = slurp(dir_ + "/whole.wp");
  ASSERT_NE(expected.find("Line 3000 of a document"), std::string::npos);
  for (bool files_there : {true, false}) {
    SCOPED_TRACE(files_there ? "over an earlier output" : "no earlier output");
    fs::remove(dir_ + "/keep.wp");
    if (files_there) write_file(dir_ + "/keep.wp", kEarlierOutput);
    RunSpec closed_pipe;
    closed_pipe.err = Streams::closed_pipe;
    Outcome r = run_program("qlx2wp", {"in.qlx", "keep.wp", "/e"}, dir_, logs_, closed_pipe);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(slurp(dir_ + "/keep.wp"), expected);
    // A plain text file brings no font, so no font definition file is made.
    EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"in.qlx", "keep.wp", "whole.wp"}));
  }
}

// After Esc on the font screen QLX2WP converts no further document of the
// batch, and a full font table does the same: no later output is made.
// (The key itself is pressed in the terminal tests.) A wildcard batch never
// writes over one of its own inputs, nor two documents to one name.
TEST_F(FaultsLoss, WildcardBatchNeverWritesOverItsOwnInputs) {
  const std::string wp = wp_lines(2);
  write_file(dir_ + "/x.txt", "A text file.\r\n");
  write_file(dir_ + "/x.wp", wp);
  Outcome r = run_program("qlx2wp", {"*.*", "*.wp", "/e"}, dir_, logs_, {});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, faults_e2e::fatal_text("Error opening output file"));
  EXPECT_EQ(slurp(dir_ + "/x.wp"), wp);
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"x.txt", "x.wp"}));

  // x.doc and x.txt both pair with x.wp: the first is converted, the second
  // refused, and x.wp holds the first one's conversion.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  write_file(dir_ + "/x.doc", "The first document.\r\n");
  write_file(dir_ + "/x.txt", "The second document.\r\n");
  r = run_program("qlx2wp", {"*.*", "*.wp", "/e"}, dir_, logs_, {});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Converting x.doc to x.wp     1 Lines processed\n" +
                       faults_e2e::fatal_text("Error opening output file"));
  const std::string converted = slurp(dir_ + "/x.wp");
  EXPECT_NE(converted.find("The first document."), std::string::npos);
  EXPECT_EQ(converted.find("The second document."), std::string::npos);
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"x.doc", "x.txt", "x.wp"}));
}

// A font definition file that cannot be written: the document is converted
// and stays, the notice names the file, the run ends with exit code 1, and
// nothing is left where the file could not be made.
TEST_F(FaultsLoss, FontFileThatCannotBeWrittenIsSaidAndFails) {
  const std::string wp = wp_lines(2);
  write_file(dir_ + "/in.wp", wp);
  fs::create_directories(dir_ + "/q");
  write_file(dir_ + "/q/a.qlx", "Some text.\r\n");
  write_file(dir_ + "/q/b.qlx", "More text.\r\n");
  fs::create_directories(dir_ + "/locked");
  write_file(dir_ + "/locked/office.def", kFontFile);
  fs::permissions(dir_ + "/locked/office.def", fs::perms(0444));
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string font_file;
  } cases[] = {
      {"wp2qlx", {"in.wp", "out.qlx", "fonts/office.def", "/e"}, "fonts/office.def"},
      // QLX2WP writes back from the second document of a batch on.
      {"qlx2wp", {"q/*.qlx", "q/*.wp", "fonts/office.def", "/e"}, "fonts/office.def"},
      {"wp2qlx", {"in.wp", "out.qlx", "locked/office.def", "/e"}, "locked/office.def"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.font_file);
    Outcome r = run_program(c.program, c.args, dir_, logs_, {});
    EXPECT_EQ(r.out, "");
    // Root may write a read-only file: then the rewrite succeeds.
    if (geteuid() == 0 && c.font_file.rfind("locked", 0) == 0) {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("\nError writing font definition file " + c.font_file + ".\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir_ + "/fonts"));
    EXPECT_EQ(slurp(dir_ + "/locked/office.def"), kFontFile);
  }
  EXPECT_NE(slurp(dir_ + "/out.qlx").find("Line 2 of a document"), std::string::npos);
  EXPECT_NE(slurp(dir_ + "/q/b.wp").find("More text."), std::string::npos);
}

// WP2QLX's rewrite keeps the user's remark lines (those beginning with "(")
// where they stood and the text from the first empty line on, while it adds
// the fonts it learned.
TEST_F(FaultsLoss, Wp2QlxRewriteKeepsRemarksAndTheTextAfterTheEmptyLine) {
  std::string remarks;
  for (int i = 0; i < 1000; ++i) remarks += "( remark " + std::to_string(i) + "\r\n";
  const std::string tail = "\r\nA note the user keeps after the definitions\r\nno line end";
  const std::string file = remarks + "X = Bold\r\n( after bold\r\n" + tail;
  write_file(dir_ + "/wpfont.def", file);
  wpbuild::Document doc;
  doc.minor_version(1).fonts_51({{"Garamond", 0x4321, 0}});
  doc.body(wpbuild::font_change(0, 0x4321) + wpbuild::text("Text") + wpbuild::hard_return());
  write_file(dir_ + "/in.wp", to_string(doc.build()));
  Outcome r = run_program("wp2qlx", {"in.wp", "out.qlx", "/e"}, dir_, logs_, {});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string now = slurp(dir_ + "/wpfont.def");
  // The remarks first, as they stood, then the first definition line.
  ASSERT_EQ(now.substr(0, remarks.size() + 10), remarks + "X = Bold\r\n");
  EXPECT_EQ(now.substr(remarks.size() + 10, 13), "( after bold\r");
  EXPECT_NE(now.find("Garamond"), std::string::npos) << now;
  EXPECT_LT(now.find("Garamond"), now.size() - tail.size());
  EXPECT_EQ(now.substr(now.size() - tail.size()), tail);
}

// A WordPerfect document cut short inside a code is converted as far as it
// goes; the run says so and ends with exit code 1.
TEST_F(FaultsLoss, DocumentCutInsideACodeIsConvertedAndReported) {
  struct Case {
    const char* title;
    wpbuild::Bytes code;  // the code the file is cut in, after five lines
    size_t kept;          // the bytes of it left in the file
  } cases[] = {
      {"a variable-length code", wpbuild::margins(1200, 1200), 5},
      {"its length word", wpbuild::margins(1200, 1200), 3},
      {"an extended character", wpbuild::bytes({0xC0, 1, 23, 0xC0}), 2},
      {"a fixed-length code", wpbuild::bytes({0xC5, 0, 0, 0, 0xC5}), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string whole = wp_lines(5, c.code + wpbuild::text("after"));
    const std::string cut = whole.substr(0, whole.size() - 5 - c.code.size() + c.kept);
    write_file(dir_ + "/in.wp", cut);
    Outcome r = run_program("wp2qlx", {"in.wp", "out.qlx", "/e"}, dir_, logs_, {});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\nInput (WordPerfect) file is cut short.\n"), std::string::npos)
        << r.err;
    // What stood before the cut is converted, and the font file written.
    EXPECT_NE(slurp(dir_ + "/out.qlx").find("Line 5 of a document"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ + "/wpfont.def"));

    write_file(dir_ + "/in.wp", whole);
    r = run_program("wp2qlx", {"in.wp", "out.qlx", "/e"}, dir_, logs_, {});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("cut short"), std::string::npos);
    EXPECT_NE(slurp(dir_ + "/out.qlx").find("after"), std::string::npos);
  }
}

// QLX2WP's stop flag stays set: after a full font table no later document
// of the batch is opened, shown or written.
TEST_F(FaultsLoss, Qlx2WpBatchEndsAtAFullFontTable) {
  write_file(dir_ + "/a.qlx", "First.\r\n");
  write_file(dir_ + "/b.qlx", "Second.\r\n");
  write_file(dir_ + "/wpfont.def", too_many_fonts_file());
  Outcome r = run_program("qlx2wp", {"*.qlx", "*.wp", "/e"}, dir_, logs_, {});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
  const std::string said = slurp(logs_ + "/stderr");
  const std::string message = "Too many fonts in FONT FILE please use new file.";
  ASSERT_NE(said.find(message), std::string::npos) << said;
  EXPECT_EQ(said.find(message, said.find(message) + 1), std::string::npos) << said;
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"a.qlx", "b.qlx", "wpfont.def"}));
}

}  // namespace

namespace {

// Runs at the same time that share one font definition file: each learns a
// font of its own, and none may lose what another learned.
class FaultsParallel : public FaultsLoss {
 protected:
  // Document i: one font of its own (with its font change code, which the
  // rewrite keeps), many lines for the even ones, two for the odd ones.
  static std::string document(int i) {
    const std::string face = "Typeface " + std::string(1, static_cast<char>('A' + i));
    const auto id = static_cast<uint16_t>(0x1000 + i);
    wpbuild::Bytes body = wpbuild::font_change(0, id, 600);
    const int lines = i % 2 == 0 ? 20000 : 2;
    for (int n = 1; n <= lines; ++n)
      body +=
          wpbuild::text("Line " + std::to_string(n) + " set in " + face) + wpbuild::hard_return();
    wpbuild::Document doc;
    doc.minor_version(1).fonts_51({{face, id, 600}});
    doc.body(body);
    return to_string(doc.build());
  }

  // Starts every run, then waits for all of them; the exit codes.
  static std::vector<int> run_together(const std::string& dir, int runs) {
    std::vector<pid_t> pids;
    for (int i = 0; i < runs; ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string n = std::to_string(i);
        shell_e2e::exec_program(faults_e2e::program_path("wp2qlx"),
                                {"in" + n + ".wp", "out" + n + ".qlx", "/e"});
        _exit(126);
      }
      pids.push_back(pid);
    }
    std::vector<int> codes;
    for (pid_t pid : pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
  }
};

// Every line ends in CR LF and is a remark, a definition ("L = name") or the
// text after the first empty line; no font is defined twice.
void expect_well_formed(const std::string& file) {
  size_t at = 0;
  std::vector<std::string> names;
  while (at < file.size()) {
    const size_t end = file.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF at " << at;
    const std::string line = file.substr(at, end - at);
    at = end + 2;
    if (line.empty()) return;  // the user's text follows
    if (line[0] == '(') continue;
    ASSERT_GE(line.size(), 5u) << line;
    EXPECT_EQ(line.substr(1, 3), " = ") << line;
    const std::string name = line.substr(
        4, line.find('(') == std::string::npos ? std::string::npos : line.find('(') - 4);
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << "twice: " << name;
    names.push_back(name);
  }
}

TEST_F(FaultsParallel, RunsSharingAFontFileKeepEveryFontLearned) {
  const int kRuns = 4;
  // What each document converts to when it runs alone, over no font file
  // and over the user's file.
  std::vector<std::string> alone[2];
  for (int base = 0; base < 2; ++base) {
    for (int i = 0; i < kRuns; ++i) {
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      if (base) write_file(dir_ + "/wpfont.def", kFontFile);
      write_file(dir_ + "/in0.wp", document(i));
      ASSERT_EQ(run_together(dir_, 1), std::vector<int>{0});
      alone[base].push_back(slurp(dir_ + "/out0.qlx"));
      ASSERT_NE(alone[base].back().find("Line 2 set in"), std::string::npos);
    }
  }
  for (int runs : {2, 4}) {
    for (int trial = 0; trial < 20; ++trial) {
      SCOPED_TRACE(std::to_string(runs) + " runs, trial " + std::to_string(trial));
      const int base = trial % 2;
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      if (base) write_file(dir_ + "/wpfont.def", kFontFile);
      for (int i = 0; i < runs; ++i)
        write_file(dir_ + "/in" + std::to_string(i) + ".wp", document(i));
      EXPECT_EQ(run_together(dir_, runs), std::vector<int>(static_cast<size_t>(runs), 0));
      const std::string file = slurp(dir_ + "/wpfont.def");
      for (int i = 0; i < runs; ++i) {
        const std::string face = "Typeface " + std::string(1, static_cast<char>('A' + i));
        EXPECT_NE(file.find("? = " + face + " 12pt (209,1,"), std::string::npos)
            << face << " lost:\n"
            << file;
        EXPECT_EQ(slurp(dir_ + "/out" + std::to_string(i) + ".qlx"), alone[base][i]) << i;
      }
      expect_well_formed(file);
      if (base) {
        EXPECT_EQ(file.substr(0, 19), "( the office fonts\r");
        EXPECT_NE(file.find("E = Courier 10cpi (209,1,2,0,7,8/1034\r\n"), std::string::npos);
        EXPECT_EQ(file.substr(file.size() - 31), "\r\nnotes after the definitions\r\n");
      }
      std::vector<std::string> expected{".wpfont.def.lock", "wpfont.def"};
      for (int i = 0; i < runs; ++i) {
        expected.push_back("in" + std::to_string(i) + ".wp");
        expected.push_back("out" + std::to_string(i) + ".qlx");
      }
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(names_in(dir_), expected);  // no temporary file left
      if (HasFailure()) return;
    }
  }
}

}  // namespace
