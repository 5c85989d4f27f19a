// The console of the running program: the controlling terminal when there is
// one (ncurses, full screen only while a screen is shown), otherwise a console
// that draws nothing, returns from key waits at once and writes its plain
// output to standard error.
#pragma once

#include <memory>

#include "console/console.h"

namespace console {

std::unique_ptr<Console> open_program_console();

}  // namespace console
