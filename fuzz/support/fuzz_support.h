// Helpers shared by the fuzz targets: a private scratch directory for the
// files a target hands to the real code, and a memory stream standing in for
// standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace fuzz {

// A directory of this process, under /dev/shm when there is one (the targets
// create and truncate files at every input), removed when the process ends.
const std::string& scratch_dir();

// The path of name inside the scratch directory.
std::string scratch_path(std::string_view name);

// Writes the bytes to the file, replacing what it held. Aborts on failure: a
// harness that cannot set up its files would only fuzz its own error path.
void write_file(const std::string& path, const void* data, size_t n);
inline void write_file(const std::string& path, std::string_view text) {
  write_file(path, text.data(), text.size());
}

// The whole file. Aborts when it cannot be read: the targets read back only
// the files the real code has just written.
std::string read_file(const std::string& path);

// Removes everything inside dir, keeping dir itself.
void clear_dir(const std::string& dir);

// The number of descriptors the process has open (from /proc/self/fd): the
// targets compare it before and after an input, since a document's files must
// be closed at its end whatever happened.
int open_descriptor_count();

// Aborts with the message when the process holds more descriptors than before.
void check_descriptors(int before, const char* target);

// Standard output of the programs for one input: a growing memory buffer.
class MemoryOut {
 public:
  MemoryOut();
  MemoryOut(const MemoryOut&) = delete;
  MemoryOut& operator=(const MemoryOut&) = delete;
  ~MemoryOut();
  std::FILE* file() { return file_; }
  // What was written so far.
  std::string_view text();

 private:
  std::FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

// With WPQLX_FUZZ_VERBOSE set in the environment, copies what the program
// wrote to standard output to standard error (for replaying one input).
void show_messages(MemoryOut& out);

}  // namespace fuzz
