#include "console/memory_console.h"

#include <vector>

namespace console {

MemoryConsole::MemoryConsole(int mode, bool interactive) : mode_(mode), interactive_(interactive) {}

void MemoryConsole::full_screen_window() {}

void MemoryConsole::clear_screen() {
  for (auto& row : cells_)
    for (auto& c : row) c = Cell{' ', fg_, bg_};
  col_ = row_ = 1;
}

void MemoryConsole::clear_to_end_of_line() {
  for (int c = col_; c <= kColumns; ++c) cells_[row_ - 1][c - 1] = Cell{' ', fg_, bg_};
}

void MemoryConsole::go_to(int column, int row) {
  if (column >= 1 && column <= kColumns) col_ = column;
  if (row >= 1 && row <= kRows) row_ = row;
}

void MemoryConsole::put_char(uint8_t c) {
  if (c == '\r') {
    col_ = 1;
    return;
  }
  if (c == '\n') {
    if (row_ < kRows) {
      ++row_;
    } else {
      for (int r = 1; r < kRows; ++r) cells_[r - 1] = cells_[r];
      for (auto& cell : cells_[kRows - 1]) cell = Cell{' ', fg_, bg_};
    }
    return;
  }
  cells_[row_ - 1][col_ - 1] = Cell{c, fg_, bg_};
  if (col_ < kColumns) {
    ++col_;
  } else {
    col_ = 1;
    put_char('\n');
  }
}

void MemoryConsole::put_string(std::string_view text) {
  for (char c : text) put_char(static_cast<uint8_t>(c));
}

void MemoryConsole::move_text(int left, int top, int right, int bottom, int dest_left,
                              int dest_top) {
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom)
    return;
  std::vector<std::vector<Cell>> block;
  for (int r = top; r <= bottom; ++r)
    block.emplace_back(cells_[r - 1].begin() + (left - 1), cells_[r - 1].begin() + right);
  for (int r = 0; r < static_cast<int>(block.size()); ++r) {
    int row = dest_top + r;
    if (row < 1 || row > kRows) continue;
    for (int c = 0; c < static_cast<int>(block[r].size()); ++c) {
      int col = dest_left + c;
      if (col >= 1 && col <= kColumns) cells_[row - 1][col - 1] = block[r][c];
    }
  }
}

int MemoryConsole::read_key() {
  if (!interactive_ || keys_.empty()) return -1;
  int k = keys_.front();
  keys_.pop_front();
  ++keys_read_;
  return k;
}

void MemoryConsole::press_string(std::string_view keys) {
  for (char c : keys) keys_.push_back(static_cast<uint8_t>(c));
}

std::string MemoryConsole::row_text(int row) const {
  std::string s;
  for (const auto& c : cells_[row - 1]) s += static_cast<char>(c.ch);
  return s;
}

}  // namespace console
