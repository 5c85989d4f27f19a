// The font assignment screen of wp2qlx on a real 80x25 terminal under tmux:
// the test reads the screen with capture-pane and types with send-keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "formats/quillex.h"
#include "shell_process.h"
#include "tmux_session.h"
#include "support/wp_builder.h"

namespace {

using namespace wpbuild;

using shell_e2e::eventually;
using shell_e2e::shell_quote;
using shell_e2e::TmuxSession;

bool has(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// Drives one change from keystroke to result: the typed letter must show on the screen, then turn
// up in both the converted text and the saved font file.
TEST(FontsScreenTmux, TypingXOverBoldAndF9MakesTheConversionWriteX) {
  if (system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::string dir = shell_e2e::make_temp_dir("wpqlx-fontscreen");
  // Declared before the session's block, so the folder, which the session also uses, goes only
  // after the session has ended, even when an ASSERT returns early.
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
    // The shell writes rc once the program has ended, so rc gives both the exit code and the sign
    // that it is done; the sleep keeps the pane open for reading.
    TmuxSession tmux(dir);
    const std::string program = std::string(WPQLX_BIN_DIR) + "/wp2qlx";
    // /b: no start banner, so the font screen is the first thing shown.
    ASSERT_TRUE(tmux.start("cd " + shell_quote(dir) + " && LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                           shell_quote(program) +
                           " bold.wp bold.qlx /b >stdout.txt; echo $? >rc; sleep 60"));
    ASSERT_TRUE(eventually([&] { return has(tmux.screen(), "B = Bold"); })) << tmux.screen();
    auto rows = tmux.rows();
    // Must stop the test here, as the fixed row indexes below would otherwise run past the end.
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[1],
              " \u2551  Move up/dn arrow keys type QLX font letter -- Esc = Cancel, F9 = "
              "Accept  \u2551");
    EXPECT_EQ(rows[3],
              " \u2551" + std::string(14, ' ') + "B = Bold" + std::string(53, ' ') + "\u2551");
    EXPECT_TRUE(has(rows[18], "W = Double underline"));
    // The cursor sits on the letter itself: one space, the border and 14 spaces put B in column
    // 16, counted from 0.
    EXPECT_EQ(tmux.tmux("display -p '#{cursor_x},#{cursor_y}'"), "16,3\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/rc"));  // waiting for the user

    tmux.keys("x");
    ASSERT_TRUE(eventually([&] { return has(tmux.rows()[3], "x = Bold"); })) << tmux.screen();
    tmux.keys("F9");
    // Waits for content, not existence: the redirection creates rc empty before echo fills it.
    ASSERT_TRUE(eventually([&] { return !shell_e2e::slurp(dir + "/rc").empty(); }))
        << tmux.screen();
  }
  EXPECT_EQ(shell_e2e::slurp(dir + "/rc"), "0\n");
  const std::string qlx = shell_e2e::slurp(dir + "/bold.qlx");
  // X's font character where bold's (B) would have been.
  const std::string x(1, static_cast<char>(qlx::font_byte_of_letter('X')));
  EXPECT_TRUE(has(qlx, "Some " + x + "strong" + x + " words")) << qlx;
  EXPECT_FALSE(has(qlx, std::string(1, static_cast<char>(qlx::font_byte_of_letter('B')))));
  // The letter is kept in lower case as typed, though the conversion used the code of X; the line
  // is 4 + 4 + 2 = 10 bytes.
  EXPECT_EQ(shell_e2e::slurp(dir + "/wpfont.def").substr(0, 10), "x = Bold\r\n");
}

}  // namespace
