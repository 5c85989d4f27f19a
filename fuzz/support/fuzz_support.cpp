/*
 * Gives the fuzz targets a private scratch directory, whole-file reads and writes, a descriptor
 * leak check and an in-memory stream for program messages. The directory comes into being at the
 * first request for a path and serves the process until it exits. File, leak and stream failures
 * abort, so that the fuzzer stops on them, while errors in cleaning up directories are ignored. A
 * target counts descriptors before its work and hands that count to the check afterwards.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

namespace {

// The mkdtemp pattern in ScratchDir spells this prefix out again; if the two differ, stale
// directories are no longer found.
constexpr std::string_view kPrefix = "wpqlx-fuzz-";

// A process that ends on a finding (abort, a sanitizer report) leaves its
// directory behind; the next one removes those whose process is gone.
void remove_stale(const std::string& base) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(kPrefix)) continue;
    // strtol stops at the dash after the number, so "wpqlx-fuzz-1234-Ab12Cd" gives 1234; a name
    // without a number gives 0 and is removed.
    long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
    // Signal 0 sends nothing and just tests for the process. An error other than ESRCH, such as
    // EPERM for another user's process, means it exists, so its directory stays.
    if (pid <= 0 || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
      std::filesystem::remove_all(entry.path(), ec);
  }
}

struct ScratchDir {
  std::string path;
  ScratchDir() {
    std::string base = "/tmp";
    struct stat st {};
    if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0)
      base = "/dev/shm";
    if (const char* tmp = std::getenv("WPQLX_FUZZ_TMP")) base = tmp;
    remove_stale(base);
    std::string pattern = base + "/wpqlx-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
  }
  ~ScratchDir() {
    // WPQLX_FUZZ_KEEP keeps the files of the last input for a look at them.
    if (std::getenv("WPQLX_FUZZ_KEEP") != nullptr) {
      std::fprintf(stderr, "scratch directory kept: %s\n", path.c_str());
      return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::string& scratch_dir() {
  static ScratchDir dir;  // one per process, removed at exit
  return dir.path;
}

std::string scratch_path(std::string_view name) {
  return scratch_dir() + "/" + std::string(name);
}

void write_file(const std::string& path, const void* data, size_t n) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    // write may take fewer bytes than asked: if 4 of 10 are taken, p moves on by 4 and the loop
    // goes round with n at 6.
    ssize_t w = ::write(fd, p, n);
    if (w <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  close(fd);
}

std::string read_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t r = ::read(fd, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      std::perror(path.c_str());
      std::abort();
    }
    if (r == 0) break;
    bytes.append(buffer, static_cast<size_t>(r));
  }
  close(fd);
  return bytes;
}

void clear_dir(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

// The descriptor that the iterator itself opens is counted too, but equally before and after, so
// it cancels out. Without a readable /proc both counts are 0 and the check passes.
int open_descriptor_count() {
  int count = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++count;
  return count;
}

void check_descriptors(int before, const char* target) {
  int after = open_descriptor_count();
  if (after > before) {
    std::fprintf(stderr, "%s: %d file descriptor(s) left open after the input\n", target,
                 after - before);
    std::abort();
  }
}

// The stream keeps the addresses of buffer_ and size_ and updates both at a flush or close.
MemoryOut::MemoryOut() : file_(open_memstream(&buffer_, &size_)) {
  if (file_ == nullptr) std::abort();
}

MemoryOut::~MemoryOut() {
  // Closing comes first, since it may still touch the buffer; the buffer then belongs to the
  // caller and needs free.
  std::fclose(file_);
  std::free(buffer_);
}

std::string_view MemoryOut::text() {
  // Without the flush buffer_ and size_ could be out of date. The view holds until the next write
  // to the stream, which may move the buffer.
  std::fflush(file_);
  return std::string_view(buffer_, size_);
}

void show_messages(MemoryOut& out) {
  static const bool verbose = std::getenv("WPQLX_FUZZ_VERBOSE") != nullptr;
  if (!verbose) return;
  std::string_view text = out.text();
  std::fprintf(stderr, "--- standard output of the program:\n%.*s\n---\n",
               static_cast<int>(text.size()), text.data());
}

}  // namespace fuzz
