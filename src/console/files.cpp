#include "console/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/interrupts.h"

namespace console {

namespace {

// A hidden name beside the target, so that a wildcard run does not take it
// for a document: "." + the file's name + "." + six letters or digits.
std::string temporary_name(const std::string& target, uint64_t seed) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const size_t slash = target.rfind('/');
  std::string name = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  name += '.';
  name += slash == std::string::npos ? target : target.substr(slash + 1);
  name += '.';
  for (int i = 0; i < 6; ++i) {
    name += kLetters[seed % 36];
    seed /= 36;
  }
  return name;
}

uint64_t name_seed() {
  static uint64_t counter = 0;
  static const uint64_t process = static_cast<uint64_t>(getpid()) << 32;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ process ^ (++counter * 0x9E3779B97F4A7C15ull);
  x ^= x >> 31;
  return x * 0xBF58476D1CE4E5B9ull;
}

}  // namespace

bool Replacement::begin(const std::string& path) {
  abandon();
  if (path.empty()) return false;
  struct stat st;
  bool exists = lstat(path.c_str(), &st) == 0;
  target_ = path;
  if (exists && S_ISLNK(st.st_mode)) {
    target_ = file_behind(path);
    exists = stat(target_.c_str(), &st) == 0;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe: written in place, as before.
    if (S_ISDIR(st.st_mode)) return false;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    in_place_ = fd_ >= 0;
    return fd_ >= 0;
  }
  // A file the user may not write stays as it is.
  if (exists && access(target_.c_str(), W_OK) != 0) return false;
  // A new file starts as a file without a name in its folder, which gets its
  // name when it is complete: whatever ends the run before (a signal, even
  // one that cannot be caught, or a crash) leaves nothing behind, and it
  // costs one entry in the folder, as creating the file by its name does.
  // 0666 less the umask for a new file.
  if (!exists && begin_unnamed()) return true;
  if (!make_named_temporary()) return false;
  if (exists) {
    static const uid_t user = geteuid();
    static const gid_t group = getegid();
    bool ok = fchmod(fd_, st.st_mode & 07777) == 0;
    if (ok && (st.st_uid != user || st.st_gid != group) && fchown(fd_, st.st_uid, st.st_gid) != 0) {
      // Without the right to give a file away the new one keeps our owner;
      // its mode is the old one all the same.
    }
    if (!ok) {
      abandon();
      return false;
    }
  }
  return true;
}

bool Replacement::begin_unnamed() {
  // The file is named through its descriptor's entry in /proc.
  static const bool named_through_proc = access("/proc/self/fd", X_OK) == 0;
  if (!named_through_proc) return false;
  const size_t slash = target_.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
  fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  // A file system without unnamed files takes a named temporary file.
  if (fd_ < 0) return false;
  unnamed_ = true;
  temporary_ = "/proc/self/fd/" + std::to_string(fd_);
  return true;
}

bool Replacement::make_named_temporary() {
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = temporary_name(target_, name_seed());
    fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temporary_.clear();
    return false;
  }
  slot_ = record_temporary_file(temporary_.c_str());
  return true;
}

// A file without a name gets the output's name; when a file of that name
// has appeared meanwhile (another run made it), it is replaced as an old
// file is: under a temporary name first, then by a rename.
bool Replacement::name_unnamed() {
  if (linkat(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  if (errno != EEXIST) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_name(target_, name_seed());
    if (linkat(AT_FDCWD, temporary_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const int slot = record_temporary_file(name.c_str());
    const bool ok = rename(name.c_str(), target_.c_str()) == 0;
    if (!ok) unlink(name.c_str());
    forget_temporary_file(slot);
    return ok;
  }
  return false;
}

bool Replacement::finish(bool flush_to_disk) {
  if (fd_ < 0) return false;
  if (in_place_) {
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    in_place_ = false;
    return ok;
  }
  if (unnamed_) {
    bool ok = (!flush_to_disk || fsync(fd_) == 0) && name_unnamed();
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    unnamed_ = false;
    temporary_.clear();
    return ok;
  }
  bool ok = !flush_to_disk || fsync(fd_) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  ok = ok && rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) unlink(temporary_.c_str());
  forget_temporary_file(slot_);
  slot_ = -1;
  temporary_.clear();
  return ok;
}

bool Replacement::identity(uint64_t& device, uint64_t& inode) const {
  struct stat st;
  if (fd_ < 0 || in_place_ || fstat(fd_, &st) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
}

void Replacement::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (in_place_ || unnamed_) {
    // A file without a name goes with its descriptor.
    in_place_ = unnamed_ = false;
    temporary_.clear();
    return;
  }
  unlink(temporary_.c_str());
  forget_temporary_file(slot_);
  slot_ = -1;
  temporary_.clear();
}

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

bool InputFile::regular_file_size(uint64_t& size) const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool OutputFile::create(const std::string& path) {
  discard();
  if (!file_.begin(path)) return false;
  fd_ = file_.descriptor();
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
  flush();
  fd_ = -1;
  open_room_ = 0;
  if (failed_) {
    file_.abandon();
  } else if (!file_.finish(false)) {
    failed_ = true;
  }
  return !failed_;
}

void OutputFile::discard() {
  if (fd_ < 0) return;
  fd_ = -1;
  open_room_ = 0;
  fill_ = 0;
  file_.abandon();
}

bool lf_line_ends(const void* bytes, size_t n) {
  return std::memchr(bytes, '\n', n) != nullptr && std::memchr(bytes, '\r', n) == nullptr;
}

bool same_file(const std::string& a, const std::string& b) {
  uint64_t device_a = 0, inode_a = 0, device_b = 0, inode_b = 0;
  return file_identity(a, device_a, inode_a) && file_identity(b, device_b, inode_b) &&
         device_a == device_b && inode_a == inode_b;
}

std::string file_behind(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  }
  return path;
}

bool file_identity(const std::string& path, uint64_t& device, uint64_t& inode) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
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
