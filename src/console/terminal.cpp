#include "console/terminal.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "console/cp437.h"
#include "console/files.h"
#include "console/interrupts.h"
#include "console/key_decoder.h"
#include "console/screen_grid.h"
#include "console/terminfo_probe.h"

namespace console {

namespace {

// No terminal: nothing is drawn and nobody presses keys. The cells are still
// kept so that screen code reading the cursor sees what it wrote.
class ConsoleWithoutTerminal : public Console {
 public:
  bool interactive() const override { return false; }
  void full_screen_window() override {}
  int text_mode() const override { return kMonoTextMode; }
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
  void refresh() override {}
  int read_key() override { return -1; }
  // Standard error is unbuffered: the text is gathered here and written in
  // large pieces.
  void write_text(std::string_view text) override {
    if (text.size() > pending_.size() - fill_) {
      flush_text();
      if (text.size() > pending_.size()) {
        write_all(STDERR_FILENO, text.data(), text.size());
        return;
      }
    }
    std::memcpy(pending_.data() + fill_, text.data(), text.size());
    fill_ += text.size();
  }
  void flush_text() override {
    write_all(STDERR_FILENO, pending_.data(), fill_);
    fill_ = 0;
  }
  ~ConsoleWithoutTerminal() override { flush_text(); }

 private:
  ScreenGrid grid_;
  // Not cleared: only the text put in is written out, and a short run
  // touches only the pages it fills.
  std::array<char, 65536> pending_;
  size_t fill_ = 0;
};

// PC palette index -> curses colour: the PC orders blue, green, cyan, red;
// curses orders red, green, yellow, blue.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

// The line drawing of code page 437 on a terminal that is not UTF-8.
chtype line_drawing(uint8_t c) {
  switch (c) {
    case 0xB3:
    case 0xBA:
      return ACS_VLINE;
    case 0xC4:
    case 0xCD:
      return ACS_HLINE;
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return ACS_ULCORNER;
    case 0xBF:
    case 0xBB:
    case 0xB7:
    case 0xB8:
      return ACS_URCORNER;
    case 0xC0:
    case 0xC8:
    case 0xD3:
    case 0xD4:
      return ACS_LLCORNER;
    case 0xD9:
    case 0xBC:
    case 0xBD:
    case 0xBE:
      return ACS_LRCORNER;
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
      return ACS_LTEE;
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
      return ACS_RTEE;
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return ACS_TTEE;
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return ACS_BTEE;
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8:
      return ACS_PLUS;
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return ACS_CKBOARD;
    case 0xDB:
      return ACS_BLOCK;
    case 0xF8:
      return ACS_DEGREE;
    case 0xF1:
      return ACS_PLMINUS;
    case 0xFE:
      return ACS_BULLET;
    default:
      return '?';
  }
}

class TerminalConsole : public Console, private KeyBytes {
 public:
  TerminalConsole(int fd, bool colours, bool utf8) : fd_(fd), colours_(colours), utf8_(utf8) {
    // A signal gives the terminal back in the mode it has now.
    termios mode{};
    if (tcgetattr(fd_, &mode) == 0) record_terminal(fd_, mode);
  }
  ~TerminalConsole() override;

