// Letter code sequences: the WordPerfect font change code of a font line,
// written in the font definition file as "(209," and decimal byte values and
// kept in the font table in binary after the line's name.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fonts/font_file.h"

namespace fonts {

namespace {

// A decimal conversion as the C library's: leading white space, a sign, the
// digits up to the first other character. Only the first characters of a
// field up to the limit count, so no field can overflow the value.
uint64_t decimal_value(std::string_view field) {
  field = field.substr(0, std::min<size_t>(field.size(), kNumberFieldLimit));
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  uint64_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint64_t>(field[i] - '0');
  return negative ? (~value + 1) : value;
}

}  // namespace

ParsedLine parse_letter_codes(std::string_view line) {
  ParsedLine parsed;
  size_t open = line.find("(209");
  std::string_view text = line.substr(0, open);
  // The row keeps a zero byte after its text.
  if (text.size() > static_cast<size_t>(kRowBytes - 1)) {
    text = text.substr(0, kRowBytes - 1);
    parsed.cut = true;
  }
  std::copy(text.begin(), text.end(), parsed.row.begin());
  parsed.length = static_cast<int>(text.size());
  if (open == std::string_view::npos) return parsed;

  // Fields from just after "(", each up to the next "," or "/" (the line has
  // no CR any more) or the end.
  std::array<uint8_t, kRowBytes> codes{};
  size_t code_count = 0;
  bool too_many = false;
  size_t pos = open + 1;
  while (true) {
    size_t end = line.find_first_of(",/", pos);
    std::string_view field = line.substr(pos, end == std::string_view::npos ? end : end - pos);
    if (code_count < codes.size())
      codes[code_count++] = static_cast<uint8_t>(decimal_value(field));
    else
      too_many = true;
    if (end == std::string_view::npos) break;
    if (line[end] == '/') {
      parsed.has_identifier = true;
      parsed.identifier = static_cast<uint16_t>(decimal_value(line.substr(end + 1)));
      break;
    }
    pos = end + 1;
    if (pos >= line.size()) break;
  }

  size_t needed = text.size() + code_count + (parsed.has_identifier ? 2 : 0);
  // A font change code (209, 1, a length word n) is n + 4 bytes; a line that
  // gives fewer would have the missing bytes taken from whatever follows.
  const bool short_code =
      code_count < 4 ||
      (codes[1] == 1 && code_count < 4 + static_cast<size_t>(codes[2] | (codes[3] << 8)));
  if (too_many || parsed.cut || short_code || needed > static_cast<size_t>(kRowBytes)) {
    // A code cut short, or shorter than its own length word, would make a
    // broken WordPerfect code: leave it out.
    parsed.cut = true;
    parsed.has_identifier = false;
    parsed.identifier = 0;
    return parsed;
  }
  size_t at = text.size();
  parsed.code_offset = static_cast<int>(at);
  std::copy(codes.begin(), codes.begin() + code_count, parsed.row.begin() + at);
  at += code_count;
  parsed.code_length = static_cast<int>(code_count);
  if (parsed.has_identifier) {
    parsed.row[at++] = static_cast<uint8_t>(parsed.identifier & 0xFF);
    parsed.row[at++] = static_cast<uint8_t>(parsed.identifier >> 8);
  }
  parsed.length = static_cast<int>(at);
  return parsed;
}

}  // namespace fonts
