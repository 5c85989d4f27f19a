// The font assignment screen. Lines 4 to 24 show 21 rows of the font table
// from `list_top` on, every row on its own line (a row with no text to show
// as an empty one), so that the row under the cursor is always
// `cursor_line` - 4 + `list_top`.
#include "fonts/font_screen.h"

#include <algorithm>
#include <string>

namespace fonts {

namespace {

using console::Console;

constexpr int kFirstListLine = 4;
constexpr int kLastListLine = 24;
constexpr int kListLines = kLastListLine - kFirstListLine + 1;
constexpr int kLetterColumn = 17;
constexpr int kRightFrameColumn = 78;
constexpr int kTextWidth = kRightFrameColumn - kLetterColumn;

// Code page 437 line drawing.
constexpr char kTopLeft = '\xC9', kHorizontal = '\xCD', kTopRight = '\xBB', kVertical = '\xBA',
               kBottomLeft = '\xC8', kBottomRight = '\xBC';

constexpr std::string_view kHelpText =
    "Move up/dn arrow keys type QLX font letter -- Esc = Cancel, F9 = Accept";
constexpr std::string_view kTitleText = "QLX font char =  WordPerfect Font Name";
constexpr std::string_view kPageHint = "Press PgDn for more fonts";

struct Pair {
  int background, foreground;
};

struct Colours {
  Pair highlight, rows, frame;
};

constexpr Colours kNormalColours{{15, 0}, {0, 7}, {0, 7}};
constexpr Colours kColourModeColours{{9, 10}, {9, 15}, {9, 11}};

// Takes "?" and the letters B to Z in either case, except G, K and T. The letter is not folded
// here, so a typed "f" goes into the row in lower case; letter_index treats both cases alike.
bool typable_letter(int key) {
  if (key == '?') return true;
  int upper = (key >= 'a' && key <= 'z') ? key - 32 : key;
  return upper >= 'B' && upper <= 'Z' && upper != 'G' && upper != 'K' && upper != 'T';
}

// The font change code a row holds after its name: 0xD1, 1, a length word.
std::span<const uint8_t> row_font_change_code(const Row& row) {
  // A code shorter than four bytes has no complete length word and counts as none, which also
  // keeps code[1] within the span.
  auto code = row_font_code(row);
  if (code.size() < 4 || code[1] != 1) return {};
  return code;
}

// The old bytes are zeroed first so that a shorter code leaves no tail of a longer one. An empty
// `code` therefore clears the letter. The index is not checked here; callers pass only results of
// letter_index that are 0 or more.
void set_letter_codes(LetterTable& letters, int index, std::span<const uint8_t> code) {
  LetterData& data = letters.letters[index];
  data.codes.fill(0);
  size_t n = std::min(code.size(), data.codes.size());
  std::copy_n(code.begin(), n, data.codes.begin());
  data.code_length = static_cast<uint16_t>(n);
}

// Runs one session of the screen over a table it does not own. Typed letters go into the rows at
// once, so accepting only has to bring the letter codes into line with them. The position is held
// in list_top_ and cursor_line_ together, and a change to either one alone moves the cursor to
// another row.
class FontScreen {
 public:
  FontScreen(FontTable& table, LetterTable* letters, Console& console)
      : table_(table),
        letters_(letters),
        console_(console),
        colours_(console.text_mode() == console::kColourTextMode ? kColourModeColours
                                                                 : kNormalColours),
        row_count_(std::min<int>(table.font_count, kRows)) {}

  void run() {
    if (!console_.interactive()) {
      accept();
      return;
    }
    open();
    while (true) {
      int key = console_.read_key();
      if (key < 0) {
        // No key can come any more: as when there is no terminal.
        restore();
        accept();
        return;
      }
      // A zero announces an extended key, whose scan code comes with the next read. If input ends
      // between the two, the negative scan is handled like an accept.
      if (key == 0) {
        int scan = console_.read_key();
        if (scan == console::kKeyF7 || scan == console::kKeyF9 || scan < 0) {
          restore();
          accept();
          return;
        }
        if (scan == console::kKeyF1) {
          cancel();
          return;
        }
        extended_key(scan);
      } else if (key == console::kKeyEsc) {
        cancel();
        return;
      } else {
        plain_key(key);
      }
      // Drawing leaves the console's cursor elsewhere, so it is put back on the letter after each
      // key.
      console_.go_to(kLetterColumn, cursor_line_);
      console_.refresh();
    }
  }

