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

FontFileLines::FontFileLines(std::string_view bytes, size_t limit) : bytes_(bytes), limit_(limit) {
  // The first 4096 bytes tell the line ends.
  lf_lines_ = console::lf_line_ends(bytes.data(), std::min<size_t>(bytes.size(), 4096));
}

std::optional<std::string> FontFileLines::next() {
  while (pos_ < bytes_.size()) {
    line_start_ = pos_;
    std::string text;
    bool text_ended = false;  // a CR or zero byte ended the text
    bool has_cr = false;
    bool line_ended = false;  // its line feed was read
    while (!line_ended && pos_ < bytes_.size()) {
      const auto c = static_cast<uint8_t>(bytes_[pos_++]);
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
    if (has_cr || (lf_lines_ && line_ended)) return text;
    if (!line_ended) break;  // the last line had no CR
  }
  return std::nullopt;
}

FontFileAsRead read_font_file(const std::string& path) {
  FontFileAsRead file;
  file.loaded = true;
  if (path.empty()) return file;
  // Without waiting for a writer of a pipe; a regular file ignores O_NONBLOCK.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return file;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    file.present = true;
    file.device = st.st_dev;
    file.inode = st.st_ino;
    file.size = static_cast<uint64_t>(st.st_size);
    file.modified_ns = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    file.changed_ns = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
    file.bytes.resize(std::max<size_t>(static_cast<size_t>(st.st_size), 1) + 1);
    size_t got = 0;
    for (;;) {
      if (got == file.bytes.size()) file.bytes.resize(2 * got);
      const ssize_t r = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    file.bytes.resize(got);
  }
  ::close(fd);
  return file;
}

// Whether the file's status still says what it said when it was read.
bool unchanged_since(const FontFileAsRead& read, const std::string& path) {
  struct stat st;
  if (!read.present || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return read.device == st.st_dev && read.inode == st.st_ino &&
         read.size == static_cast<uint64_t>(st.st_size) &&
         read.modified_ns == int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec &&
         read.changed_ns == int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
}

bool font_file_writable(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) && access(path.c_str(), W_OK) == 0;
  const std::string target = console::file_behind(path);
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  return access(dir.c_str(), W_OK | X_OK) == 0;
}

void append_attribute_rows(std::vector<std::string>& out, const FontTable& table) {
  int count = std::min<int>({table.font_count, kRows, kAttributeRows});
  for (int r = 0; r < count; ++r) {
    const Row& row = table.rows[r];
    out.emplace_back(reinterpret_cast<const char*>(row.data()),
                     static_cast<size_t>(row_text_length(row)));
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
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  // Only a regular file holds the table: a device or a pipe of that name is
  // a file that cannot be written.
  if (exists && !S_ISREG(st.st_mode)) return ReplaceResult::kNotCreated;
  if (exists && holds_exactly(path, st, text)) return ReplaceResult::kDone;
  console::Replacement file;
  if (!file.begin(path)) return ReplaceResult::kNotCreated;
  // With no old file there is nothing a crash after the rename could lose,
  // so only a replaced one is flushed to disk first.
  if (!console::write_all(file.descriptor(), text.data(), text.size()) || !file.finish(exists)) {
    file.abandon();
    return ReplaceResult::kWriteFailed;
  }
  return ReplaceResult::kDone;
}

}  // namespace fonts
