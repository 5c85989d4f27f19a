// Checked binary files over POSIX descriptors. Reads report how many bytes came
// and whether the end or an error was met; writes are buffered and every flush
// is checked, so a full disk shows up as a failed write or a failed close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "console/vector16.h"

namespace console {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close(); }

  // Opens a file for binary reading; a directory or a missing file fails.
  bool open(const std::string& path);
  // As open, but only a regular file: a device or a pipe fails without
  // waiting for a writer (a settings file that never ends or blocks).
  bool open_regular(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  // Reads up to n bytes; fewer means the end was reached or an error happened.
  size_t read(void* buffer, size_t n);
  bool at_end() const { return eof_; }
  bool error() const { return error_; }
  // Positions the next read at the absolute offset; clears the end indication.
  bool seek(uint64_t offset);
  void close();
  int descriptor() const { return fd_; }
  // The size of a regular file; false for anything else (a pipe, a device).
  bool regular_file_size(uint64_t& size) const;

 private:
  int fd_ = -1;
  bool eof_ = false;
  bool error_ = false;
};

// A file that takes the place of another only once it is complete: its bytes
// go to a temporary file in the same folder, which replaces the file in one
// rename (a new file: a file without a name, which is given its name), so
// that an output abandoned for any reason (a refused input, a cancel, a fatal
// error, a signal) leaves the old file as it was, or no file.
// The replacement keeps the mode and, where it may, the owner of the file it
// replaces; a new file gets 0666 less the umask. A name that leads to no
// regular file (a device, a pipe) is written in place, as there is nothing
// there to keep.
class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() { abandon(); }

  // Opens the temporary file for `path` (through a symbolic link, for the
  // file it points to). False when that file may not be written or no file
  // can be made beside it.
  bool begin(const std::string& path);
  int descriptor() const { return fd_; }
  // Closes the temporary file and renames it over the name; with
  // `flush_to_disk` its bytes reach the disk first, so that a crash right
  // after the rename cannot lose the old contents. False when any step
  // failed: the temporary file is then removed and the old file stays.
  bool finish(bool flush_to_disk);
  // Closes and removes the temporary file; the old file stays as it was.
  void abandon();
  // The device and inode of the file being written, which the finished
  // file keeps; false for a device or a pipe written in place.
  bool identity(uint64_t& device, uint64_t& inode) const;
  // Where the bytes go until finish: the temporary file (or the file itself
  // when it is written in place).
  const std::string& writing_path() const { return in_place_ ? target_ : temporary_; }

 private:
  bool begin_unnamed();
  bool make_named_temporary();
  bool name_unnamed();

  int fd_ = -1;
  int slot_ = -1;  // the signal handlers' record of the temporary file
  bool in_place_ = false;
  bool unnamed_ = false;  // temporary_ is the file's entry in /proc
  std::string target_;
  std::string temporary_;
};

class OutputFile {
 public:
  // Bytes gathered before they go to the file in one write: large pieces
  // keep the cost of each system call and of the kernel's copy small.
  static constexpr size_t kBufferSize = 262144;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { discard(); }

  // Starts the file for binary writing: a temporary file that replaces the
  // file of that name when close finds every byte written (see Replacement).
  bool create(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  // False when the bytes could not all be written (now or at an earlier flush).
  bool write(const void* data, size_t n) {
    // Most writes are a few bytes of a line: they go straight into the buffer.
    // (For n = 0 the test is true only with bytes already in an open buffer;
    // every other empty write takes write_through, which answers as before.)
    if (fill_ + n - 1 < open_room_) {
      copy_into_buffer(data, n);
      fill_ += n;
      return true;
    }
    return write_through(data, n);
  }
  bool put(uint8_t byte) {
    if (fill_ < open_room_) {
      buffer_[fill_++] = byte;
      return true;
    }
    return put_through(byte);
  }
  bool flush();
  // Flushes and closes, and puts the file in place of the old one; false when
  // a write failed at any point, which leaves the old file as it was.
  bool close();
  // Closes without putting the file in place: the old file stays as it was.
  void discard();
  // The file being written (device and inode, which it keeps once in
  // place); false when it is not open or is a device or a pipe.
  bool identity(uint64_t& device, uint64_t& inode) const {
    return fd_ >= 0 && file_.identity(device, inode);
  }
  // Where the bytes written so far are until close puts them in place.
  const std::string& writing_path() const { return file_.writing_path(); }
  bool failed() const { return failed_; }
  // Bytes accepted so far (the file offset of the next byte written).
  uint64_t position() const { return written_ + fill_; }
  // Rewrites bytes already written (flushes first); used to patch length fields.
  bool write_at(uint64_t offset, const void* data, size_t n);

 private:
  bool write_through(const void* data, size_t n);
  // put's slow path: the buffer is full, so it is written out first.
  bool put_through(uint8_t byte);
  // Most pieces are a few bytes of a line or a run of text between two codes:
  // up to 32 are moved in two overlapping words or 16-byte blocks, the last
  // one ending at the last byte, without a call.
  void copy_into_buffer(const void* data, size_t n) {
    auto* to = buffer_.get() + fill_;
    const auto* from = static_cast<const uint8_t*>(data);
    if (n > 32) {
      std::memcpy(to, from, n);
    } else if (n > 16) {
      copy_word<console::Vector16>(to + n - 16, from + n - 16);
      copy_word<console::Vector16>(to, from);
    } else if (n >= 8) {
      copy_word<uint64_t>(to + n - 8, from + n - 8);
      copy_word<uint64_t>(to, from);
    } else if (n >= 4) {
      copy_word<uint32_t>(to + n - 4, from + n - 4);
      copy_word<uint32_t>(to, from);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }
  template <typename Word>
  static void copy_word(uint8_t* to, const uint8_t* from) {
    Word w;
    std::memcpy(&w, from, sizeof w);
    std::memcpy(to, &w, sizeof w);
  }
  // Sets failed_ and closes the buffer's quick path.
  void fail() {
    failed_ = true;
    open_room_ = 0;
  }
  Replacement file_;
  int fd_ = -1;
  bool failed_ = false;
  uint64_t written_ = 0;
  size_t fill_ = 0;
  // How far write and put may fill the buffer without a further test: the
  // whole buffer while the file is open and no write has failed, else 0, so
  // that every write of a closed or failed file goes through write_through.
  size_t open_room_ = 0;
  // Made at the first create and never cleared: only the bytes put in are
  // ever read, and a short document touches only the pages it fills.
  std::unique_ptr<uint8_t[]> buffer_;
};

// Writes all n bytes to the descriptor, again after an interrupted or short
// write; false when a write fails or writes nothing.
bool write_all(int fd, const void* data, size_t n);

// Whether two paths name the same file on disk (same device and inode).
bool same_file(const std::string& a, const std::string& b);
// The file a name leads to: through a symbolic link, the file it points to
// (the link itself stays); any other name as it is.
std::string file_behind(const std::string& path);
// The device and inode of the file a path names; false when there is none.
bool file_identity(const std::string& path, uint64_t& device, uint64_t& inode);

// Quillex documents, DOS text and the font definition file end their lines
// with CR LF; text written on Linux ends them with LF alone. The first bytes
// of a file tell which: an LF and no CR at all mean LF line ends.
bool lf_line_ends(const void* bytes, size_t n);
bool file_exists(const std::string& path);

// A program started with standard input, output or error closed would open
// its documents on those descriptors, and then write its messages into them.
// Each closed one is opened on /dev/null; returns false when that fails.
bool ensure_standard_descriptors();

}  // namespace console
