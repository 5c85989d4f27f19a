// Reading the font definition file line by line, and replacing it safely.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/files.h"
#include "fonts/font_file.h"
#include "fonts/font_table.h"

namespace fonts {

// Lines of the font definition file. A line is the bytes up to its line feed;
// its text is what stands before its first CR (or zero byte), cut at `limit`
// characters. A line without a CR is not read, as the last line of a file
// that does not end in CR LF.
//
// A file written on Linux ends its lines with LF alone; read by that rule it
// would give no line at all, and the run would then replace the letters the
// user wrote into it. A file whose first buffer holds an LF and no CR is such
// a file: each of its lines ended by an LF is read, and a last line without
// one is not.
class FontFileLines {
 public:
  // Over the whole file's bytes (see read_font_file_bytes).
  FontFileLines(std::string_view bytes, size_t limit);
  // The next line's text; nothing at the end of the file.
  std::optional<std::string> next();
  // Where the line next() returned last began, and where the next one begins.
  size_t line_start() const { return line_start_; }
  size_t position() const { return pos_; }

 private:
  std::string_view bytes_;
  size_t limit_;
  size_t pos_ = 0;
  size_t line_start_ = 0;
  bool lf_lines_ = false;  // lines end in LF alone
};

// Reads the font definition file with its status; `present` is false when it
// is not a regular file that can be read. A read error ends the bytes as the
// end does. Never waits on a device or a pipe of that name.
FontFileAsRead read_font_file(const std::string& path);

// Whether the file's status still says what it said when `read` was read.
bool unchanged_since(const FontFileAsRead& read, const std::string& path);

// Whether the file could be opened for update or created, without creating
// it: a regular file the user may write, or a missing one in a folder where
// files can be made.
bool font_file_writable(const std::string& path);

// The lines a program writes back from its table, without their CR LF.
std::vector<std::string> font_file_lines(const Wp2QlxFonts& fonts);
std::vector<std::string> font_file_lines(const Qlx2WpFonts& fonts);

// Rewrites the file under a lock on a lock file beside it (".NAME.lock"),
// held only while the file is read again, merged and replaced: definition
// lines that another run added since `as_read` are kept (a font of its own,
// or the code of a font this run has without one), and, with `keep_remarks`
// (WP2QLX), the lines the reading passes over (those beginning with "(",
// any line it cannot read) stay where they stood, and the text from the first
// empty line on stays at the end.
ReplaceResult update_font_file(const std::string& path, const std::vector<std::string>& lines,
                               const FontFileAsRead& as_read, bool keep_remarks);
// update_font_file, and the notice "Error writing font definition file NAME"
// when the file could not be written; false then.
bool rewrite_font_file(const std::string& path, const std::vector<std::string>& lines,
                       const FontFileAsRead& as_read, bool keep_remarks,
                       shell::Messages& messages);

// The attribute rows in use (at most 16), as both programs begin the file.
void append_attribute_rows(std::vector<std::string>& out, const FontTable& table);

// The text of a font row as the file has it: up to its code bytes or its zero
// byte.
std::string_view row_file_text(const Row& row);

// Appends the row's code as "(" and its bytes in decimal separated by ",",
// then "/" and the identifier when the row carries one after the code (two
// bytes, low byte first, not both zero). False when the row has no code.
bool append_code_sequence(std::string& out, const Row& row);

}  // namespace fonts
