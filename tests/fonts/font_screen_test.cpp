// The font assignment screen on the in-memory console: what it draws, cell by
// cell, and what the keys do to the view and to the font table.
#include "fonts/font_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "fonts/font_file.h"

namespace {

using console::MemoryConsole;

struct Pair {
  uint8_t bg, fg;
};
struct Colours {
  Pair highlight, rows, frame;
};
// The colour pairs of the two modes: normal, and the 80-column colour text mode.
constexpr Colours kMono{{15, 0}, {0, 7}, {0, 7}};
constexpr Colours kColour{{9, 10}, {9, 15}, {9, 11}};

const std::string kV = "\xBA";  // code page 437 line drawing
const char kH = '\xCD';

// What the screen showed while it waited for a key that did not come.
struct Snapshot {
  std::array<std::array<console::Cell, 80>, 25> cells{};
  int column = 0, row = 0;
  std::string line(int r) const {
    std::string text;
    for (const auto& c : cells[r - 1]) text += static_cast<char>(c.ch);
    return text;
  }
};

// A console that keeps the screen as it was when the keys ran out; the
// screen then takes the end of the keys as an accept and restores the console.
class SnapshotConsole : public MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  int read_key() override {
    if (keys_left() == 0 && !taken) {
      for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) shot.cells[r - 1][c - 1] = cell(c, r);
      shot.column = cursor_column();
      shot.row = cursor_row();
      taken = true;
    }
    return MemoryConsole::read_key();
  }
  Snapshot shot;
  bool taken = false;
};

// The screen as it should look, built from the layout of each line.
class Expected {
 public:
  explicit Expected(const Colours& c) : c_(c) {
    for (auto& line : cells_) line.fill(console::Cell{' ', c.frame.fg, c.frame.bg});
    put(1, 1, " \xC9" + std::string(75, kH) + "\xBB", c.frame);
    framed(2, "Move up/dn arrow keys type QLX font letter -- Esc = Cancel, F9 = Accept");
    framed(3, "QLX font char =  WordPerfect Font Name" + std::string(33, ' '));
  }

  // Lines 4-24 from `top` on, and line 25 with the page hint while rows lie
  // below the last one shown.
  void view(const fonts::FontTable& t, int top) {
    for (int line = 4; line <= 24; ++line) {
      int row = top + line - 4;
      if (row < t.font_count)
        font_row(line, std::string(fonts::row_shown_text(t.rows[row])));
      else
        put(1, line, " " + kV + std::string(75, ' ') + kV, c_.frame);
    }
    if (top + 20 < t.font_count - 1) {
      put(1, 25, " \xC8" + std::string(26, kH), c_.frame);
      put(29, 25, "Press PgDn for more fonts", c_.highlight);
      put(54, 25, std::string(24, kH) + "\xBC", c_.frame);
    } else {
      put(1, 25, " \xC8" + std::string(75, kH) + "\xBC ", c_.frame);
    }
  }

  void font_row(int line, const std::string& text) {
    put(1, line, " " + kV + std::string(14, ' '), c_.frame);
    put(17, line, text + std::string(61 - text.size(), ' '), c_.rows);
    put(78, line, kV, c_.frame);
  }

  // Compares every cell; reports the first few that differ.
  void check(const Snapshot& got_screen) const {
    int differences = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const auto& want = cells_[row - 1][col - 1];
        const auto& got = got_screen.cells[row - 1][col - 1];
        if (got == want) continue;
        if (++differences <= 5)
          ADD_FAILURE() << "cell " << col << "," << row << ": got '" << got.ch << "' "
                        << int(got.fg) << "/" << int(got.bg) << ", want '" << want.ch << "' "
                        << int(want.fg) << "/" << int(want.bg)
                        << "\n  line: " << got_screen.line(row);
      }
    }
    EXPECT_EQ(differences, 0);
  }

 private:
  void framed(int line, const std::string& text) {
    put(1, line, " " + kV + "  ", c_.frame);
    put(5, line, text, c_.highlight);
    put(76, line, "  " + kV, c_.frame);
  }
  void put(int col, int line, const std::string& text, Pair p) {
    ASSERT_LE(col - 1 + static_cast<int>(text.size()), 80) << text;
    for (size_t i = 0; i < text.size(); ++i)
      cells_[line - 1][col - 1 + i] = console::Cell{static_cast<uint8_t>(text[i]), p.fg, p.bg};
  }

  Colours c_;
  std::array<std::array<console::Cell, 80>, 25> cells_{};
};