  bool interactive() const override { return true; }
  void full_screen_window() override { in_view_ = true; }
  int text_mode() const override { return colours_ ? kColourTextMode : kMonoTextMode; }
  void set_background(int colour) override { grid_.set_background(colour); }
  void set_text_colour(int colour) override { grid_.set_text_colour(colour); }
  void clear_screen() override { drawn().clear_screen(); }
  void clear_to_end_of_line() override { drawn().clear_to_end_of_line(); }
  void go_to(int column, int row) override { drawn().go_to(column, row); }
  int cursor_column() const override { return grid_.column(); }
  int cursor_row() const override { return grid_.row(); }
  void put_char(uint8_t c) override { drawn().put_char(c); }
  void put_string(std::string_view text) override { drawn().put_string(text); }
  void move_text(int left, int top, int right, int bottom, int dest_left, int dest_top) override {
    drawn().move_text(left, top, right, bottom, dest_left, dest_top);
  }
  void refresh() override {
    if (in_view_) paint();
  }
  int read_key() override;
  void leave_screen() override;
  void write_text(std::string_view text) override {
    // Plain output ends a view, painted or not, so a later key wait keeps
    // the terminal in line mode.
    if (curses_active_ || in_view_) leave_screen();
    // The terminal gets what was written at most every few hundredths of a
    // second, which the eye cannot tell from at once.
    pending_.append(text);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ms = int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
    if (ms - last_flush_ms_ >= kFlushIntervalMs || pending_.size() > kTextBuffer) {
      flush_text();
      last_flush_ms_ = ms;
    }
  }
  void flush_text() override {
    write_all(fd_, pending_.data(), pending_.size());
    pending_.clear();
  }

 private:
  ScreenGrid& drawn() {
    in_view_ = true;
    return grid_;
  }
  bool start_curses();
  void set_curses_active(bool active) {
    curses_active_ = active;
    record_screen_end(active ? screen_end_.c_str() : nullptr);
  }
  int read_decoded_key();
  void follow_terminal_size();
  // Whether the terminal holds the 80x25 screen; its size in `columns` and
  // `rows` (0 when it cannot be asked, which counts as large enough).
  bool screen_fits(int& columns, int& rows) const;
  // A screen is due on a terminal too small for it: a one-line message says
  // so, and keys are ignored until the terminal is large enough (true, the
  // screen is painted) or Esc is pressed (false).
  bool wait_for_room();
  void show_size_message(int columns, int rows);
  void paint();
  void paint_cell(int row, int column, const Cell& cell);
  short colour_pair(int fg, int bg);
  int next_byte() override;
  int next_byte_soon() override;