 private:
  int cursor_row() const { return cursor_line_ - kFirstListLine + list_top_; }
  int last_shown() const { return std::min(list_top_ + kListLines - 1, row_count_ - 1); }
  bool rows_below() const { return last_shown() < row_count_ - 1; }

  void colour(Pair pair) {
    console_.set_background(pair.background);
    console_.set_text_colour(pair.foreground);
  }

  void open() {
    console_.full_screen_window();
    colour(colours_.frame);
    console_.clear_screen();
    console_.go_to(1, 1);
    console_.put_string(" " + std::string(1, kTopLeft) + std::string(75, kHorizontal) +
                        std::string(1, kTopRight));
    framed_text(2, kHelpText);
    // The title has 38 characters; 33 spaces bring it to the 71 of the help text, so that both
    // right borders stand in column 78.
    framed_text(3, std::string(kTitleText) + std::string(33, ' '));
    draw_list();
    console_.go_to(kLetterColumn, kFirstListLine);
    console_.refresh();
  }

  void framed_text(int line, std::string_view text) {
    console_.go_to(1, line);
    colour(colours_.frame);
    console_.put_string(" " + std::string(1, kVertical) + "  ");
    colour(colours_.highlight);
    console_.put_string(text);
    colour(colours_.frame);
    console_.put_string("  " + std::string(1, kVertical));
  }

  void draw_bottom() {
    console_.go_to(1, 25);
    colour(colours_.frame);
    if (!rows_below()) {
      // Column 80 of the last line is never written: the screen would scroll.
      console_.put_string(" " + std::string(1, kBottomLeft) + std::string(75, kHorizontal) +
                          std::string(1, kBottomRight) + " ");
      return;
    }
    // The 26 and 24 line characters around the 25 of the hint make up the same 75 as the plain
    // border.
    console_.put_string(" " + std::string(1, kBottomLeft) + std::string(26, kHorizontal));
    colour(colours_.highlight);
    console_.put_string(kPageHint);
    colour(colours_.frame);
    console_.put_string(std::string(24, kHorizontal) + std::string(1, kBottomRight));
  }

  void draw_line(int line) {
    int row = list_top_ + line - kFirstListLine;
    console_.go_to(1, line);
    colour(colours_.frame);
    // Lines past the last row are drawn blank rather than skipped, because scrolling may have left
    // an earlier row's text there.
    if (row >= row_count_) {
      console_.put_string(" " + std::string(1, kVertical) + std::string(75, ' ') +
                          std::string(1, kVertical));
      return;
    }
    console_.put_string(" " + std::string(1, kVertical) + std::string(14, ' '));
    std::string_view text = row_shown_text(table_.rows[row]);
    text = text.substr(0, std::min<size_t>(text.size(), kTextWidth));
    colour(colours_.rows);
    console_.put_string(text);
    // Padding to the full 61 columns wipes the rest of a longer text drawn here before.
    console_.put_string(std::string(kTextWidth - text.size(), ' '));
    colour(colours_.frame);
    console_.put_char(static_cast<uint8_t>(kVertical));
  }

  void draw_list() {
    for (int line = kFirstListLine; line <= kLastListLine; ++line) draw_line(line);
    draw_bottom();
  }

  void extended_key(int scan) {
    switch (scan) {
      case console::kKeyUp:
        if (cursor_line_ > kFirstListLine) {
          --cursor_line_;
        } else if (list_top_ > 0) {
          --list_top_;
          draw_list();
        }
        break;
      case console::kKeyDown:
        if (cursor_line_ < kLastListLine) {
          // Below a short list the remaining lines are blank, so the cursor moves down only if a
          // row follows.
          if (cursor_row() + 1 < row_count_) ++cursor_line_;
        } else if (rows_below()) {
          ++list_top_;
          draw_list();
        }
        break;
      case console::kKeyPgUp:
        // The list moves down a line; the cursor goes with its row.
        if (list_top_ > 0) {
          --list_top_;
          cursor_line_ = std::min(cursor_line_ + 1, kLastListLine);
          draw_list();
        }
        break;
      case console::kKeyPgDn:
        // The list moves up a line; the cursor goes with its row unless it is
        // on the first line already.
        if (cursor_row() + 1 < row_count_ || cursor_line_ != kFirstListLine) {
          if (cursor_line_ != kFirstListLine) --cursor_line_;
          ++list_top_;
          draw_list();
        }
        break;
      default:
        break;
    }
  }

