// The 80x25 cells of the PC text screen with a cursor and the current colours:
// what both the in-memory console and the terminal console draw into.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace console {

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = kLightGrey;
  uint8_t bg = kBlack;
  bool operator==(const Cell&) const = default;
};

class ScreenGrid {
 public:
  void set_background(int colour) { bg_ = static_cast<uint8_t>(colour & 15); }
  void set_text_colour(int colour) { fg_ = static_cast<uint8_t>(colour & 15); }
  int background() const { return bg_; }
  int text_colour() const { return fg_; }
  void clear_screen();
  void clear_to_end_of_line();
  // Positions outside the screen leave that coordinate unchanged.
  void go_to(int column, int row);
  int column() const { return col_; }
  int row() const { return row_; }
  // CR returns to column 1, LF moves down (scrolling at the bottom row), any
  // other byte is a character; writing past column 80 wraps to the next row.
  void put_char(uint8_t c);
  void put_string(std::string_view text);
  void move_text(int left, int top, int right, int bottom, int dest_left, int dest_top);
  const Cell& cell(int column, int row) const { return cells_[row - 1][column - 1]; }

 private:
  void line_feed();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int col_ = 1, row_ = 1;
  uint8_t fg_ = kLightGrey, bg_ = kBlack;
};

}  // namespace console