  int fd_;
  bool colours_;
  bool utf8_;
  ScreenGrid grid_;
  KeyDecoder decoder_;
  bool in_view_ = false;        // something was drawn since the last view ended
  bool curses_active_ = false;  // curses owns the terminal (between start and endwin)
  bool curses_failed_ = false;
  SCREEN* screen_ = nullptr;
  FILE* curses_out_ = nullptr;
  FILE* curses_in_ = nullptr;
  bool sixteen_colours_ = false;
  std::array<short, 256> pairs_{};  // by curses background * 16 + foreground; 0 = none yet
  short next_pair_ = 1;
  static constexpr int64_t kFlushIntervalMs = 40;
  static constexpr size_t kTextBuffer = 65536;
  std::string pending_;
  int64_t last_flush_ms_ = 0;
  // What ends the full screen on this terminal when a signal ends the run
  // while it is shown (endwin may not be called from a signal handler).
  std::string screen_end_;
};

TerminalConsole::~TerminalConsole() {
  flush_text();
  if (screen_) {
    if (curses_active_) endwin();
    delscreen(screen_);
  }
  if (curses_out_) std::fclose(curses_out_);
  if (curses_in_) std::fclose(curses_in_);
  ::close(fd_);
}

bool TerminalConsole::start_curses() {
  flush_text();
  if (curses_failed_) return false;
  if (screen_) {
    if (!curses_active_) {
      // Back from line mode: the terminal shows other text now, so the next
      // update redraws every cell.
      clearok(curscr, TRUE);
      set_curses_active(true);
    }
    return true;
  }
  int out_fd = dup(fd_), in_fd = dup(fd_);
  curses_out_ = out_fd >= 0 ? fdopen(out_fd, "w") : nullptr;
  curses_in_ = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
  if (curses_out_) screen_ = newterm(nullptr, curses_out_, curses_in_ ? curses_in_ : stdin);
  if (!screen_) {
    curses_failed_ = true;
    return false;
  }
  set_term(screen_);
  raw();  // Ctrl-C and Ctrl-S are keys too: the terminal is never left in curses mode by them
  noecho();
  nonl();
  typeahead(-1);  // keys waiting must not hold back the screen update
  curs_set(1);
  if (colours_ && has_colors()) {
    start_color();
    sixteen_colours_ = COLORS >= 16;
  } else {
    colours_ = false;
  }
  for (const char* cap : {"rmcup", "sgr0", "cnorm"}) {
    const char* bytes = tigetstr(cap);
    if (bytes != nullptr && bytes != reinterpret_cast<const char*>(-1)) screen_end_ += bytes;
  }
  screen_end_ += "\r\n";
  set_curses_active(true);
  return true;
}

void TerminalConsole::follow_terminal_size() {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  if (ws.ws_row != LINES || ws.ws_col != COLS) {
    resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
  }
}

short TerminalConsole::colour_pair(int fg, int bg) {
  int index = bg * 16 + fg;
  if (pairs_[static_cast<size_t>(index)] == 0) {
    if (next_pair_ >= COLOR_PAIRS) return 0;
    init_pair(next_pair_, static_cast<short>(fg), static_cast<short>(bg));
    pairs_[static_cast<size_t>(index)] = next_pair_++;
  }
  return pairs_[static_cast<size_t>(index)];
}

void TerminalConsole::paint_cell(int row, int column, const Cell& cell) {
  attr_t attr = A_NORMAL;
  short pair = 0;
  if (colours_) {
    int fg = kCursesColour[cell.fg & 7], bg = kCursesColour[cell.bg & 7];
    if (cell.fg & 8) {
      if (sixteen_colours_) {
        fg += 8;
      } else {
        attr |= A_BOLD;
      }
    }
    if ((cell.bg & 8) && sixteen_colours_) bg += 8;
    pair = colour_pair(fg, bg);
  } else {
    // Monochrome: a lit background is shown reversed, a bright text colour bold.
    if (cell.bg != kBlack) attr |= A_REVERSE;
    if (cell.fg & 8) attr |= A_BOLD;
  }
  if (utf8_) {
    wchar_t text[2] = {static_cast<wchar_t>(kCp437ToUnicode[cell.ch]), 0};
    cchar_t cc;
    setcchar(&cc, text, attr, pair, nullptr);
    mvadd_wch(row, column, &cc);
  } else {
    chtype ch = (cell.ch >= 0x20 && cell.ch < 0x7F) ? cell.ch
                : cell.ch == 0                      ? ' '
                                                    : line_drawing(cell.ch);
    attr_set(attr, pair, nullptr);
    mvaddch(row, column, ch);
    attr_set(A_NORMAL, 0, nullptr);
  }
}

bool TerminalConsole::screen_fits(int& columns, int& rows) const {
  winsize ws{};
  columns = rows = 0;
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return true;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return columns >= kColumns && rows >= kRows;
}

// In place of a screen that would be cut off (and a cursor moving on rows
// nobody sees), one line on the cleared terminal.
void TerminalConsole::show_size_message(int columns, int rows) {
  if (!start_curses()) return;
  follow_terminal_size();
  const std::string text = "Needs 80x25 (terminal is " + std::to_string(columns) + "x" +
                           std::to_string(rows) + "); /e converts without screens";
  attr_set(A_NORMAL, 0, nullptr);
  erase();
  mvaddnstr(0, 0, text.c_str(), COLS);
  move(0, 0);
  wnoutrefresh(stdscr);
  doupdate();
}

bool TerminalConsole::wait_for_room() {
  int columns = 0, rows = 0;
  if (screen_fits(columns, rows)) return true;
  show_size_message(columns, rows);
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int r = poll(&p, 1, 100);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) {
      int now_columns = 0, now_rows = 0;
      if (screen_fits(now_columns, now_rows)) {
        paint();
        return true;
      }
      if (now_columns != columns || now_rows != rows) {
        columns = now_columns;
        rows = now_rows;
        show_size_message(columns, rows);
      }
      continue;
    }
    unsigned char b;
    const ssize_t n = ::read(fd_, &b, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n != 1) return false;  // the terminal is gone
    if (b != kKeyEsc) continue;
    // A lone Esc cancels; the escape sequence of another key is dropped
    // with its bytes.
    if (next_byte_soon() < 0) return false;
    while (next_byte_soon() >= 0) {
    }
  }
}

