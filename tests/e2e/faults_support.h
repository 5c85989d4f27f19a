// Runs of the built programs under conditions a user's machine can impose:
// resource limits (file size, descriptors), another user's rights, a small
// file system that fills up. Each run reports what the program printed, its
// exit code and its peak memory.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/shell_process.h"

namespace faults_e2e {

namespace fs = std::filesystem;

// The text a fatal report leaves on standard error without a terminal: the
// prompt, which no key wait follows, ends with a line feed.
inline std::string fatal_text(const std::string& message) {
  return "\n" + message + ".\n\nPress any key to return to Quillex.\n";
}

struct Conditions {
  std::optional<rlim_t> max_descriptors;  // RLIMIT_NOFILE
  std::optional<rlim_t> max_file_size;    // RLIMIT_FSIZE; SIGXFSZ is ignored, so
                                          // writes past it are short, then EFBIG
  bool as_nobody = false;                 // run with uid and gid 65534
  // Measure the program's own peak resident size (VmHWM just before it
  // exits, seen by tracing it). ru_maxrss from wait4 would not do: it also
  // counts the forked copy of the test process before the exec.
  bool measure_peak = false;
  // Standard input and output closed, as a daemon may start a program; the
  // first files the program opens then get descriptors 0 and 1.
  bool input_and_output_closed = false;
  // Seconds after which the program is killed (SIGALRM); 0 for no limit.
  unsigned time_limit = 0;
};

struct Result {
  int exit_code = -1;   // -1 when the program did not exit normally
  bool started = true;  // false when the program could not be run as asked
  std::string out, err;
  long peak_kb = -1;  // with measure_peak; -1 when it could not be measured
};

// VmHWM of a live process, in KB; -1 when not found.
inline long peak_resident_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

inline std::string program_path(const std::string& program) {
  return std::string(WPQLX_BIN_DIR) + "/" + program;
}

// Runs a program as shell_e2e::run_program does (own session, standard input
// from /dev/null), its standard output and error in files of `log_dir`
// (default: cwd; their names begin with "." so no wildcard takes them).
inline Result run(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const Conditions& conditions = {},
                  std::string log_dir = {}) {
  if (log_dir.empty()) log_dir = cwd;
  const std::string out_path = log_dir + "/.stdout", err_path = log_dir + "/.stderr";
  std::string path = program_path(program);
  // The user "nobody" may not reach the build folder (a clone inside a
  // private folder): it runs a copy of the program from a folder it can read.
  std::string nobody_dir;
  if (conditions.as_nobody) {
    nobody_dir = shell_e2e::make_temp_dir("wpqlx-nobody");
    fs::permissions(nobody_dir, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const std::string copy = nobody_dir + "/" + program;
    fs::copy_file(path, copy);
    path = copy;
  }
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (conditions.input_and_output_closed) {
      close(0);
      close(1);
    }
    if (conditions.as_nobody &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(126);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (conditions.max_file_size) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{*conditions.max_file_size, *conditions.max_file_size};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (conditions.max_descriptors) {
      rlimit limit{*conditions.max_descriptors, *conditions.max_descriptors};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    if (conditions.time_limit > 0) alarm(conditions.time_limit);
    // Where tracing is not allowed the program runs untraced (no peak).
    if (conditions.measure_peak) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    shell_e2e::exec_program(path, args);
    _exit(126);
  }
  Result r;
  int status = 0;
  waitpid(pid, &status, 0);
  if (conditions.measure_peak && WIFSTOPPED(status)) {
    // Stopped after the exec: stop it again when it is about to exit, while
    // its memory is still there to be looked at.
    // A further exec (a wrapper that runs the program) is an event too, not a
    // signal to pass on.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
      long signal_to_pass = 0;
      if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
        r.peak_kb = peak_resident_kb(pid);
      else if ((status >> 16) == 0)
        signal_to_pass = WSTOPSIG(status);
      ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(signal_to_pass));
    }
  }
  if (!nobody_dir.empty()) fs::remove_all(nobody_dir);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.started = r.exit_code != 126;
  r.out = shell_e2e::slurp(out_path);
  r.err = shell_e2e::slurp(err_path);
  fs::remove(out_path);
  fs::remove(err_path);
  return r;
}

// The names in a directory (no recursion), sorted.
inline std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using shell_e2e::write_file;

// A small tmpfs mounted on `mount_point` in a private mount namespace: the
// program runs with the file system there, and what it leaves in it is copied
// to `mount_point`-after, which the test inspects. `prepare` fills the new file
// system before the run (it runs in the forked child; it must not use gtest
// assertions). Returns nothing when no such file system can be mounted here.
inline std::optional<Result> run_on_small_file_system(
    size_t size_kb, const std::string& mount_point, const std::function<void()>& prepare,
    const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
    const std::string& log_dir) {
  const std::string after = mount_point + "-after";
  const std::string status_path = log_dir + "/.status";
  fs::create_directories(mount_point);
  fs::create_directories(after);
  uid_t uid = geteuid();
  gid_t gid = getegid();
  pid_t pid = fork();
  if (pid == 0) {
    int flags = CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER);
    if (unshare(flags) != 0) _exit(77);
    if (uid != 0) {
      // Root inside a user namespace of our own may mount a tmpfs.
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    std::string options = "size=" + std::to_string(size_kb) + "k";
    if (mount("faults", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0) _exit(77);
    try {
      prepare();
      Result r = run(program, args, cwd, {}, log_dir);
      fs::copy(mount_point, after, fs::copy_options::recursive);
      write_file(log_dir + "/.out", r.out);
      write_file(log_dir + "/.err", r.err);
      write_file(status_path, std::to_string(r.exit_code));
    } catch (...) {
      _exit(78);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) return std::nullopt;
  Result r;
  if (WEXITSTATUS(status) != 0) {
    r.started = false;
    return r;
  }
  r.out = shell_e2e::slurp(log_dir + "/.out");
  r.err = shell_e2e::slurp(log_dir + "/.err");
  r.exit_code = std::stoi(shell_e2e::slurp(status_path));
  fs::remove(log_dir + "/.out");
  fs::remove(log_dir + "/.err");
  fs::remove(status_path);
  return r;
}

}  // namespace faults_e2e
