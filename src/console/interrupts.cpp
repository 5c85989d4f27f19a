#include "console/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace console {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

// A handler may do only what is safe inside a signal handler: the paths are
// kept in fixed storage and read there by unlink, the terminal is reset with
// write and tcsetattr. This state is process-wide because a signal is.
constexpr int kSlots = 4;
constexpr size_t kPathBytes = 4096 + 64;
struct TemporarySlot {
  std::atomic<bool> used{false};
  char path[kPathBytes];
};
TemporarySlot g_slots[kSlots];

int g_terminal_fd = -1;
termios g_terminal_mode{};
std::atomic<const char*> g_screen_end{nullptr};

void clean_up() {
  for (auto& slot : g_slots)
    if (slot.used.load()) unlink(slot.path);
  if (g_terminal_fd >= 0) {
    if (const char* end = g_screen_end.load()) {
      ssize_t ignored = write(g_terminal_fd, end, strlen(end));
      (void)ignored;
    }
    tcsetattr(g_terminal_fd, TCSANOW, &g_terminal_mode);
  }
}

void on_signal(int sig) {
  clean_up();
  _exit(128 + sig);
}

sigset_t run_ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void install_interrupt_handlers() {
  for (int sig : kSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigfillset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
}

void end_run_by_signal(int sig) {
  sigset_t set = run_ending_signals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
  clean_up();
  _exit(128 + sig);
}

int record_temporary_file(const char* path) {
  const size_t n = strlen(path);
  if (n >= kPathBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (g_slots[i].used.load()) continue;
    std::memcpy(g_slots[i].path, path, n + 1);
    g_slots[i].used.store(true);
    return i;
  }
  return -1;
}

void forget_temporary_file(int slot) {
  if (slot >= 0 && slot < kSlots) g_slots[slot].used.store(false);
}

void record_terminal(int fd, const termios& mode) {
  g_terminal_mode = mode;
  g_terminal_fd = fd;
}

void record_screen_end(const char* bytes) {
  g_screen_end.store(bytes);
}

}  // namespace console
