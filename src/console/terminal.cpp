#include "console/terminal.h"

#include "console/memory_console.h"

namespace console {

// Placeholder until the terminal backend is built.
std::unique_ptr<Console> open_program_console() {
  return std::make_unique<MemoryConsole>(kMonoTextMode, false);
}

}  // namespace console
