// Runs a built program as a script would: in its own session (so no
// controlling terminal), standard input from /dev/null, standard output and
// standard error into strings.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shell_e2e {

struct Result {
  int exit_code = -1;
  std::string out, err;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string make_temp_dir(const char* stem) {
  std::string tmpl = (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
  return mkdtemp(tmpl.data());
}

// In a child process: runs the program at path with the arguments in place of
// the child; returns only when the exec failed.
inline void exec_program(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string argv0 = path;
  argv.push_back(argv0.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
}

// With `merged`, standard error goes into the same file as standard output
// (as `2>&1` does) and the whole of it comes back in `out`.
inline Result run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, bool merged = false) {
  const std::string out_path = cwd + "/.stdout", err_path = cwd + "/.stderr";
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(merged ? out : err, 2);
    exec_program(std::string(WPQLX_BIN_DIR) + "/" + program, args);
    _exit(127);
  }
  Result r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return r;
}

}  // namespace shell_e2e
