/*
 * Takes a snapshot of a directory and hands out its matching names one at a time. find_first reads
 * the whole directory, sorts what it kept and steps to the first entry through find_next, so files
 * created later in the run do not join the search. matched answers from the same snapshot.
 */
#include "console/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace console {

namespace {

char fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool match_here(std::string_view p, std::string_view n) {
  // Iterative matcher with one backtrack point for the last "*".
  size_t pi = 0, ni = 0, star = std::string_view::npos, resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = ni;
    } else if (pi < p.size() && (p[pi] == '?' || fold(p[pi]) == fold(n[ni]))) {
      ++pi;
      ++ni;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and matching resumes after it: for "*ab" on "aab",
      // "b" fails at index 1, so ni restarts at 1 and "ab" fits.
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool dos_pattern_match(std::string_view pattern, std::string_view name) {
  if (match_here(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return match_here(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

bool DirSearch::find_first(const std::string& pattern) {
  matches_.clear();
  ids_.clear();
  next_ = 0;
  current_.clear();
  size_t slash = pattern.rfind('/');
  std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
  std::string_view name_pattern =
      std::string_view(pattern).substr(slash == std::string::npos ? 0 : slash + 1);
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string_view n = e->d_name;
      if (n.empty() || n[0] == '.' || !dos_pattern_match(name_pattern, n)) continue;
      struct stat st;
      std::string path = slash == std::string::npos ? std::string(n) : dir + std::string(n);
      // stat follows symbolic links, so a link to a regular file counts, under the link's own
      // name.
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        matches_.emplace_back(n);
        ids_.push_back({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
      }
    }
    closedir(d);
  }
  std::sort(matches_.begin(), matches_.end());
  // Sorted apart from the names for the binary search in matched, so equal indexes in the two
  // vectors need not mean the same file.
  std::sort(ids_.begin(), ids_.end());
  return find_next();
}

bool DirSearch::matched(uint64_t device, uint64_t inode) const {
  return std::binary_search(ids_.begin(), ids_.end(), FileId{device, inode});
}

bool DirSearch::find_next() {
  // Past the end, current_ keeps the last match.
  if (next_ >= matches_.size()) return false;
  current_ = matches_[next_++];
  return true;
}

}  // namespace console
