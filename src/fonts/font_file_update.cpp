// Rewriting the font definition file when runs overlap, and keeping what the
// user wrote into it besides the definitions.
//
// Both programs read the file before a conversion and write it back after
// it. Runs at the same time on one file would each write the table they read
// at their start, and the last to finish would drop what the others learned.
// So the rewrite takes a lock beside the file, reads the file again and keeps
// the definition lines another run added since this run read it. The lock is
// held only for those few reads and writes, never during a conversion or a
// key wait, so that parallel conversions stay parallel.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "console/files.h"
#include "fonts/font_file.h"
#include "fonts/font_file_lines.h"

namespace fonts {

namespace {

// What a reading of the file sees: its definition lines, and what it passes
// over: lines kept as they stand (raw bytes, line end included) after so
// many definition lines, and the text from the first empty line on.
struct FileLayout {
  std::vector<std::string> definitions;
  std::vector<std::pair<size_t, std::string>> kept;
  std::string tail;
};

// Reads as WP2QLX's loading does (its line limit, "(" lines passed over, an
// empty line ends the definitions) or as QLX2WP's does (empty lines skipped,
// "(" lines are definitions); only WP2QLX's keeps what it passes over.
FileLayout read_layout(std::string_view bytes, bool keep_remarks) {
  FileLayout layout;
  FontFileLines lines(bytes, keep_remarks ? kWp2QlxLineLimit : kQlx2WpLineLimit);
  size_t last_end = 0;
  auto keep_passed_over = [&](size_t end) {
    if (keep_remarks && end > last_end)
      layout.kept.emplace_back(layout.definitions.size(),
                               std::string(bytes.substr(last_end, end - last_end)));
  };
  while (auto line = lines.next()) {
    // Lines not read (no CR in a CR LF file) stand before this one.
    keep_passed_over(lines.line_start());
    last_end = lines.position();
    if (line->empty()) {
      if (keep_remarks) {
        layout.tail = std::string(bytes.substr(lines.line_start()));
        return layout;
      }
      continue;
    }
    if (keep_remarks && (*line)[0] == '(') {
      layout.kept.emplace_back(
          layout.definitions.size(),
          std::string(bytes.substr(lines.line_start(), lines.position() - lines.line_start())));
      continue;
    }
    layout.definitions.push_back(std::move(*line));
  }
  // A last line without a line end stays last.
  if (keep_remarks && bytes.size() > last_end) {
    std::string rest(bytes.substr(last_end));
    if (rest.back() == '\n') {
      layout.kept.emplace_back(layout.definitions.size(), std::move(rest));
    } else {
      layout.tail = std::move(rest);
    }
  }
  return layout;
}

std::string render(const std::vector<std::string>& lines, const FileLayout& layout) {
  std::string out;
  size_t k = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    for (; k < layout.kept.size() && layout.kept[k].first <= i; ++k) out += layout.kept[k].second;
    out += lines[i];
    out += "\r\n";
  }
  for (; k < layout.kept.size(); ++k) out += layout.kept[k].second;
  out += layout.tail;
  return out;
}

uint8_t upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

// The font a definition line names: from its second character past spaces,
// "=" and "?", up to its code sequence, three spaces in a row or an "(Un"
// marker, without trailing spaces, in upper case.
std::string line_font(std::string_view line) {
  size_t i = 1;
  while (i < line.size() && (line[i] == ' ' || line[i] == '=' || line[i] == '?')) ++i;
  std::string_view name = i < line.size() ? line.substr(i) : std::string_view{};
  size_t end = std::min({name.find("   "), name.find("(Un"), name.find("(209")});
  name = name.substr(0, std::min(end, name.size()));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string key;
  for (char c : name) key += static_cast<char>(upper(static_cast<uint8_t>(c)));
  return key;
}

bool has_code_sequence(std::string_view line) {
  return line.find("(209") != std::string_view::npos;
}

// This run's lines with the definitions another run added since `base`
// (lines of `now` that `base` did not hold): a font this run does not have
// is added at the end; one it has without a code sequence takes the other
// run's line with its code. Everything else stays as this run has it.
std::vector<std::string> merge(std::vector<std::string> mine, const FileLayout& base,
                               const FileLayout& now) {
  std::map<std::string, int> in_base;
  for (const auto& line : base.definitions) ++in_base[line];
  for (const auto& line : now.definitions) {
    auto it = in_base.find(line);
    if (it != in_base.end() && it->second > 0) {
      --it->second;
      continue;
    }
    const std::string font = line_font(line);
    auto same = std::find_if(mine.begin(), mine.end(),
                             [&](const std::string& m) { return line_font(m) == font; });
    if (same == mine.end()) {
      mine.push_back(line);
    } else if (!has_code_sequence(*same) && has_code_sequence(line)) {
      *same = line;
    }
  }
  return mine;
}

// An advisory lock on ".NAME.lock" beside the file, which every run takes
// around its rewrite. The lock file stays: removing it could let two runs
// lock two different files of the same name. Without a lock file (a folder
// that cannot take one) the rewrite goes on unlocked, and fails there too
// unless the file already holds the new text.
class FontFileLock {
 public:
  explicit FontFileLock(const std::string& path) {
    const std::string target = console::file_behind(path);
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string lock = dir + "." + base + ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~FontFileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FontFileLock(const FontFileLock&) = delete;
  FontFileLock& operator=(const FontFileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

ReplaceResult update_font_file(const std::string& path, const std::vector<std::string>& lines,
                               const FontFileAsRead& as_read, bool keep_remarks) {
  const FileLayout base = read_layout(as_read.bytes, keep_remarks);
  std::string text = render(lines, base);
  // The common case needs no lock: the file is as this run read it and
  // already holds what it would write (a batch rewrites it after every
  // document).
  if (as_read.present && text == as_read.bytes && unchanged_since(as_read, path))
    return ReplaceResult::kDone;

  // A name that leads to something other than a regular file (a folder, a
  // device) cannot hold the table: no lock file is made beside it.
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return ReplaceResult::kNotCreated;
  FontFileLock lock(path);
  const FontFileAsRead now = read_font_file(path);
  if (as_read.loaded && now.bytes != as_read.bytes) {
    const FileLayout current = read_layout(now.bytes, keep_remarks);
    text = render(merge(lines, base, current), current);
  }
  if (now.present && now.bytes == text) return ReplaceResult::kDone;
  return replace_file(path, text);
}

bool rewrite_font_file(const std::string& path, const std::vector<std::string>& lines,
                       const FontFileAsRead& as_read, bool keep_remarks,
                       shell::Messages& messages) {
  if (update_font_file(path, lines, as_read, keep_remarks) == ReplaceResult::kDone) return true;
  messages.notice("Error writing font definition file " + path);
  return false;
}

}  // namespace fonts
