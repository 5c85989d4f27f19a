/*
 * Appends text and control bytes to one growing string; each call returns the same object, so
 * chained calls appear in the output in the order written. Line-shaped calls are made from the raw
 * ones, and control bytes already in the text pass through unchecked. A separate class puts
 * finished bytes on disk for a test.
 */
#include "support/qlx_builder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "formats/quillex.h"

namespace qlxbuild {

Text& Text::text(std::string_view s) {
  bytes_.append(s);
  return *this;
}

Text& Text::byte(uint8_t b) {
  bytes_.push_back(static_cast<char>(b));
  return *this;
}

Text& Text::repeat(uint8_t b, size_t count) {
  bytes_.append(count, static_cast<char>(b));
  return *this;
}

Text& Text::line(std::string_view s) {
  return text(s).crlf();
}

Text& Text::crlf() {
  return byte(qlx::kCr).byte(qlx::kLf);
}

Text& Text::ruler(std::string_view r) {
  return byte(qlx::kCtrlK).text(r).crlf();
}

Text& Text::dot(std::string_view command) {
  return byte(qlx::kCtrlK).byte('.').text(command).crlf();
}

Text& Text::font(char letter) {
  // Zero means the letter has no control byte; throwing keeps a stray NUL out of the text.
  const uint8_t b = font_byte(letter);
  if (b == 0) throw std::invalid_argument("font letter without a control byte");
  return byte(b);
}

Text& Text::tab_mark() {
  return byte(qlx::kTabStopMarker);
}
Text& Text::paragraph_end() {
  return byte(qlx::kParagraphEnd);
}
Text& Text::form_feed() {
  return byte(qlx::kFormFeed);
}

uint8_t font_byte(char letter) {
  return qlx::font_byte_of_letter(letter);
}

TempFile::TempFile(std::string_view contents, std::string_view name) {
  // mkdtemp overwrites the X's in place, so the pattern must be writable and afterwards holds the
  // real directory name.
  std::string pattern = (std::filesystem::temp_directory_path() / "qlxtest.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  path_ = (std::filesystem::path(directory_) / std::string(name)).string();
  std::ofstream out(path_, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // A failed open leaves the stream failed through the write, so this catches it too.
  if (!out) throw std::runtime_error("cannot write test file");
}

TempFile::~TempFile() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

}  // namespace qlxbuild
