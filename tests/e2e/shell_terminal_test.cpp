// The start banner on a real terminal: wp2qlx runs in an 80x25 tmux session,
// the test reads the screen with capture-pane and presses keys with send-keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_process.h"
#include "tmux_session.h"

namespace {

using shell_e2e::eventually;
using shell_e2e::shell_quote;
using shell_e2e::TmuxSession;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class ShellTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    document_ = std::string(WPQLX_CORPUS_DIR) + "/wp5/aperture_corel-wordperfect-5.1.wp";
    ASSERT_TRUE(std::filesystem::exists(document_)) << "missing corpus document " << document_;
    if (system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    dir_ = shell_e2e::make_temp_dir("wpqlx-tmux");
    std::filesystem::copy_file(document_, dir_ + "/letter.wp");
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Starts wp2qlx on the sample document in a terminal of the given size and
  // waits for its banner.
  void start_program(const TmuxSession& tmux, int columns, int rows) {
    const std::string program = std::string(WPQLX_BIN_DIR) + "/wp2qlx";
    ASSERT_TRUE(tmux.start("cd " + shell_quote(dir_) + " && LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                               shell_quote(program) +
                               " letter.wp letter.qlx >stdout.txt; echo $? >rc; sleep 60",
                           columns, rows));
    ASSERT_TRUE(eventually([&] {
      return tmux.screen().find("Press any key to continue") != std::string::npos;
    })) << tmux.screen();
  }

  // Presses `key` at the banner, accepts the font assignment screen that
  // follows with F9, and waits for the program's exit code.
  std::string go_on(const TmuxSession& tmux, const std::string& key) {
    tmux.keys(key);
    EXPECT_TRUE(eventually([&] {
      return tmux.screen().find("Press any key to continue") == std::string::npos;
    })) << tmux.screen();
    int polls = 0;
    EXPECT_TRUE(eventually([&] {
      if (!shell_e2e::slurp(dir_ + "/rc").empty()) return true;
      if (++polls % 10 == 0) tmux.keys("F9");
      return false;
    })) << tmux.screen();
    return shell_e2e::slurp(dir_ + "/rc");
  }

  std::string document_, dir_;
};

TEST_F(ShellTerminal, BannerShowsWaitsForOneKeyAndTheProgramGoesOn) {
  TmuxSession tmux(dir_);
  start_program(tmux, 80, 25);
  if (HasFatalFailure()) return;
  auto rows = tmux.rows();
  ASSERT_GE(rows.size(), 24u);
  EXPECT_EQ(rows[0], "  Press any key to continue");
  const std::string rule = repeat("\u2550", 76);
  EXPECT_EQ(rows[1], " \u2554" + rule + "\u2557");
  EXPECT_EQ(rows[2], " \u2551" + std::string(76, ' ') + "\u2551");
  EXPECT_EQ(rows[3], rows[2]);
  EXPECT_NE(rows[4].find("WP2QLX"), std::string::npos);
  EXPECT_EQ(rows[23], " \u255a" + rule + "\u255d");
  // The cursor waits just after the prompt, and the prompt is on blue.
  EXPECT_EQ(tmux.tmux("display -p '#{cursor_x},#{cursor_y}'"), "27,0\n");
  EXPECT_NE(tmux.screen_with_colours().find("44m"), std::string::npos);
  // Nothing goes on before the key.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/rc"));

  // An extended key is one key.
  EXPECT_EQ(go_on(tmux, "Up"), "0\n") << tmux.screen();
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/letter.qlx"));
  // The progress line went to the terminal, which is back in line mode, and
  // nothing to standard output.
  EXPECT_EQ(shell_e2e::slurp(dir_ + "/stdout.txt"), "");
  EXPECT_NE(tmux.screen().find("Converting letter.wp to letter.qlx"), std::string::npos)
      << tmux.screen();
}

// A terminal smaller than 80x25 when the font screen is due: one line says
// what size is needed and that /e converts without screens, and keys typed
// then are not taken as font letters. Made large enough, the terminal shows
// the screen, and F9 converts; Esc at the small terminal cancels as Esc on
// the screen does.
TEST_F(ShellTerminal, SmallTerminalSaysWhatSizeItNeedsAndTheScreenComesUpWhenItGrows) {
  const std::string program = std::string(WPQLX_BIN_DIR) + "/wp2qlx";
  const std::string message = "Needs 80x25 (terminal is 60x20); /e converts without screens";
  {
    TmuxSession tmux(dir_);
    ASSERT_TRUE(tmux.start("cd " + shell_quote(dir_) + " && LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                               shell_quote(program) +
                               " letter.wp letter.qlx /b >stdout.txt; echo $? >rc; sleep 60",
                           60, 20));
    ASSERT_TRUE(eventually([&] { return tmux.rows().size() > 0 && tmux.rows()[0] == message; }))
        << tmux.screen();
    // Only the message: no part of the screen is drawn.
    EXPECT_EQ(tmux.screen().find("\u2554"), std::string::npos) << tmux.screen();
    tmux.keys("x");
    tmux.tmux("resize-window -x 80 -y 25");
    ASSERT_TRUE(eventually([&] { return tmux.screen().find("= Bold") != std::string::npos; }))
        << tmux.screen();
    auto rows = tmux.rows();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_NE(rows[1].find("Esc = Cancel, F9 = Accept"), std::string::npos) << rows[1];
    EXPECT_NE(rows[3].find("B = Bold"), std::string::npos) << "the x typed was dropped";
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/rc"));
    tmux.keys("F9");
    ASSERT_TRUE(eventually([&] { return !shell_e2e::slurp(dir_ + "/rc").empty(); }))
        << tmux.screen();
  }
  EXPECT_EQ(shell_e2e::slurp(dir_ + "/rc"), "0\n");
  EXPECT_GT(std::filesystem::file_size(dir_ + "/letter.qlx"), 100u);
  EXPECT_EQ(shell_e2e::slurp(dir_ + "/stdout.txt"), "");

  std::filesystem::remove(dir_ + "/rc");
  auto names = [&] {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  std::vector<std::string> expected = names();
  expected.push_back("rc");
  std::sort(expected.begin(), expected.end());
  TmuxSession tmux(dir_);
  ASSERT_TRUE(tmux.start("cd " + shell_quote(dir_) + " && " + shell_quote(program) +
                             " letter.wp again.qlx /b; echo $? >rc; sleep 60",
                         60, 20));
  ASSERT_TRUE(eventually([&] { return tmux.screen().find("Needs 80x25") != std::string::npos; }))
      << tmux.screen();
  tmux.keys("Escape");
  ASSERT_TRUE(eventually([&] { return !shell_e2e::slurp(dir_ + "/rc").empty(); }))
      << tmux.screen();
  EXPECT_EQ(shell_e2e::slurp(dir_ + "/rc"), "0\n");
  // Cancelled: nothing converted, and a document not converted leaves no
  // output where there was none, nor a temporary file.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/again.qlx"));
  EXPECT_EQ(names(), expected);
}

// Runs end in a shell on the terminal: the progress line, which ends in a
// carriage return, and the fatal prompt, which has no line end, are left
// standing with the shell's next output on the line below them.
TEST_F(ShellTerminal, TheShellGoesOnBelowTheProgressLineAndTheFatalPrompt) {
  TmuxSession tmux(dir_);
  const std::string bin = std::string(WPQLX_BIN_DIR) + "/";
  const std::string script = "cd " + shell_quote(dir_) + " && " + shell_quote(bin + "wp2qlx") +
                             " letter.wp letter.qlx /e; echo rc=$?; " +
                             shell_quote(bin + "qlx2wp") + " letter.qlx back.wp /e; echo rc=$?; " +
                             shell_quote(bin + "wp2qlx") +
                             " missing.wp x.qlx /e; echo rc=$?; sleep 60";
  ASSERT_TRUE(tmux.start(script));
  ASSERT_TRUE(eventually([&] {
    return tmux.screen().find("Press any key to return to Quillex.") != std::string::npos;
  })) << tmux.screen();
  tmux.keys("Space");
  ASSERT_TRUE(eventually([&] { return tmux.screen().find("rc=1") != std::string::npos; }))
      << tmux.screen();
  auto rows = tmux.rows();
  ASSERT_GE(rows.size(), 11u) << tmux.screen();
  EXPECT_EQ(rows[0], "Converting letter.wp to letter.qlx");
  EXPECT_TRUE(rows[1].size() > 6 && rows[1].substr(6) == " Lines processed") << rows[1];
  EXPECT_NE(rows[1].substr(0, 6), "      ") << "the count is still shown";
  EXPECT_EQ(rows[2], "rc=0");
  EXPECT_EQ(rows[3], "Converting letter.qlx to back.wp");
  EXPECT_TRUE(rows[4].size() > 6 && rows[4].substr(6) == " Lines processed") << rows[4];
  EXPECT_EQ(rows[5], "rc=0");
  EXPECT_EQ(rows[6], "");
  EXPECT_EQ(rows[7], "Error opening input file.");
  EXPECT_EQ(rows[8], "");
  EXPECT_EQ(rows[9], "Press any key to return to Quillex.");
  EXPECT_EQ(rows[10], "rc=1");
}

// The too-many-fonts screens end their text without a line end too.
TEST_F(ShellTerminal, TheShellGoesOnBelowTheTooManyFontsScreens) {
  std::string font_file;
  for (int i = 0; i < 120; ++i) font_file += "Q = Font number " + std::to_string(i) + "\r\n";
  shell_e2e::write_file(dir_ + "/wpfont.def", font_file);
  shell_e2e::write_file(dir_ + "/a.qlx", "hello\r\n");
  TmuxSession tmux(dir_);
  const std::string bin = std::string(WPQLX_BIN_DIR) + "/";
  ASSERT_TRUE(tmux.start("cd " + shell_quote(dir_) + " && " + shell_quote(bin + "qlx2wp") +
                         " a.qlx a.wp /e; echo rc=$?; " + shell_quote(bin + "wp2qlx") +
                         " letter.wp letter.qlx /e; echo rc=$?; sleep 60"));
  ASSERT_TRUE(eventually([&] {
    return tmux.screen().find("Press any key to return to Quillex.") != std::string::npos;
  })) << tmux.screen();
  tmux.keys("Space");
  ASSERT_TRUE(eventually([&] {
    const std::string screen = tmux.screen();
    return screen.find("rc=1") != screen.rfind("rc=1");
  })) << tmux.screen();
  auto rows = tmux.rows();
  auto row_after = [&](const std::string& text) {
    for (size_t i = 0; i + 1 < rows.size(); ++i)
      if (rows[i] == text) return rows[i + 1];
    return std::string("(no row \"" + text + "\")");
  };
  EXPECT_EQ(row_after("Too many fonts in FONT FILE please use new file."), "rc=1")
      << tmux.screen();
  EXPECT_EQ(row_after("      Press any key to return to Quillex."), "rc=1") << tmux.screen();
}

// With a terminal, standard output and standard error into files: each
// kind of text reaches the stream it reaches without a terminal, except the
// progress line, which is on the terminal; no run waits for a key, since no
// prompt is seen there.
TEST_F(ShellTerminal, EachKindOfTextReachesItsStreamWithATerminal) {
  shell_e2e::write_file(dir_ + "/plain.qlx", "one\r\ntwo\r\n");
  std::filesystem::create_directory(dir_ + "/k");
  std::filesystem::copy_file(document_, dir_ + "/k/a.wp");
  shell_e2e::write_file(dir_ + "/k/b.wp", "not a document\n");
  const std::string usage =
      "  USAGE:  WP2QLX infile outfile [fontfile][/version] [/e] {infile != outfile}\n";
  struct Case {
    const char* name;
    std::string command;
    int exit_code;
    std::string out, err;
    const char* on_screen;
  } cases[] = {
      {"usage", "wp2qlx", 1, "", usage, nullptr},
      {"help", "wp2qlx --help", 0, "*Usage: wp2qlx", "", nullptr},
      {"version", "qlx2wp -V", 0, "qlx2wp 1.0\n", "", nullptr},
      {"fatal", "wp2qlx missing.wp x.qlx /e", 1, "",
       "\nError opening input file.\n\nPress any key to return to Quillex.\n", nullptr},
      {"progress", "qlx2wp plain.qlx plain.wp /e", 0, "", "",
       "Converting plain.qlx to plain.wp"},
      {"keep-going", "wp2qlx 'k/*' 'k/*.qlx' /e/k", 1, "",
       "\nInput file is not a WordPerfect file.\n1 of 2 documents not converted\n",
       "Converting k/a.wp to k/a.qlx"},
  };
  std::string script = "cd " + shell_quote(dir_) + " && PATH=" + shell_quote(WPQLX_BIN_DIR) +
                       ":\"$PATH\"";
  for (const auto& c : cases)
    script += std::string("; ") + c.command + " >" + c.name + ".out 2>" + c.name +
              ".err; echo $? >" + c.name + ".rc";
  script += "; echo all-done; sleep 60";
  TmuxSession tmux(dir_);
  ASSERT_TRUE(tmux.start(script));
  ASSERT_TRUE(eventually([&] { return tmux.screen().find("all-done") != std::string::npos; }))
      << tmux.screen();
  const std::string screen = tmux.screen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = dir_ + "/" + c.name;
    EXPECT_EQ(shell_e2e::slurp(base + ".rc"), std::to_string(c.exit_code) + "\n");
    const std::string out = shell_e2e::slurp(base + ".out");
    if (!c.out.empty() && c.out[0] == '*') {
      EXPECT_EQ(out.rfind(c.out.substr(1), 0), 0u) << out;
    } else {
      EXPECT_EQ(out, c.out);
    }
    EXPECT_EQ(shell_e2e::slurp(base + ".err"), c.err);
    if (c.on_screen) {
      EXPECT_NE(screen.find(c.on_screen), std::string::npos) << screen;
    }
  }
  EXPECT_NE(screen.find(" Lines processed"), std::string::npos) << screen;
  for (const char* text : {"Error opening", "USAGE", "Usage:", "not converted", "qlx2wp 1.0"})
    EXPECT_EQ(screen.find(text), std::string::npos) << text << "\n" << screen;
}

// On the terminal the count of a long document reads on past 32767 and ends
// at the number of lines, on the one progress line.
TEST_F(ShellTerminal, LongDocumentCountsOnToItsLineCount) {
  std::string doc;
  for (int line = 1; line <= 100000; ++line) doc += "w\r\n";
  shell_e2e::write_file(dir_ + "/long.qlx", doc);
  TmuxSession tmux(dir_);
  ASSERT_TRUE(tmux.start("cd " + shell_quote(dir_) + " && " +
                         shell_quote(std::string(WPQLX_BIN_DIR) + "/qlx2wp") +
                         " long.qlx long.wp /e; echo rc=$?; sleep 60"));
  ASSERT_TRUE(eventually([&] { return tmux.screen().find("rc=") != std::string::npos; }))
      << tmux.screen();
  auto rows = tmux.rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], "Converting long.qlx to long.wp");
  EXPECT_EQ(rows[1], "100000 Lines processed");
  EXPECT_EQ(rows[2], "rc=0");
  EXPECT_EQ(tmux.screen().find("Converting", 1), std::string::npos) << tmux.screen();
}

}  // namespace
