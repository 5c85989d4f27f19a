// Cancel and interrupt on a real terminal (tmux): Esc on the font screen,
// Ctrl-C on the banner or the screen, a signal while the screen is shown.
// Each leaves the earlier outputs and the font definition file as they were,
// no temporary file, the terminal in the mode it had, and the exit status
// shells expect (0 for a cancel, 128 + the signal number for a signal).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/faults_support.h"
#include "shell_process.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using shell_e2e::eventually;
using shell_e2e::shell_quote;
using shell_e2e::slurp;
using shell_e2e::TmuxSession;
using shell_e2e::write_file;

const std::string kFontFile = "X = Bold\r\nE = Courier 10cpi (209,1,2,0,7,8/1034\r\n";
const std::string kEarlier = "an earlier result\r\n";

bool has(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

struct TerminalCase {
  const char* title;
  const char* program;
  std::vector<std::string> args;
  const char* waits_for;  // the text on the screen when the key goes in
  const char* key;        // a tmux key name, or "" to send `signal`
  int signal;
  int status;
};

class FaultsLossTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const std::string letter =
        std::string(WPQLX_CORPUS_DIR) + "/wp5/aperture_corel-wordperfect-5.1.wp";
    ASSERT_TRUE(fs::exists(letter)) << "missing corpus document " << letter;
    letter_ = slurp(letter);
  }
  std::string letter_;
};

TEST_F(FaultsLossTmux, CancelAndInterruptLeaveEveryFileAndTheTerminal) {
  const char* kBanner = "Press any key to continue";
  const char* kScreen = "Esc = Cancel, F9 = Accept";
  const TerminalCase cases[] = {
      {"Ctrl-C on the banner", "wp2qlx", {"letter.wp", "letter.qlx"}, kBanner, "C-c", 0, 130},
      {"Ctrl-C on the banner", "qlx2wp", {"*.qlx", "*.wp"}, kBanner, "C-c", 0, 130},
      {"Esc on the screen", "wp2qlx", {"letter.wp", "letter.qlx", "/b"}, kScreen, "Escape", 0, 0},
      {"Ctrl-C on the screen", "wp2qlx", {"letter.wp", "letter.qlx", "/b"}, kScreen, "C-c", 0, 130},
      // After Esc no later document of the batch is opened: no second screen
      // waits for a key.
      {"Esc on the screen of a batch", "qlx2wp", {"*.qlx", "*.wp", "/b"}, kScreen, "Escape", 0, 0},
      {"Ctrl-C on the screen", "qlx2wp", {"*.qlx", "*.wp", "/b"}, kScreen, "C-c", 0, 130},
      {"SIGTERM on the screen",
       "wp2qlx",
       {"letter.wp", "letter.qlx", "/b"},
       kScreen,
       "",
       SIGTERM,
       128 + SIGTERM},
      {"SIGHUP on the banner", "qlx2wp", {"*.qlx", "*.wp"}, kBanner, "", SIGHUP, 128 + SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.title);
    const std::string dir = shell_e2e::make_temp_dir("wpqlx-loss-tmux");
    const std::string socket_dir = shell_e2e::make_temp_dir("wpqlx-loss-tmux-socket");
    struct Remove {
      std::string dir, socket_dir;
      ~Remove() {
        fs::remove_all(dir);
        fs::remove_all(socket_dir);
      }
    } remove{dir, socket_dir};
    write_file(dir + "/letter.wp", letter_);
    write_file(dir + "/letter.qlx", kEarlier);
    write_file(dir + "/a.qlx", "First document.\r\n");
    write_file(dir + "/b.qlx", "Second document.\r\n");
    write_file(dir + "/a.wp", kEarlier);
    write_file(dir + "/b.wp", kEarlier);
    write_file(dir + "/wpfont.def", kFontFile);
    std::vector<std::string> before = faults_e2e::names_in(dir);
    std::string command = "cd " + shell_quote(dir) + " && stty -g >.before && " +
                          "(echo $BASHPID >.pid; LANG=C.UTF-8 LC_ALL=C.UTF-8 exec " +
                          shell_quote(faults_e2e::program_path(c.program));
    for (const auto& a : c.args) command += " " + shell_quote(a);
    command += " >.stdout); echo $? >.rc; stty -g >.after; sleep 60";
    {
      TmuxSession tmux(socket_dir);
      ASSERT_TRUE(tmux.start("bash -c " + shell_quote(command)));
      ASSERT_TRUE(eventually([&] { return has(tmux.screen(), c.waits_for); })) << tmux.screen();
      if (c.signal != 0) {
        const int pid = std::atoi(slurp(dir + "/.pid").c_str());
        ASSERT_GT(pid, 0);
        kill(pid, c.signal);
      } else {
        tmux.keys(c.key);
      }
      ASSERT_TRUE(eventually([&] { return !slurp(dir + "/.after").empty(); })) << tmux.screen();
      // The full screen is gone and the terminal is in the mode it had.
      EXPECT_EQ(tmux.tmux("display -p '#{alternate_on}'"), "0\n");
      EXPECT_EQ(slurp(dir + "/.after"), slurp(dir + "/.before"));
    }
    EXPECT_EQ(slurp(dir + "/.rc"), std::to_string(c.status) + "\n");
    for (const char* name : {"letter.qlx", "a.wp", "b.wp"})
      EXPECT_EQ(slurp(dir + "/" + name), kEarlier) << name;
    EXPECT_EQ(slurp(dir + "/wpfont.def"), kFontFile);
    std::vector<std::string> after;
    for (const auto& name : faults_e2e::names_in(dir))
      if (name[0] != '.' || name.rfind(".wpfont", 0) == 0 || name.rfind(".letter", 0) == 0 ||
          name.rfind(".a.", 0) == 0 || name.rfind(".b.", 0) == 0)
        after.push_back(name);
    std::vector<std::string> expected;
    for (const auto& name : before)
      if (name[0] != '.') expected.push_back(name);
    EXPECT_EQ(after, expected);  // no temporary file, no lock file, nothing new
  }
}

}  // namespace