  void plain_key(int key) {
    // The digits move by a whole list of 21 rows, while the PgUp and PgDn scan codes scroll by one
    // line. Neither digit passes typable_letter, so no font letter is lost to them.
    if (key == '9') {
      page_up();
    } else if (key == '3') {
      page_down();
    } else if (typable_letter(key)) {
      type_letter(static_cast<uint8_t>(key));
    }
  }

  void page_up() {
    if (list_top_ > kListLines - 1) {
      list_top_ -= kListLines;
    } else {
      int row = cursor_row() - kListLines;
      list_top_ = 0;
      cursor_line_ = row >= 0 ? row + kFirstListLine : kFirstListLine;
    }
    draw_list();
  }

  void page_down() {
    int following = row_count_ - 1 - cursor_row();
    if (following <= kListLines + 1)
      list_top_ = row_count_ - 1 - (cursor_line_ - kFirstListLine);
    else
      list_top_ += kListLines;
    draw_list();
  }

  void type_letter(uint8_t letter) {
    int row = cursor_row();
    if (row < 0 || row >= row_count_) return;
    colour(colours_.rows);
    console_.go_to(kLetterColumn, cursor_line_);
    console_.put_char(letter);
    Row& text = table_.rows[row];
    uint8_t previous = text[0];
    text[0] = letter;
    if (letters_ == nullptr) return;
    int old_index = letter_index(previous);
    // The old letter is cleared before the new one is set, so typing the same letter again refills
    // it from the row's code. Another row may still carry the old letter; accept() gives it that
    // row's code again.
    if (old_index >= 0) set_letter_codes(*letters_, old_index, {});
    int new_index = letter_index(letter);
    auto code = row_font_change_code(text);
    if (new_index >= 0 && !code.empty()) set_letter_codes(*letters_, new_index, code);
    letters_->table_unchanged = false;
  }

  void restore() {
    console_.set_background(console::kBlack);
    console_.set_text_colour(console::kLightGrey);
    console_.clear_screen();
    console_.refresh();
    console_.leave_screen();
  }

  // Touches no console, so it works after restore() and without a terminal. It never clears a
  // letter: one whose rows hold no font change code keeps what it had. If rows 20 and 30 both
  // begin with F and have codes, the code of row 30 stays.
  void accept() {
    if (letters_ == nullptr) return;
    // Every letter takes the font change code of its last row that has one.
    for (int r = 0; r < row_count_; ++r) {
      const Row& row = table_.rows[r];
      int index = letter_index(row[0]);
      auto code = row_font_change_code(row);
      if (index >= 0 && !code.empty()) set_letter_codes(*letters_, index, code);
    }
  }

  void cancel() {
    table_.stop_flag = true;
    restore();
  }

  FontTable& table_;
  LetterTable* letters_;
  Console& console_;
  Colours colours_;
  // Taken once at construction and capped at kRows; the screen changes letters but adds or removes
  // no rows.
  int row_count_;
  int list_top_ = 0;
  int cursor_line_ = kFirstListLine;
};

}  // namespace

void run_font_screen(FontTable& table, LetterTable* letters, console::Console& console) {
  FontScreen(table, letters, console).run();
}

void run_font_screen(Wp2QlxFonts& fonts, console::Console& console) {
  // The null letter table makes type_letter() and accept() leave out the letter codes, so only the
  // rows change.
  run_font_screen(fonts.table, nullptr, console);
}

void run_font_screen(Qlx2WpFonts& fonts, console::Console& console) {
  run_font_screen(fonts.table, &fonts.letters, console);
}

}  // namespace fonts
