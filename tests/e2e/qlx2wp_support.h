// Whole-program runs of qlx2wp (and wp2qlx for the round trip) in a temporary
// directory, and the peer reader: Debian's wpd2text, which must read every
// WordPerfect file qlx2wp writes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/shell_process.h"
#include "wpwrite/wp_codes.h"

namespace qlx2wp_e2e {

using wpwrite_test::Bytes;

constexpr const char* kPeerReader = "/usr/bin/wpd2text";

inline bool have_peer_reader() {
  return access(kPeerReader, X_OK) == 0;
}

struct PeerText {
  int exit_code = -1;
  std::string text;
};

// wpd2text's exit code and standard output for a file.
inline PeerText peer_read(const std::string& path) {
  PeerText result;
  std::string out_path = path + ".peer";
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDWR);
    if (out < 0 || null < 0) _exit(127);
    dup2(null, 0);
    dup2(out, 1);
    dup2(null, 2);
    execl(kPeerReader, kPeerReader, path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.text = shell_e2e::slurp(out_path);
  std::filesystem::remove(out_path);
  return result;
}

// The words of a text (runs of bytes other than blanks and control bytes).
inline std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (unsigned char c : text) {
    if (c <= ' ') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(c);
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

inline std::string joined_words(const std::string& text) {
  std::string out;
  for (const auto& w : words(text)) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The WordPerfect documents of the test corpus (tests/corpus/wp5), by name, in
// order. A missing corpus is a fault of the checkout: one name that says so,
// whose case then fails, never an empty list.
inline std::vector<std::string> corpus_documents() {
  std::vector<std::string> names;
  const std::string dir = std::string(WPQLX_CORPUS_DIR) + "/wp5";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() != ".txt") names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) names.push_back("missing " + dir);
  return names;
}

class Workspace {
 public:
  Workspace() : dir_(shell_e2e::make_temp_dir("qlx2wp-e2e")) {}
  ~Workspace() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, std::string_view bytes) const {
    std::ofstream(path(name), std::ios::binary)
        .write(bytes.data(), static_cast<long>(bytes.size()));
  }
  Bytes read(const std::string& name) const { return wpwrite_test::read_file(path(name)); }
  shell_e2e::Result run(const std::string& program, const std::vector<std::string>& args) const {
    return shell_e2e::run_program(program, args, dir_);
  }

 private:
  std::string dir_;
};

}  // namespace qlx2wp_e2e
