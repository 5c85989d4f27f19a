// The console of the running program: the controlling terminal when there is
// one (ncurses, full screen only while a screen is shown), otherwise a console
// that draws nothing, returns from key waits at once and writes its plain
// output to standard error.
#pragma once

#include <memory>

#include "console/console.h"

namespace console {

// The terminal console when a person is there to see it: the controlling
// terminal can be opened, standard input is a terminal (a run fed from a
// file, a pipe or /dev/null is a script or a batch job, and nobody answers
// its key waits), and the terminal type is known and can place the cursor.
std::unique_ptr<Console> open_program_console();

// The console of a run without a terminal.
std::unique_ptr<Console> open_console_without_terminal();

}  // namespace console
