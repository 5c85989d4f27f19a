// The text console the programs talk to: an 80x25 screen of cells in the PC's
// 16-colour palette, and a keyboard whose extended keys arrive as a zero code
// followed by the PC scan code.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// Colours of the PC text-mode palette.
enum Colour : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// Scan codes of the extended keys the screens use (delivered after a zero code).
enum ScanCode : int {
  kKeyUp = 72,
  kKeyDown = 80,
  kKeyPgUp = 73,
  kKeyPgDn = 81,
  kKeyF1 = 59,
  kKeyF7 = 65,
  kKeyF9 = 67,
};
constexpr int kKeyEsc = 27;

constexpr int kColumns = 80;
constexpr int kRows = 25;
// The 80-column colour text mode; any other mode is treated as monochrome.
constexpr int kColourTextMode = 3;
constexpr int kMonoTextMode = 7;

// All coordinates are 1-based, as on the PC screen: column 1-80, row 1-25.
// Characters are code page 437 bytes; the backend shows them as it can.
class Console {
 public:
  virtual ~Console() = default;

  // Whether a person can see the screen and press keys. Without one, nothing
  // is drawn and no key is waited for.
  virtual bool interactive() const = 0;

  // Select the whole screen as the text window.
  virtual void full_screen_window() = 0;
  // The current text mode: kColourTextMode on a colour display.
  virtual int text_mode() const = 0;
  virtual void set_background(int colour) = 0;
  virtual void set_text_colour(int colour) = 0;
  virtual void clear_screen() = 0;          // in the current colours, cursor to 1,1
  virtual void clear_to_end_of_line() = 0;  // from the cursor, in the current colours
  virtual void go_to(int column, int row) = 0;
  virtual int cursor_column() const = 0;
  virtual int cursor_row() const = 0;
  // Write at the cursor in the current colours. CR returns to column 1, LF moves
  // down a row (scrolling at the bottom); other bytes are shown as characters.
  virtual void put_char(uint8_t c) = 0;
  virtual void put_string(std::string_view text) = 0;
  // Copy the block left..right x top..bottom so that its top-left lands at dest.
  virtual void move_text(int left, int top, int right, int bottom, int dest_left, int dest_top) = 0;
  // Make what was drawn visible (a no-op where output is immediate).
  virtual void refresh() = 0;
  // Read one key without echo: a plain key's code, or 0 for an extended key whose
  // scan code the next call returns. Returns -1 when no key can ever come.
  virtual int read_key() = 0;

  // End a full-screen view: the terminal goes back to line mode so that plain
  // console output and standard error show normally. Drawing again (or a key
  // read after drawing) starts a new view. Plain output and the messages on
  // standard error leave the view by themselves.
  virtual void leave_screen() {}

  // Plain console output outside the full-screen views: the "Converting" line,
  // the progress count, the too-many-fonts texts.
  // It may be held back a little: flush_text shows everything written so far.
  virtual void write_text(std::string_view text) = 0;
  virtual void flush_text() {}
};

}  // namespace console