// The attribute rows and `fonts` further font rows "E = Font n".
fonts::Wp2QlxFonts table_with(int fonts) {
  fonts::Wp2QlxFonts f;
  fonts::reset_font_table(f);
  for (int i = 0; i < fonts; ++i)
    f.table.rows[f.table.font_count++] =
        fonts::parse_letter_codes("E = Font " + std::to_string(i)).row;
  return f;
}

// Queues keys: "v" down, "^" up, "<" PgUp, ">" PgDn, any other character as
// itself.
void press(MemoryConsole& con, const std::string& keys) {
  for (char k : keys) {
    if (k == 'v')
      con.press_extended(console::kKeyDown);
    else if (k == '^')
      con.press_extended(console::kKeyUp);
    else if (k == '<')
      con.press_extended(console::kKeyPgUp);
    else if (k == '>')
      con.press_extended(console::kKeyPgDn);
    else
      con.press(static_cast<uint8_t>(k));
  }
}

std::string times(int n, const std::string& keys) {
  std::string s;
  for (int i = 0; i < n; ++i) s += keys;
  return s;
}

// Runs the screen over the keys and returns what it showed after the last.
Snapshot shown_after(fonts::Wp2QlxFonts& f, const std::string& keys,
                     int mode = console::kColourTextMode) {
  SnapshotConsole con(mode);
  press(con, keys);
  fonts::run_font_screen(f, con);
  EXPECT_TRUE(con.taken);
  EXPECT_FALSE(f.table.stop_flag);
  return con.shot;
}

TEST(FontScreen, SixteenRowsLeaveEmptyFrameLinesAndThePlainBorder) {
  auto f = table_with(0);
  Snapshot shot = shown_after(f, "");
  Expected want(kColour);
  want.view(f.table, 0);
  want.check(shot);
  EXPECT_EQ(shot.line(20), " " + kV + std::string(75, ' ') + kV + "  ");
  EXPECT_EQ(shot.column, 17);
  EXPECT_EQ(shot.row, 4);
}

TEST(FontScreen, MoreThanTwentyOneRowsShowThePageHintInNormalColours) {
  auto f = table_with(14);  // 30 rows
  Snapshot shot = shown_after(f, "", console::kMonoTextMode);
  Expected want(kMono);
  want.view(f.table, 0);
  want.check(shot);
  EXPECT_EQ(shot.line(24).substr(16, 10), "E = Font 4");
}

