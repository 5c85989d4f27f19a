// Builds Quillex text for tests from readable pieces: text lines ended by
// CR LF, ruler lines and dot-command lines (Ctrl-K first), font toggles by
// letter, tab-stop markers and paragraph-end markers.
//
//   qlxbuild::Text doc;
//   doc.ruler("L-----------R").line("Hello ").font('B').text("world").font('B').crlf();
//   qlxbuild::TempFile file(doc.bytes());
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlxbuild {

class Text {
 public:
  // Raw bytes, as given.
  Text& text(std::string_view s);
  Text& byte(uint8_t b);
  Text& repeat(uint8_t b, size_t count);
  // s followed by CR LF.
  Text& line(std::string_view s);
  Text& crlf();
  // Ctrl-K, the ruler bytes and CR LF.
  Text& ruler(std::string_view r);
  // Ctrl-K, ".", the command (for instance "XT:1i") and CR LF.
  Text& dot(std::string_view command);
  // The font character of a letter A-Z (either case); letters A, G and T have none.
  Text& font(char letter);
  Text& tab_mark();       // Ctrl-N
  Text& paragraph_end();  // Ctrl-T
  Text& form_feed();      // byte 12

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The control byte of a font letter, 0 for A, G and T.
uint8_t font_byte(char letter);

// A file in a fresh temporary directory holding the given bytes; the
// directory goes when the object does.
class TempFile {
 public:
  explicit TempFile(std::string_view contents, std::string_view name = "input.qlx");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string directory_;
  std::string path_;
};

}  // namespace qlxbuild
