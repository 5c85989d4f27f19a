// Timing wrapper for the benchmark: runs a command (or one command per line of
// a list) and prints its wall time, user and system CPU time and peak resident
// set size, taken from wait4() for each child, so nothing of the wrapper or of
// a shell is counted.
//
//   runstat [options] -- command [args...]
//     -o FILE   standard output of the command to FILE (default /dev/null)
//     -e FILE   standard error of the command to FILE (default /dev/null)
//     -m FILE   standard output and standard error into FILE through one open
//               file, as a shell's ">FILE 2>&1" does
//     -C DIR    run the command in DIR
//     -l LIST   run the command once per line of LIST, in order; "{1}", "{2}"
//               ... in the arguments are replaced by the line's
//               whitespace-separated fields; the outputs of all runs are
//               appended to the -o and -e files
//
// The command runs in a new session (no controlling terminal) with standard
// input from /dev/null, the way a script or batch job runs it. The output is
// one line: wall seconds, user seconds, system seconds, peak RSS in KB (the
// largest of all runs), number of runs, number of runs with a non-zero exit.
//
//   g++ -O2 -std=c++20 bench/runstat.cpp -o runstat
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Totals {
  double wall = 0, user = 0, sys = 0;
  long max_rss_kb = 0;
  long runs = 0, failures = 0;
};

struct Options {
  std::string out = "/dev/null", err = "/dev/null", dir, list;
  int output_flags = O_WRONLY | O_CREAT | O_TRUNC;
  bool merged = false;  // standard error is a duplicate of standard output
  std::vector<std::string> command;
};

[[noreturn]] void usage() {
  std::fputs("usage: runstat [-o FILE] [-e FILE] [-m FILE] [-C DIR] [-l LIST] -- command [args...]\n",
             stderr);
  std::exit(2);
}

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

void redirect(int fd, const std::string& name, int flags) {
  int f = open(name.c_str(), flags, 0644);
  if (f < 0 || dup2(f, fd) < 0) {
    std::fprintf(stderr, "runstat: %s: %s\n", name.c_str(), std::strerror(errno));
    _exit(127);
  }
  close(f);
}

void run_once(const Options& o, const std::vector<std::string>& argv, Totals& t) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  double start = now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("runstat: fork");
    std::exit(2);
  }
  if (pid == 0) {
    setsid();
    redirect(0, "/dev/null", O_RDONLY);
    redirect(1, o.out, o.output_flags);
    if (o.merged) {
      if (dup2(1, 2) < 0) _exit(127);
    } else {
      redirect(2, o.err, o.output_flags);
    }
    if (!o.dir.empty() && chdir(o.dir.c_str()) != 0) _exit(127);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  while (wait4(pid, &status, 0, &ru) < 0) {
    if (errno != EINTR) {
      std::perror("runstat: wait4");
      std::exit(2);
    }
  }
  t.wall += now() - start;
  t.user += seconds(ru.ru_utime);
  t.sys += seconds(ru.ru_stime);
  if (ru.ru_maxrss > t.max_rss_kb) t.max_rss_kb = ru.ru_maxrss;
  ++t.runs;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++t.failures;
}

std::vector<std::string> substitute(const std::vector<std::string>& command,
                                    const std::vector<std::string>& fields) {
  std::vector<std::string> out;
  for (std::string a : command) {
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string key = "{" + std::to_string(i + 1) + "}";
      for (size_t p = a.find(key); p != std::string::npos; p = a.find(key, p + fields[i].size()))
        a.replace(p, key.size(), fields[i]);
    }
    out.push_back(a);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) usage();
    if (a == "-o") {
      o.out = argv[++i];
    } else if (a == "-e") {
      o.err = argv[++i];
    } else if (a == "-m") {
      o.out = argv[++i];
      o.merged = true;
    } else if (a == "-C") {
      o.dir = argv[++i];
    } else if (a == "-l") {
      o.list = argv[++i];
    } else {
      usage();
    }
  }
  for (; i < argc; ++i) o.command.push_back(argv[i]);
  if (o.command.empty()) usage();

  Totals t;
  if (o.list.empty()) {
    run_once(o, o.command, t);
  } else {
    std::ifstream list(o.list);
    if (!list) {
      std::fprintf(stderr, "runstat: cannot read %s\n", o.list.c_str());
      return 2;
    }
    // Read the whole list first, so that reading it is not timed.
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(list, line);) {
      std::istringstream words(line);
      std::vector<std::string> fields;
      for (std::string w; words >> w;) fields.push_back(w);
      if (!fields.empty()) lines.push_back(substitute(o.command, fields));
    }
    for (const std::string& name : {o.out, o.err}) {
      int f = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (f >= 0) close(f);
    }
    o.output_flags = O_WRONLY | O_CREAT | O_APPEND;
    for (const auto& command : lines) run_once(o, command, t);
  }
  std::printf("%.6f %.6f %.6f %ld %ld %ld\n", t.wall, t.user, t.sys, t.max_rss_kb, t.runs,
              t.failures);
  return 0;
}
