/*
 * Checks the in-memory console's screen and its key queue without a terminal.
 */
#include "console/memory_console.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryConsole, WritesWrapAndScrollInCurrentColours) {
  console::MemoryConsole con;
  con.set_background(console::kBlue);
  con.set_text_colour(console::kLightGreen);
  con.clear_screen();
  con.put_string("ab\r\ncd");
  EXPECT_EQ(con.row_text(1).substr(0, 3), "ab ");
  EXPECT_EQ(con.row_text(2).substr(0, 3), "cd ");
  EXPECT_EQ(con.cell(1, 2).fg, console::kLightGreen);
  // Nothing was written to this corner; its blue comes from clear_screen, which therefore has to
  // follow set_background.
  EXPECT_EQ(con.cell(80, 25).bg, console::kBlue);
  con.go_to(1, 25);
  // A line feed on row 25 scrolls the screen, moving x up to row 24.
  con.put_string("x\n");
  EXPECT_EQ(con.row_text(24)[0], 'x');
}

TEST(MemoryConsole, KeysComeInOrderAndExtendedKeysAsZeroThenScan) {
  console::MemoryConsole con;
  con.press('a');
  con.press_extended(console::kKeyF9);
  EXPECT_EQ(con.read_key(), 'a');
  EXPECT_EQ(con.read_key(), 0);
  EXPECT_EQ(con.read_key(), console::kKeyF9);
  EXPECT_EQ(con.read_key(), -1);
}

}  // namespace