TEST(FontScreen, KeysMoveTheViewAndTheCursorAndStopAtBothEnds) {
  struct Case {
    std::string name, keys;
    int top, cursor_line;
  };
  const std::vector<Case> cases = {
      {"down to the last line", times(20, "v"), 0, 24},
      {"down scrolls at the last line", times(21, "v"), 1, 24},
      {"down stops at the last row", times(40, "v"), 9, 24},
      {"up stops at the top", "^^", 0, 4},
      {"up scrolls back at the first line", times(25, "v") + times(22, "^"), 3, 4},
      {"pgdn on line 4 moves the cursor's row", ">", 1, 4},
      {"pgdn stops when the last row is on line 4", times(40, ">"), 29, 4},
      {"pgdn keeps the cursor on its row", "vvv>", 1, 6},
      {"pgup at the top does nothing", "<", 0, 4},
      {"pgup keeps the cursor on its row", "vvv>>>>><<", 3, 6},
      {"pgup on line 24", times(20, "v") + "><", 0, 24},
      {"3 pages down", "3", 21, 4},
      {"3 puts the last row on the cursor line", "33", 29, 4},
      {"3 from line 10", times(6, "v") + "3", 21, 10},
      {"3 with 22 rows to follow", times(7, "v") + "3", 22, 11},
      {"3 near the end", times(6, "v") + "33", 23, 10},
      {"9 from list_top 20 goes to the top", times(20, ">") + "9", 0, 4},
      {"9 from list_top 25", times(25, ">") + "9", 4, 4},
      {"9 takes the cursor 21 rows up", times(25, "v") + "9", 0, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = table_with(14);  // 30 rows
    Snapshot shot = shown_after(f, c.keys);
    Expected want(kColour);
    want.view(f.table, c.top);
    want.check(shot);
    EXPECT_EQ(shot.row, c.cursor_line);
    EXPECT_EQ(shot.column, 17);
  }
}

TEST(FontScreen, ThreeOnAShortTableAndPagingPastTheEnd) {
  auto f = table_with(0);
  Snapshot shot = shown_after(f, times(6, "v") + "3");
  Expected want(kColour);
  want.view(f.table, 9);  // the last row (15) on the cursor line (10)
  want.check(shot);
  EXPECT_EQ(shot.row, 10);
}

TEST(FontScreen, TypedLettersLandOnTheRowUnderTheCursor) {
  auto f = table_with(14);
  // Row 21 on line 24 after one scroll; two more scrolls and a line up put
  // row 22 on line 23; A, G, K, T, digits and other keys type nothing.
  Snapshot shot = shown_after(f, times(21, "v") + "x" + "vv^" + "?" + "AGKTa1!" + "^^Q");
  EXPECT_EQ(f.table.rows[21][0], 'x');
  EXPECT_EQ(f.table.rows[22][0], '?');
  EXPECT_EQ(f.table.rows[20][0], 'Q');
  for (int r : {19, 23, 24}) EXPECT_EQ(f.table.rows[r][0], 'E') << r;
  Expected want(kColour);
  want.view(f.table, 3);
  want.check(shot);
  EXPECT_EQ(shot.line(21)[16], 'Q');
  EXPECT_EQ(shot.row, 21);
}

TEST(FontScreen, ARowWithNoTextTakesItsLineAsAnEmptyRow) {
  fonts::Wp2QlxFonts f;
  fonts::reset_font_table(f);
  // A QLX2WP font line that begins with "(" is a row of codes only.
  f.table.rows[f.table.font_count++] = fonts::parse_letter_codes("(209,1,0,0").row;
  f.table.rows[f.table.font_count++] = fonts::parse_letter_codes("E = Courier").row;
  Snapshot shot = shown_after(f, times(17, "v") + "M");
  EXPECT_EQ(f.table.rows[17][0], 'M');
  EXPECT_EQ(f.table.rows[16][0], 0xD1);
  EXPECT_EQ(shot.line(20), " " + kV + std::string(75, ' ') + kV + "  ");
  EXPECT_EQ(shot.line(21).substr(16, 11), "M = Courier");
  EXPECT_EQ(shot.row, 21);
}

TEST(FontScreen, AcceptAndCancelKeys) {
  struct Case {
    std::string name;
    std::vector<int> keys;
    bool stopped;
  };
  const std::vector<Case> cases = {
      {"F9", {0, console::kKeyF9}, false},
      {"F7", {0, console::kKeyF7}, false},
      {"Esc", {console::kKeyEsc}, true},
      {"F1", {0, console::kKeyF1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = table_with(2);
    MemoryConsole con(console::kColourTextMode);
    con.press('x');
    for (int k : c.keys) con.press(k);
    con.press('y');  // after the screen: not read
    fonts::run_font_screen(f, con);
    EXPECT_EQ(f.table.stop_flag, c.stopped);
    EXPECT_EQ(f.table.rows[0][0], 'x');  // a cancel keeps what the keys did
    EXPECT_EQ(con.keys_left(), 1u);
    // The console is left light grey on black and cleared.
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(con.cell(col, r), (console::Cell{' ', 7, 0})) << col << "," << r;
    EXPECT_EQ(con.current_background(), 0);
    EXPECT_EQ(con.current_text_colour(), 7);
    EXPECT_EQ(con.screens_left(), 1);
  }
}

TEST(FontScreen, WithoutATerminalNothingIsDrawnAndTheScreenAccepts) {
  fonts::Qlx2WpFonts q;
  fonts::reset_font_table(q);
  q.table.rows[q.table.font_count++] = fonts::parse_letter_codes("e = Courier (209,1,0,0").row;
  MemoryConsole con(console::kColourTextMode, false);
  fonts::run_font_screen(q, con);
  EXPECT_FALSE(q.table.stop_flag);
  EXPECT_EQ(con.refreshes(), 0);
  EXPECT_EQ(con.cell(2, 1).ch, ' ');
  EXPECT_EQ(fonts::letter_font_change_code(q.letters, 'E').size(), 4u);  // accept's rebuild
}

TEST(FontScreen, Qlx2WpKeepsLetterCodeSequencesInStepWithTheLetters) {
  auto make = [] {
    fonts::Qlx2WpFonts q;
    fonts::reset_font_table(q);
    q.table.rows[q.table.font_count++] =
        fonts::parse_letter_codes("E = Courier (209,1,2,0,7,8").row;
    q.table.rows[q.table.font_count++] = fonts::parse_letter_codes("F = Times (209,1,0,0").row;
    // As the file loader leaves them.
    q.letters.letters['E' - 'A'].codes = {0xD1, 1, 2, 0, 7, 8};
    q.letters.letters['E' - 'A'].code_length = 6;
    q.letters.letters['F' - 'A'].codes = {0xD1, 1, 0, 0};
    q.letters.letters['F' - 'A'].code_length = 4;
    q.letters.table_unchanged = true;
    return q;
  };
  auto codes = [](const fonts::Qlx2WpFonts& q, char letter) {
    auto s = fonts::letter_code_sequence(q.letters, letter);
    return std::vector<uint8_t>(s.begin(), s.end());
  };
  const std::vector<uint8_t> courier = {0xD1, 1, 2, 0, 7, 8}, times_code = {0xD1, 1, 0, 0};
  const std::string to_row16 = times(16, "v"), to_row17 = "v";

  {
    SCOPED_TRACE("typing moves the row's code to the new letter and empties the old one");
    auto q = make();
    SnapshotConsole con;
    press(con, to_row16 + "m" + to_row17 + "e");
    fonts::run_font_screen(q, con);  // accepted when the keys run out
    EXPECT_FALSE(q.letters.table_unchanged);
    EXPECT_EQ(codes(q, 'M'), courier);
    EXPECT_EQ(codes(q, 'E'), times_code);
    EXPECT_TRUE(codes(q, 'F').empty());  // no row carries F any more
  }
  {
    SCOPED_TRACE("a cancel leaves the sequences as the typing left them");
    auto q = make();
    MemoryConsole con;
    press(con, to_row16 + "?" + to_row17 + "e");
    con.press(console::kKeyEsc);
    fonts::run_font_screen(q, con);
    EXPECT_TRUE(q.table.stop_flag);
    EXPECT_EQ(codes(q, 'E'), times_code);
    EXPECT_TRUE(codes(q, 'F').empty());
  }
  {
    SCOPED_TRACE("accept gives every letter the code of its last row");
    auto q = make();
    MemoryConsole con;
    press(con, to_row16 + "f" + to_row17 + "?");  // F typed over E, then over F's row "?"
    con.press_extended(console::kKeyF9);
    fonts::run_font_screen(q, con);
    EXPECT_EQ(codes(q, 'F'), courier);
    EXPECT_TRUE(codes(q, 'E').empty());
  }
  {
    SCOPED_TRACE("a key that changes nothing leaves the table unchanged");
    auto q = make();
    MemoryConsole con;
    press(con, "vv^3");
    con.press_extended(console::kKeyF9);
    fonts::run_font_screen(q, con);
    EXPECT_TRUE(q.letters.table_unchanged);
  }
}

}  // namespace
