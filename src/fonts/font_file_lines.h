// Reading the font definition file line by line, and replacing it safely.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/files.h"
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
  FontFileLines(console::InputFile& file, size_t limit) : file_(file), limit_(limit) {}
  // The next line's text; nothing at the end of the file or after an error.
  std::optional<std::string> next();

 private:
  bool fill();

  console::InputFile& file_;
  size_t limit_;
  std::array<uint8_t, 4096> buffer_{};
  size_t fill_ = 0;
  size_t pos_ = 0;
  bool done_ = false;
  bool first_fill_ = true;
  bool lf_lines_ = false;  // lines end in LF alone
};

// Opens the file for reading and writing, or creates it when it cannot be
// opened; nothing is written. False when neither works.
bool open_for_update(const std::string& path);

// Appends the attribute rows in use (at most 16), each text and CR LF, as
// both programs begin the file.
void append_attribute_rows(std::string& out, const FontTable& table);

// The text of a font row as the file has it: up to its code bytes or its zero
// byte.
std::string_view row_file_text(const Row& row);

// Appends the row's code as "(" and its bytes in decimal separated by ",",
// then "/" and the identifier when the row carries one after the code (two
// bytes, low byte first, not both zero). False when the row has no code.
bool append_code_sequence(std::string& out, const Row& row);

}  // namespace fonts
