// The directory search of DOS (find first / find next) over a name with
// wildcards: the regular files of the pattern's directory whose names match,
// in ascending byte order of their names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// Whether `name` matches the DOS-style `pattern`: "*" any run of characters,
// "?" any one character, letters compared without regard to case; a pattern
// ending in ".*" also matches a name without a full stop (memo.* matches memo,
// *.* matches every name).
bool dos_pattern_match(std::string_view pattern, std::string_view name);

class DirSearch {
 public:
  // Starts a search on `pattern`: its directory is the text up to its last
  // "/" (the current directory when it has none), the rest is matched against
  // the names there. Names beginning with "." are skipped. False when nothing
  // matches.
  bool find_first(const std::string& pattern);
  // Moves to the next match; false when there is none.
  bool find_next();
  // The current match, as found on disk (no directory); empty before the
  // first match and when the search found nothing.
  const std::string& name() const { return current_; }
  // Whether the file of that device and inode is one of the matches of the
  // search: a batch must never write over one of its own inputs.
  bool matched(uint64_t device, uint64_t inode) const;

 private:
  struct FileId {
    uint64_t device, inode;
    auto operator<=>(const FileId&) const = default;
  };
  std::vector<std::string> matches_;
  std::vector<FileId> ids_;  // of every match, sorted
  size_t next_ = 0;
  std::string current_;
};

}  // namespace console
