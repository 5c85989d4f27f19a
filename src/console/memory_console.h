// An in-memory 80x25 console for tests: a grid of cells with their colours and
// a queue of keys that a test fills before the screen code reads them.
#pragma once

#include <array>
#include <deque>
#include <string>

#include "console/console.h"

namespace console {

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = kLightGrey;
  uint8_t bg = kBlack;
};

class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(int mode = kColourTextMode, bool interactive = true);

  bool interactive() const override { return interactive_; }
  void full_screen_window() override;
  int text_mode() const override { return mode_; }
  void set_background(int colour) override { bg_ = static_cast<uint8_t>(colour & 15); }
  void set_text_colour(int colour) override { fg_ = static_cast<uint8_t>(colour & 15); }
  void clear_screen() override;
  void clear_to_end_of_line() override;
  void go_to(int column, int row) override;
  int cursor_column() const override { return col_; }
  int cursor_row() const override { return row_; }
  void put_char(uint8_t c) override;
  void put_string(std::string_view text) override;
  void move_text(int left, int top, int right, int bottom, int dest_left, int dest_top) override;
  void refresh() override { ++refreshes_; }
  int read_key() override;
  void write_text(std::string_view text) override { text_ += text; }

  // Test side.
  void press(int key) { keys_.push_back(key); }
  // An extended key: a zero code, then its scan code.
  void press_extended(int scan) { keys_.push_back(0); keys_.push_back(scan); }
  void press_string(std::string_view keys);
  const Cell& cell(int column, int row) const { return cells_[row - 1][column - 1]; }
  // Row text, 80 characters, exactly as shown.
  std::string row_text(int row) const;
  size_t keys_left() const { return keys_.size(); }
  int keys_read() const { return keys_read_; }
  // Everything sent through write_text.
  const std::string& text() const { return text_; }
  int current_background() const { return bg_; }
  int current_text_colour() const { return fg_; }

 private:
  int mode_;
  bool interactive_;
  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int col_ = 1, row_ = 1;
  uint8_t fg_ = kLightGrey, bg_ = kBlack;
  std::deque<int> keys_;
  int keys_read_ = 0;
  int refreshes_ = 0;
  std::string text_;
};

}  // namespace console
