// The start banner on a real terminal: wp2qlx runs in an 80x25 tmux session,
// the test reads the screen with capture-pane and presses keys with send-keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell_process.h"

namespace {

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Output of a shell command.
std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class TmuxSession {
 public:
  explicit TmuxSession(const std::string& dir) : socket_(dir + "/tmux.sock") {}
  ~TmuxSession() { tmux("kill-server"); }
  std::string tmux(const std::string& args) const {
    return command_output("tmux -f /dev/null -S " + shell_quote(socket_) + " " + args +
                          " 2>/dev/null </dev/null");
  }
  bool start(const std::string& command) const {
    tmux("new-session -d -x 80 -y 25 " + shell_quote(command));
    return !tmux("list-sessions").empty();
  }
  std::string screen() const { return tmux("capture-pane -p"); }
  std::string screen_with_colours() const { return tmux("capture-pane -p -e"); }
  std::vector<std::string> rows() const {
    std::vector<std::string> rows;
    std::string s = screen(), row;
    for (char c : s) {
      if (c == '\n') {
        rows.push_back(row);
        row.clear();
      } else {
        row += c;
      }
    }
    return rows;
  }
  void keys(const std::string& names) const { tmux("send-keys " + names); }

 private:
  std::string socket_;
};

// Polls until `done` holds or about ten seconds have passed.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class ShellTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    document_ = std::string(WPQLX_CORPUS_DIR) + "/wp5/aperture_corel-wordperfect-5.1.wp";
    if (!std::filesystem::exists(document_)) GTEST_SKIP() << "no sample document";
    dir_ = shell_e2e::make_temp_dir("wpqlx-tmux");
    std::filesystem::copy_file(document_, dir_ + "/letter.wp");
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string document_, dir_;
};

TEST_F(ShellTerminal, BannerShowsWaitsForOneKeyAndTheProgramGoesOn) {
  TmuxSession tmux(dir_);
  const std::string program = std::string(WPQLX_BIN_DIR) + "/wp2qlx";
  ASSERT_TRUE(tmux.start("cd " + shell_quote(dir_) + " && LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                         shell_quote(program) +
                         " letter.wp letter.qlx >stdout.txt; echo $? >rc; sleep 60"));
  ASSERT_TRUE(eventually([&] {
    return tmux.screen().find("Press any key to continue") != std::string::npos;
  })) << tmux.screen();

  auto rows = tmux.rows();
  ASSERT_GE(rows.size(), 24u);
  EXPECT_EQ(rows[0], "  Press any key to continue");
  const std::string rule = repeat("\u2550", 76);
  EXPECT_EQ(rows[1], " \u2554" + rule + "\u2557");
  EXPECT_EQ(rows[2], " \u2551" + std::string(76, ' ') + "\u2551");
  EXPECT_NE(rows[3].find("WP2QLX"), std::string::npos);
  EXPECT_EQ(rows[23], " \u255a" + rule + "\u255d");
  // The cursor waits just after the prompt, and the prompt is on blue.
  EXPECT_EQ(tmux.tmux("display -p '#{cursor_x},#{cursor_y}'"), "27,0\n");
  EXPECT_NE(tmux.screen_with_colours().find("44m"), std::string::npos);
  // Nothing goes on before the key.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/rc"));

  // An extended key is one key: the banner goes away.
  tmux.keys("Up");
  ASSERT_TRUE(eventually([&] {
    return tmux.screen().find("Press any key to continue") == std::string::npos;
  })) << tmux.screen();
  // The font assignment screen follows; F9 accepts it and the conversion ends.
  int polls = 0;
  ASSERT_TRUE(eventually([&] {
    if (std::filesystem::exists(dir_ + "/rc")) return true;
    if (++polls % 10 == 0) tmux.keys("F9");
    return false;
  })) << tmux.screen();
  ASSERT_TRUE(eventually([&] { return !shell_e2e::slurp(dir_ + "/rc").empty(); }));
  EXPECT_EQ(shell_e2e::slurp(dir_ + "/rc"), "0\n") << tmux.screen();
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/letter.qlx"));
  // The progress count went to standard output, the rest to the terminal.
  const std::string out = shell_e2e::slurp(dir_ + "/stdout.txt");
  EXPECT_EQ(out.substr(0, 6), "     1");
  EXPECT_NE(tmux.screen().find("Converting letter.wp to letter.qlx"), std::string::npos)
      << tmux.screen();
}

}  // namespace
