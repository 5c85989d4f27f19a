// What both programs share about the font definition file: reading its lines
// and replacing it without ever losing the old contents.
#include "fonts/font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "console/files.h"
#include "fonts/font_file_lines.h"

namespace fonts {

bool FontFileLines::fill() {
  if (done_) return false;
  fill_ = file_.read(buffer_.data(), buffer_.size());
  pos_ = 0;
  if (fill_ < buffer_.size()) done_ = true;
  // A read error ends the reading as the end of the file does.
  if (file_.error()) {
    fill_ = 0;
    done_ = true;
  }
  if (first_fill_) {
    first_fill_ = false;
    lf_lines_ = console::lf_line_ends(buffer_.data(), fill_);
  }
  return fill_ > 0;
}

std::optional<std::string> FontFileLines::next() {
  while (true) {
    std::string text;
    bool text_ended = false;  // a CR or zero byte ended the text
    bool has_cr = false;
    bool line_ended = false;  // its line feed was read
    bool any = false;
    while (!line_ended) {
      if (pos_ == fill_ && !fill()) break;
      uint8_t c = buffer_[pos_++];
      any = true;
      if (c == '\n') {
        line_ended = true;
      } else if (c == '\r') {
        has_cr = true;
        text_ended = true;
      } else if (c == 0) {
        text_ended = true;
      } else if (!text_ended && text.size() < limit_) {
        text.push_back(static_cast<char>(c));
      }
    }
    if (!any) return std::nullopt;
    if (has_cr || (lf_lines_ && line_ended)) return text;
    if (!line_ended) return std::nullopt;  // the last line had no CR
  }
}

bool open_for_update(const std::string& path) {
  // Only a regular file can hold the table: a device or a pipe of that name
  // counts as a file that cannot be opened (and is never waited on).
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

void append_attribute_rows(std::string& out, const FontTable& table) {
  int count = std::min<int>({table.font_count, kRows, kAttributeRows});
  for (int r = 0; r < count; ++r) {
    const Row& row = table.rows[r];
    out.append(reinterpret_cast<const char*>(row.data()),
               static_cast<size_t>(row_text_length(row)));
    out += "\r\n";
  }
}

std::string_view row_file_text(const Row& row) {
  size_t length = 0;
  while (length < row.size() && row[length] != 0 && row[length] != kFontCodeByte) ++length;
  return {reinterpret_cast<const char*>(row.data()), length};
}

bool append_code_sequence(std::string& out, const Row& row) {
  auto code = row_font_code(row);
  if (code.empty()) return false;
  out += '(';
  for (size_t i = 0; i < code.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(code[i]);
  }
  // The identifier is written whatever its low byte (256 and 266 too).
  size_t after = static_cast<size_t>(code.data() - row.data()) + code.size();
  if (after + 2 <= row.size() && (row[after] != 0 || row[after + 1] != 0))
    out += "/" + std::to_string(row[after] | (row[after + 1] << 8));
  return true;
}

namespace {

// Whether the regular file already holds exactly `text`. The font definition
// file is small and is rewritten after every document of a batch, mostly with
// the very bytes it holds; a file found unchanged is left as it is, which
// spares the temporary file, its flush to disk and the rename.
bool holds_exactly(const std::string& path, const struct stat& st, std::string_view text) {
  if (static_cast<uint64_t>(st.st_size) != text.size()) return false;
  console::InputFile file;
  if (!file.open_regular(path)) return false;
  // One byte more than expected is asked for, so that a file that grew is told apart.
  std::string held(text.size() + 1, '\0');
  const size_t got = file.read(held.data(), held.size());
  return !file.error() && std::string_view(held.data(), got) == text;
}

}  // namespace

ReplaceResult replace_file(const std::string& path, std::string_view text) {
  if (path.empty()) return ReplaceResult::kNotCreated;
  // Through a symbolic link the file it points to is replaced, the link stays.
  std::string target = path;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) target = resolved;
  }
  bool exists = stat(target.c_str(), &st) == 0;
  mode_t mode;
  if (exists) {
    // A file the user may not write stays as it is, as when it cannot be
    // created anew.
    if (!S_ISREG(st.st_mode) || access(target.c_str(), W_OK) != 0)
      return ReplaceResult::kNotCreated;
    mode = st.st_mode & 07777;
    if (holds_exactly(target, st, text)) return ReplaceResult::kDone;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }

  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // A hidden name, so that a wildcard run does not take it for a document.
  std::string temp = dir + "." + base + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return ReplaceResult::kNotCreated;

  bool ok = console::write_all(fd, text.data(), text.size()) && fchmod(fd, mode) == 0;
  if (ok && exists && (st.st_uid != geteuid() || st.st_gid != getegid()) &&
      fchown(fd, st.st_uid, st.st_gid) != 0) {
    // Without the right to give a file away the new one keeps our owner; its
    // mode is the old one all the same.
  }
  // The flush to disk guards the old contents against a crash between the
  // rename and the new bytes reaching the disk; with no old file there is
  // nothing such a crash could lose.
  ok = ok && (!exists || fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return ReplaceResult::kWriteFailed;
  }
  return ReplaceResult::kDone;
}

}  // namespace fonts
