// What a signal that ends the run (Ctrl-C, kill, a closed terminal or pipe, a
// file size limit) must still do: remove the temporary files of the outputs
// not yet complete, so that the old files stay as they were and no half
// document is left, and give the terminal back in the mode it had. The run
// then ends with exit status 128 + the signal number, as shells report a
// program stopped by a signal.
#pragma once

#include <termios.h>

namespace console {

// Installs the handlers of SIGINT, SIGTERM, SIGHUP, SIGPIPE and SIGXFSZ. A
// signal the program was started with ignored (a job started with nohup or
// in the background) stays ignored.
void install_interrupt_handlers();

// Ends the run as the signal `sig` does: Ctrl-C read as a key on a screen or
// at a key wait, where the terminal delivers it as a byte.
[[noreturn]] void end_run_by_signal(int sig);

// The temporary files a signal removes: a slot per file, recorded once it is
// created and forgotten once it is renamed over its name or removed (a
// signal in between finds no file of that name and removes nothing else).
// -1 when the path does not fit (it is then removed only by the program
// itself).
int record_temporary_file(const char* path);
void forget_temporary_file(int slot);

// The terminal a signal gives back: its descriptor and the mode it had when
// the program took it.
void record_terminal(int fd, const termios& mode);
// While a full screen is shown: the bytes that end it on this terminal
// (leave the alternate screen, plain colours, a visible cursor); null when
// none is shown.
void record_screen_end(const char* bytes);

}  // namespace console
