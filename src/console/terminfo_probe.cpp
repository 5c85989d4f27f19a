#include "console/terminfo_probe.h"

// term.h names macros after terminfo capabilities (clear_screen, lines ...),
// so it stays in this file.
#include <curses.h>
#include <term.h>

namespace console {

bool terminal_can_draw(int fd, bool& colours) {
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) return false;
  const char* cup = tigetstr("cup");
  bool can_draw = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  colours = tigetnum("colors") >= 8;
  del_curterm(cur_term);
  return can_draw;
}

}  // namespace console
