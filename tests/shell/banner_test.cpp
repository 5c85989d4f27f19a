/*
 * Shows the start-up banner of both programs on an in-memory console and checks its text, frame,
 * colours and key handling. The banner clears the screen once its key has come, so a console
 * subclass copies the screen and cursor at the first key read, and the layout and colour checks
 * compare that copy. Keys are queued before the banner is shown; the live console afterwards tells
 * what remains on screen and in the queue.
 */
#include "shell/banner.h"

#include <gtest/gtest.h>

#include <array>

#include "console/memory_console.h"

namespace {

using shell::Program;

// Keeps what the screen showed when the banner asked for its key.
class SnapshotConsole : public console::MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  // An extended key takes two reads, so taken keeps the second one from overwriting the copy.
  // Screen rows and columns count from 1 and the arrays from 0: screen row 5 is rows[4].
  int read_key() override {
    if (!taken) {
      taken = true;
      for (int r = 1; r <= console::kRows; ++r) {
        rows[r - 1] = row_text(r);
        for (int c = 1; c <= console::kColumns; ++c) cells[r - 1][c - 1] = cell(c, r);
      }
      column = cursor_column();
      row = cursor_row();
    }
    return MemoryConsole::read_key();
  }
  bool taken = false;
  std::array<std::string, console::kRows> rows;
  std::array<std::array<console::Cell, console::kColumns>, console::kRows> cells;
  int column = 0, row = 0;
};

// Needs a string no longer than kColumns; the subtraction is unsigned and would wrap to a huge
// count.
std::string padded(std::string s) {
  return s.append(console::kColumns - s.size(), ' ');
}

TEST(Banner, LayoutAndFrameBytes) {
  for (auto program : {Program::wp2qlx, Program::qlx2wp}) {
    SnapshotConsole con;
    con.press('x');
    shell::BannerColours colours;
    shell::show_banner(program, con, colours);
    ASSERT_TRUE(con.taken);
    // The prompt is 27 characters long with its two leading blanks, which is why the cursor is
    // expected at column 28.
    EXPECT_EQ(con.rows[0], padded("  Press any key to continue"));
    const std::string rule(76, '\xCD');
    EXPECT_EQ(con.rows[1], padded(" \xC9" + rule + "\xBB"));
    EXPECT_EQ(con.rows[23], padded(" \xC8" + rule + "\xBC"));
    for (int r = 3; r <= 23; ++r) {
      const std::string& row = con.rows[r - 1];
      EXPECT_EQ(row.substr(0, 2), " \xBA") << r;
      EXPECT_EQ(row.substr(78), "\xBA ") << r;
    }
    // Product, title, release and legal lines; the rest of the box is blank.
    const int text_rows[] = {5, 8, 16, 19, 20};
    // substr(2, 76) drops the blank and the frame character on the left, and the same pair on the
    // right.
    for (int r = 3; r <= 23; ++r) {
      bool has_text = con.rows[r - 1].substr(2, 76) != std::string(76, ' ');
      bool expected =
          std::find(std::begin(text_rows), std::end(text_rows), r) != std::end(text_rows);
      EXPECT_EQ(has_text, expected) << r;
    }
    const std::string name = program == Program::wp2qlx ? "WP2QLX" : "QLX2WP";
    EXPECT_NE(con.rows[4].find(name), std::string::npos);
    EXPECT_NE(con.rows[7].find(program == Program::wp2qlx ? "WordPerfect 5.x to Quillex"
                                                          : "Quillex to WordPerfect 5.x"),
              std::string::npos);
    EXPECT_EQ(con.rows[24], padded(""));
    // The cursor waits just after the prompt; afterwards the screen is clear.
    EXPECT_EQ(con.column, 28);
    EXPECT_EQ(con.row, 1);
    for (int r = 1; r <= console::kRows; ++r) EXPECT_EQ(con.row_text(r), padded("")) << r;
    // The frame runs from screen row 2 to row 24, which makes 23 lines.
    EXPECT_EQ(shell::banner_lines(program).size(), 23u);
  }
}

TEST(Banner, ColoursInColourModeAndInMonochrome) {
  struct Case {
    int mode;
    int bg, prompt, box;
  } cases[] = {
      {console::kColourTextMode, console::kBlue, console::kLightGreen, console::kLightCyan},
      {console::kMonoTextMode, console::kBlack, console::kLightGrey, console::kLightGrey},
  };
  for (const auto& c : cases) {
    SnapshotConsole con(c.mode);
    con.press('x');
    shell::BannerColours colours;
    shell::show_banner(Program::wp2qlx, con, colours);
    // Cell [0][2] is the P of the prompt, after two blanks, and cell [1][1] is the top left corner
    // of the frame.
    EXPECT_EQ(con.cells[0][2].fg, c.prompt);
    EXPECT_EQ(con.cells[0][79].bg, c.bg);
    EXPECT_EQ(con.cells[1][1].fg, c.box);
    EXPECT_EQ(con.cells[12][40].bg, c.bg);
    EXPECT_EQ(con.cells[24][0].bg, c.bg);  // the whole screen was cleared in the colours
    // The colours stay as set after the banner.
    EXPECT_EQ(con.current_background(), c.bg);
    EXPECT_EQ(con.current_text_colour(), c.box);
    EXPECT_EQ(con.cell(1, 1).bg, c.bg);
  }
}

TEST(Banner, WaitsForOneKeyAndAnExtendedKeyCountsAsOne) {
  SnapshotConsole plain;
  plain.press('a');
  plain.press('b');
  shell::BannerColours colours;
  shell::show_banner(Program::qlx2wp, plain, colours);
  EXPECT_EQ(plain.keys_left(), 1u);

  SnapshotConsole extended;
  extended.press_extended(console::kKeyF1);
  extended.press('b');
  shell::show_banner(Program::qlx2wp, extended, colours);
  // The extended key is one press but two reads. Had its second code stayed queued, it would
  // answer the next wait, and keys_left would be 2.
  EXPECT_EQ(extended.keys_read(), 2);
  EXPECT_EQ(extended.keys_left(), 1u);
}

TEST(Banner, WithoutTerminalNothingIsShownAndNothingWaits) {
  SnapshotConsole con(console::kColourTextMode, false);
  shell::BannerColours colours;
  shell::show_banner(Program::wp2qlx, con, colours);
  EXPECT_FALSE(con.taken);
  EXPECT_EQ(con.row_text(2), padded(""));
  EXPECT_EQ(colours.background, console::kBlack);
}

}  // namespace
