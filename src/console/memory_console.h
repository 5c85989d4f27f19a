// An in-memory 80x25 console for tests: a grid of cells with their colours and
// a queue of keys that a test fills before the screen code reads them.
#pragma once

#include <deque>
#include <string>

#include "console/console.h"
#include "console/screen_grid.h"

namespace console {

class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(int mode = kColourTextMode, bool interactive = true);

  bool interactive() const override { return interactive_; }
  void full_screen_window() override { ++full_screen_windows_; }
  int text_mode() const override { return mode_; }
  void set_background(int colour) override { grid_.set_background(colour); }
  void set_text_colour(int colour) override { grid_.set_text_colour(colour); }
  void clear_screen() override { grid_.clear_screen(); }
  void clear_to_end_of_line() override { grid_.clear_to_end_of_line(); }
  void go_to(int column, int row) override { grid_.go_to(column, row); }
  int cursor_column() const override { return grid_.column(); }
  int cursor_row() const override { return grid_.row(); }
  void put_char(uint8_t c) override { grid_.put_char(c); }
  void put_string(std::string_view text) override { grid_.put_string(text); }
  void move_text(int left, int top, int right, int bottom, int dest_left, int dest_top) override {
    grid_.move_text(left, top, right, bottom, dest_left, dest_top);
  }
  void refresh() override { ++refreshes_; }
  int read_key() override;
  void leave_screen() override { ++screens_left_; }
  void write_text(std::string_view text) override { text_ += text; }

  // Test side.
  void press(int key) { keys_.push_back(key); }
  // An extended key: a zero code, then its scan code.
  void press_extended(int scan) {
    keys_.push_back(0);
    keys_.push_back(scan);
  }
  void press_string(std::string_view keys);
  const Cell& cell(int column, int row) const { return grid_.cell(column, row); }
  // Row text, 80 characters, exactly as shown.
  std::string row_text(int row) const;
  size_t keys_left() const { return keys_.size(); }
  int keys_read() const { return keys_read_; }
  // Everything sent through write_text.
  const std::string& text() const { return text_; }
  int current_background() const { return grid_.background(); }
  int current_text_colour() const { return grid_.text_colour(); }
  int refreshes() const { return refreshes_; }
  int full_screen_windows() const { return full_screen_windows_; }
  int screens_left() const { return screens_left_; }

 private:
  int mode_;
  bool interactive_;
  ScreenGrid grid_;
  std::deque<int> keys_;
  int keys_read_ = 0;
  int refreshes_ = 0;
  int full_screen_windows_ = 0;
  int screens_left_ = 0;
  std::string text_;
};

}  // namespace console
