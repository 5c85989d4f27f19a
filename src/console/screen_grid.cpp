/*
 * Text lands in the cells at a 1-based cursor that stays on the screen, so col_ - 1 and row_ - 1
 * index without checks.
 */
#include "console/screen_grid.h"

namespace console {

void ScreenGrid::clear_screen() {
  for (auto& row : cells_)
    for (auto& c : row) c = Cell{' ', fg_, bg_};
  col_ = row_ = 1;
}

void ScreenGrid::clear_to_end_of_line() {
  for (int c = col_; c <= kColumns; ++c) cells_[row_ - 1][c - 1] = Cell{' ', fg_, bg_};
}

void ScreenGrid::go_to(int column, int row) {
  if (column >= 1 && column <= kColumns) col_ = column;
  if (row >= 1 && row <= kRows) row_ = row;
}

void ScreenGrid::line_feed() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  // The cursor stays on the bottom row; copying from the top down reads each row before it is
  // overwritten.
  for (int r = 1; r < kRows; ++r) cells_[r - 1] = cells_[r];
  for (auto& cell : cells_[kRows - 1]) cell = Cell{' ', fg_, bg_};
}

void ScreenGrid::put_char(uint8_t c) {
  if (c == '\r') {
    col_ = 1;
    return;
  }
  if (c == '\n') {
    line_feed();
    return;
  }
  cells_[row_ - 1][col_ - 1] = Cell{c, fg_, bg_};
  if (col_ < kColumns) {
    ++col_;
  } else {
    // Filling column 80 wraps at once, so a character there on row 25 already scrolls the screen.
    col_ = 1;
    line_feed();
  }
}

void ScreenGrid::put_string(std::string_view text) {
  for (char c : text) put_char(static_cast<uint8_t>(c));
}

void ScreenGrid::move_text(int left, int top, int right, int bottom, int dest_left, int dest_top) {
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom)
    return;
  // Copy through a snapshot so that overlapping blocks move as a whole.
  auto source = cells_;
  for (int r = top; r <= bottom; ++r) {
    int row = dest_top + (r - top);
    if (row < 1 || row > kRows) continue;
    for (int c = left; c <= right; ++c) {
      // Cells landing off the screen are dropped singly: with dest_left 79 only the first two
      // columns arrive.
      int col = dest_left + (c - left);
      if (col >= 1 && col <= kColumns) cells_[row - 1][col - 1] = source[r - 1][c - 1];
    }
  }
}

}  // namespace console