// Shows the 80x25 cells; a terminal too small for them shows the size
// message instead.
void TerminalConsole::paint() {
  int columns = 0, rows_now = 0;
  if (!screen_fits(columns, rows_now)) {
    show_size_message(columns, rows_now);
    return;
  }
  if (!start_curses()) return;
  follow_terminal_size();
  int rows = LINES < kRows ? LINES : kRows;
  int cols = COLS < kColumns ? COLS : kColumns;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) paint_cell(r, c, grid_.cell(c + 1, r + 1));
  int cursor_row = grid_.row() - 1, cursor_col = grid_.column() - 1;
  move(cursor_row < rows ? cursor_row : rows - 1, cursor_col < cols ? cursor_col : cols - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalConsole::leave_screen() {
  if (curses_active_) {
    endwin();
    set_curses_active(false);
  }
  in_view_ = false;
}

// Ctrl-C arrives as a byte while a screen or a key wait has the terminal in raw
// mode: it ends the run as the interrupt signal does, and is no key.
int TerminalConsole::read_key() {
  if (decoder_.pending()) return decoder_.read_key(*this);
  const int key = read_decoded_key();
  if (key == 3) {
    leave_screen();
    end_run_by_signal(SIGINT);
  }
  return key;
}

int TerminalConsole::read_decoded_key() {
  flush_text();
  if (decoder_.pending()) return decoder_.read_key(*this);
  if (in_view_) {
    paint();
    if (!wait_for_room()) return kKeyEsc;
  }
  if (curses_active_) return decoder_.read_key(*this);
  // A key wait outside a screen (after a fatal message): the terminal stays
  // in line mode; only echo and line editing are off while the key is read.
  termios saved{};
  bool have_mode = tcgetattr(fd_, &saved) == 0;
  if (have_mode) {
    termios raw_mode = saved;
    raw_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw_mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
    raw_mode.c_cc[VMIN] = 1;
    raw_mode.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &raw_mode);
  }
  int key = decoder_.read_key(*this);
  if (have_mode) tcsetattr(fd_, TCSANOW, &saved);
  return key;
}

int TerminalConsole::next_byte() {
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, 250);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) {
      // While waiting, follow a resized terminal; one made too small for
      // the screen waits until there is room again, and Esc there reaches
      // the screen as Esc.
      if (curses_active_ && in_view_) {
        paint();
        if (!wait_for_room()) return kKeyEsc;
      }
      continue;
    }
    unsigned char b;
    ssize_t n = ::read(fd_, &b, 1);
    if (n == 1) return b;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return -1;  // the terminal is gone
  }
}

int TerminalConsole::next_byte_soon() {
  // The bytes of one key's sequence arrive together; 50 ms tells them from
  // a lone Esc followed by another key.
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, 50);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return -1;
  unsigned char b;
  return ::read(fd_, &b, 1) == 1 ? b : -1;
}

// A UTF-8 terminal shows code page 437 as Unicode; only that character-type
// locale is taken over from the environment, any other leaves the program in
// the "C" locale, where bytes keep their plain meaning.
bool take_utf8_locale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
    return true;
  std::setlocale(LC_CTYPE, "C");
  return false;
}

}  // namespace

std::unique_ptr<Console> open_console_without_terminal() {
  // Made without value-initialisation, which would clear the text buffer
  // first; every field but that buffer has its own initialiser.
  return std::make_unique_for_overwrite<ConsoleWithoutTerminal>();
}

std::unique_ptr<Console> open_program_console() {
  if (!isatty(STDIN_FILENO)) return open_console_without_terminal();
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return open_console_without_terminal();
  bool colours = false;
  if (!terminal_can_draw(fd, colours)) {
    ::close(fd);
    return open_console_without_terminal();
  }
  bool utf8 = take_utf8_locale();
  return std::make_unique<TerminalConsole>(fd, colours, utf8);
}

}  // namespace console
