/*
 * Hands queued keys back in the order they were pressed and turns grid rows into text.
 */
#include "console/memory_console.h"

namespace console {

MemoryConsole::MemoryConsole(int mode, bool interactive) : mode_(mode), interactive_(interactive) {}

int MemoryConsole::read_key() {
  // A non-interactive console returns -1 even with keys queued, leaving them in place and
  // uncounted.
  if (!interactive_ || keys_.empty()) return -1;
  int k = keys_.front();
  keys_.pop_front();
  ++keys_read_;
  return k;
}

void MemoryConsole::press_string(std::string_view keys) {
  for (char c : keys) keys_.push_back(static_cast<uint8_t>(c));
}

std::string MemoryConsole::row_text(int row) const {
  std::string s;
  for (int c = 1; c <= kColumns; ++c) s += static_cast<char>(grid_.cell(c, row).ch);
  return s;
}

}  // namespace console
