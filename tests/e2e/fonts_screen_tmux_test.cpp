// The font assignment screen of wp2qlx on a real 80x25 terminal under tmux:
// the test reads the screen with capture-pane and types with send-keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qlxread/format.h"
#include "shell_process.h"
#include "support/wp_builder.h"

namespace {

using namespace wpbuild;

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class Tmux {
 public:
  explicit Tmux(const std::string& dir) : socket_(dir + "/tmux.sock") {}
  ~Tmux() { run("kill-server"); }
  std::string run(const std::string& args) const {
    return output_of("tmux -f /dev/null -S " + quote(socket_) + " " + args +
                     " 2>/dev/null </dev/null");
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> rows(1);
    for (char c : run("capture-pane -p")) {
      if (c == '\n')
        rows.emplace_back();
      else
        rows.back() += c;
    }
    return rows;
  }
  std::string screen() const { return run("capture-pane -p"); }

 private:
  std::string socket_;
};

// Polls until `done` holds, for about ten seconds at most.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

bool has(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

TEST(FontsScreenTmux, TypingXOverBoldAndF9MakesTheConversionWriteX) {
  if (system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::string dir = shell_e2e::make_temp_dir("wpqlx-fontscreen");
  struct Remove {
    std::string dir;
    ~Remove() { std::filesystem::remove_all(dir); }
  } remove{dir};
  Document doc;
  doc.minor_version(1);
  doc.body(text("Some ") + attribute_on(12) + text("strong") + attribute_off(12) + text(" words") +
           hard_return());
  const Bytes file = doc.build();
  std::ofstream(dir + "/bold.wp", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  {
    Tmux tmux(dir);
    const std::string program = std::string(WPQLX_BIN_DIR) + "/wp2qlx";
    // /b: no start banner, so the font screen is the first thing shown.
    tmux.run("new-session -d -x 80 -y 25 " +
             quote("cd " + quote(dir) + " && LANG=C.UTF-8 LC_ALL=C.UTF-8 " + quote(program) +
                   " bold.wp bold.qlx /b >stdout.txt; echo $? >rc; sleep 60"));
    ASSERT_TRUE(eventually([&] { return has(tmux.screen(), "B = Bold"); })) << tmux.screen();
    auto rows = tmux.rows();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[1],
              " \u2551  Move up/dn arrow keys type QLX font letter -- Esc = Cancel, F9 = "
              "Accept  \u2551");
    EXPECT_EQ(rows[3],
              " \u2551" + std::string(14, ' ') + "B = Bold" + std::string(53, ' ') + "\u2551");
    EXPECT_TRUE(has(rows[18], "W = Double underline"));
    EXPECT_EQ(tmux.run("display -p '#{cursor_x},#{cursor_y}'"), "16,3\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/rc"));  // waiting for the user

    tmux.run("send-keys x");
    ASSERT_TRUE(eventually([&] { return has(tmux.rows()[3], "x = Bold"); })) << tmux.screen();
    tmux.run("send-keys F9");
    ASSERT_TRUE(eventually([&] { return !shell_e2e::slurp(dir + "/rc").empty(); }))
        << tmux.screen();
  }
  EXPECT_EQ(shell_e2e::slurp(dir + "/rc"), "0\n");
  const std::string qlx = shell_e2e::slurp(dir + "/bold.qlx");
  // X's font character where bold's (B) would have been.
  const std::string x(1, static_cast<char>(qlx::font_byte_of_letter('X')));
  EXPECT_TRUE(has(qlx, "Some " + x + "strong" + x + " words")) << qlx;
  EXPECT_FALSE(has(qlx, std::string(1, static_cast<char>(qlx::font_byte_of_letter('B')))));
  EXPECT_EQ(shell_e2e::slurp(dir + "/wpfont.def").substr(0, 10), "x = Bold\r\n");
}

}  // namespace
