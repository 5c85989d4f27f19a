// What the shell tests share: a temporary directory, a memory stream standing
// in for standard error, and program hooks that record the per-document
// sequence.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "shell/batch.h"
#include "shell/report.h"

namespace shell_test {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "wpqlx-shell-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(*this / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(*this / name); }
  // The names in the directory, sorted.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      out.insert(e.path().filename().string());
    return out;
  }

 private:
  std::string path_;
};

// A memory stream in the place of standard error (or standard output).
class Capture {
 public:
  Capture() : file_(open_memstream(&buffer_, &size_)) {}
  ~Capture() {
    std::fclose(file_);
    free(buffer_);
  }
  std::FILE* file() { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

struct Document {
  std::string input, output, font_file, base_name;
  bool converted = false;
};

// Records each document the driver runs and plays the parts of a program:
// writes the input name into the output when converting, and can fail the
// input check or stop a document by its number (1-based).
class RecordingHooks : public shell::ProgramHooks {
 public:
  RecordingHooks() = default;

  void check_input(shell::DocumentFiles& files, const shell::RunSettings& s) override {
    docs.push_back({s.input_name, s.output_name, s.font_file_name, s.base_name, false});
    sequence += "check ";
    if (static_cast<int>(docs.size()) == fail_at) {
      files.output.write("partial", 7);
      shell::fatal(shell::Fault::writing_qlx);
    }
    if (input_fails_at.count(static_cast<int>(docs.size())) > 0)
      shell::fatal(shell::Fault::not_wordperfect);
  }
  void load_fonts(shell::DocumentFiles&, const shell::RunSettings&) override {
    sequence += "fonts ";
  }
  bool stopped() const override { return stop_at.count(static_cast<int>(docs.size())) > 0; }
  void convert(shell::DocumentFiles& files, const shell::RunSettings& s) override {
    sequence += "convert ";
    docs.back().converted = true;
    files.output.write(s.input_name.data(), s.input_name.size());
  }
  void reset() override {
    sequence += "reset ";
    ++resets;
  }

  std::vector<Document> docs;
  std::string sequence;
  int resets = 0;
  int fail_at = 0;                // a fatal error that is not the input's
  std::set<int> input_fails_at;   // a fatal error in the document's own input
  std::set<int> stop_at;

 private:
};

// One run of the driver with a memory console and captured standard error;
// with a terminal (`interactive`) the messages are seen on it.
struct DriverRun {
  explicit DriverRun(shell::Program program, bool interactive = false)
      : program(program),
        console(console::kColourTextMode, interactive),
        messages(program, console, out.file(), interactive) {}
  int operator()(const std::vector<std::string>& args) {
    return shell::run_batch(program, args, hooks, messages);
  }
  shell::Program program;
  Capture out;
  console::MemoryConsole console;
  shell::Messages messages;
  RecordingHooks hooks;
};

}  // namespace shell_test
