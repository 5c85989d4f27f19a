// A program on a real terminal: an 80x25 (or other) tmux session of its own,
// whose screen the tests read with capture-pane and type into with send-keys.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace shell_e2e {

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Output of a shell command.
inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Polls until `done` holds or about ten seconds have passed.
inline bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

class TmuxSession {
 public:
  explicit TmuxSession(const std::string& dir) : socket_(dir + "/tmux.sock") {}
  ~TmuxSession() { tmux("kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string tmux(const std::string& args) const {
    return command_output("tmux -f /dev/null -S " + shell_quote(socket_) + " " + args +
                          " 2>/dev/null </dev/null");
  }
  // Runs a shell command line in a new terminal of the given size.
  bool start(const std::string& command, int columns = 80, int rows = 25) const {
    tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         shell_quote(command));
    return !tmux("list-sessions").empty();
  }
  std::string screen() const { return tmux("capture-pane -p"); }
  std::string screen_with_colours() const { return tmux("capture-pane -p -e"); }
  std::vector<std::string> rows() const {
    std::vector<std::string> rows;
    std::string row;
    for (char c : screen()) {
      if (c == '\n') {
        rows.push_back(row);
        row.clear();
      } else {
        row += c;
      }
    }
    return rows;
  }
  void keys(const std::string& names) const { tmux("send-keys " + names); }

 private:
  std::string socket_;
};

}  // namespace shell_e2e
