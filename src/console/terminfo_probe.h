// What the terminal type (terminfo) says about the terminal on `fd`, asked
// without starting curses so that nothing is sent to the terminal.
#pragma once

namespace console {

// Whether terminfo knows the terminal and it can place the cursor; `colours`
// tells whether it has at least the eight basic colours.
bool terminal_can_draw(int fd, bool& colours);

}  // namespace console
