// The I/O floor of one conversion: the reading and writing a converter must
// do, with no decoding. It reads the input in 256 KiB blocks, as the
// converters do, and after each block writes that block's share of the
// output bytes to the output file (in whole 256 KiB blocks) and of the log
// bytes (progress lines and messages, a few dozen bytes since no count is
// written per line) to standard output (in whole 64 KiB blocks), so that the
// kernel sees the same traffic as in a real run.
//
// Usage: iofloor INPUT OUTPUT OUTPUT-BYTES PROGRESS-BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBlock = 262144;         // input and output file
constexpr size_t kProgressBlock = 65536;  // progress counts

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// An output that, like the converters' output buffers, goes out in whole
// blocks of its size; the rest is written at the end.
struct BlockedOutput {
  int fd;
  size_t size;
  uint64_t held = 0;  // bytes due but not yet written
  bool add(const std::vector<char>& block, uint64_t n) {
    held += n;
    for (; held >= size; held -= size)
      if (!write_all(fd, block.data(), size)) return false;
    return true;
  }
  bool finish(const std::vector<char>& block) {
    bool ok = write_all(fd, block.data(), static_cast<size_t>(held));
    held = 0;
    return ok;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: iofloor INPUT OUTPUT OUTPUT-BYTES PROGRESS-BYTES\n");
    return 2;
  }
  const uint64_t out_total = std::strtoull(argv[3], nullptr, 10);
  const uint64_t log_total = std::strtoull(argv[4], nullptr, 10);
  int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    std::perror(argv[1]);
    return 1;
  }
  off_t in_size = ::lseek(in, 0, SEEK_END);
  ::lseek(in, 0, SEEK_SET);
  int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::vector<char> block(kBlock, 'x');
  BlockedOutput output{out, kBlock}, progress{1, kProgressBlock};
  uint64_t read_total = 0, out_done = 0, log_done = 0;
  for (;;) {
    ssize_t r = ::read(in, block.data(), kBlock);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (r == 0) break;
    read_total += static_cast<uint64_t>(r);
    // The shares written so far follow the share of the input read so far.
    const double part = in_size > 0 ? static_cast<double>(read_total) / in_size : 1.0;
    uint64_t out_due = static_cast<uint64_t>(part * out_total);
    uint64_t log_due = static_cast<uint64_t>(part * log_total);
    if (out_due > out_total) out_due = out_total;
    if (log_due > log_total) log_due = log_total;
    if (!output.add(block, out_due - out_done) || !progress.add(block, log_due - log_done)) {
      std::perror("write");
      return 1;
    }
    out_done = out_due;
    log_done = log_due;
  }
  if (!output.add(block, out_total - out_done) || !progress.add(block, log_total - log_done) ||
      !output.finish(block) || !progress.finish(block) || ::close(out) != 0) {
    std::perror("write");
    return 1;
  }
  ::close(in);
  return 0;
}
