/*
 * Wraps POSIX descriptors so that short transfers and interrupted reads and writes are continued
 * and failures are remembered. An OutputFile gathers bytes in its buffer, flush hands them to
 * write_all, and a failure sets a flag that stays until the next successful create. A caller can
 * therefore write freely and test only the result of close. The free functions are small checks on
 * paths, line ends and descriptors.
 */
#include "console/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace console {

bool InputFile::open(const std::string& path) {
  close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  eof_ = error_ = false;
  return true;
}

bool InputFile::open_regular(const std::string& path) {
  close();
  // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could reject it; the
  // flag is taken off again once the file proves regular.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  eof_ = error_ = false;
  return true;
}

size_t InputFile::read(void* buffer, size_t n) {
  if (fd_ < 0) {
    error_ = true;
    return 0;
  }
  size_t got = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  // A short read is not the end: only a zero return sets eof_, so reading exactly the bytes that
  // remain leaves at_end false until the next read.
  while (got < n) {
    ssize_t r = ::read(fd_, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      error_ = true;
      break;
    }
    if (r == 0) {
      eof_ = true;
      break;
    }
    got += static_cast<size_t>(r);
  }
  return got;
}

bool InputFile::seek(uint64_t offset) {
  if (fd_ < 0) return false;
  if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error_ = true;
    return false;
  }
  eof_ = false;
  return true;
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool OutputFile::create(const std::string& path) {
  close();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  fd_ = fd;
  failed_ = false;
  written_ = 0;
  fill_ = 0;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
  open_room_ = kBufferSize;
  return true;
}

bool write_all(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool OutputFile::flush() {
  if (fd_ < 0) return false;
  if (fill_ > 0) {
    // After a failure the bytes are dropped but still counted, so the buffer empties and position
    // keeps advancing.
    if (!failed_ && !write_all(fd_, buffer_.get(), fill_)) fail();
    written_ += fill_;
    fill_ = 0;
  }
  return !failed_;
}

bool OutputFile::write_through(const void* data, size_t n) {
  if (fd_ < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    // A full buffer is flushed only when more bytes arrive: with 10 bytes of room, a 30-byte piece
    // goes in as 10, then a flush, then 20.
    if (fill_ == kBufferSize && !flush()) return false;
    size_t take = std::min(n, kBufferSize - fill_);
    std::memcpy(buffer_.get() + fill_, p, take);
    fill_ += take;
    p += take;
    n -= take;
  }
  return !failed_;
}

bool OutputFile::put_through(uint8_t byte) {
  return write_through(&byte, 1);
}

bool OutputFile::write_at(uint64_t offset, const void* data, size_t n) {
  if (!flush()) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    // pwrite leaves the descriptor's own offset alone, so later flushes still continue at the end.
    ssize_t r = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      fail();
      return false;
    }
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

bool OutputFile::close() {
  if (fd_ < 0) return !failed_;
  // The result is not needed here, since a failed flush stays recorded in failed_.
  flush();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  open_room_ = 0;
  return !failed_;
}

bool lf_line_ends(const void* bytes, size_t n) {
  return std::memchr(bytes, '\n', n) != nullptr && std::memchr(bytes, '\r', n) == nullptr;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool ensure_standard_descriptors() {
  // The upward order matters: when fd is tested the lower ones are open, so the lowest free
  // descriptor is fd itself. Going down with 0 and 2 closed, the open meant for 2 would return 0.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open returns the lowest free descriptor: the one just found closed.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

}  // namespace console
