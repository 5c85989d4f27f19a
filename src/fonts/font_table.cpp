/*
 * Puts the font table into its start state, matches definition lines to its rows and answers
 * lookups about rows, font change codes and letters. A reset restores the start rows, matching
 * then lays file lines over them, and set_letter_attributes afterwards gives attribute numbers to
 * the letters that ended up in front of the attribute rows. Lookups that return a span or a string
 * view point into the storage they were given, so a result is good only while that storage lives
 * and stays unchanged.
 */
#include "fonts/font_table.h"

#include <algorithm>

namespace fonts {

namespace {

uint8_t upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

void reset_rows(FontTable& table) {
  table.rows = initial_font_rows();
  table.font_count = kAttributeRows;
}

// The name of a row or line: from its second byte on, past spaces, "=" and
// "?". `size` bounds the text.
size_t name_start(const uint8_t* text, size_t size) {
  // Byte 0 is the letter, so "F = Courier" gives 4. The result is 1 even when `size` is 0, which
  // matters to callers that subtract it.
  size_t i = 1;
  while (i < size && (text[i] == ' ' || text[i] == '=' || text[i] == '?')) ++i;
  return i;
}

}  // namespace

void reset_font_table(Wp2QlxFonts& fonts) {
  reset_rows(fonts.table);
  // The document font list lasts one document; its display names, row
  // assignments and scalable marks are rebuilt for the next one.
  fonts.document = DocumentFontList{};
  fonts.table.stop_flag = false;
}

void reset_font_table(Qlx2WpFonts& fonts) {
  reset_rows(fonts.table);
  fonts.letters.letters.fill(LetterData{});
  fonts.letters.table_unchanged = false;
  fonts.letters.screen_font_count = 0;
}

int match_attribute_row(FontTable& table, std::string_view line, int last_row) {
  if (line.empty()) return -1;
  const auto* text = reinterpret_cast<const uint8_t*>(line.data());
  size_t start = name_start(text, line.size());
  // The line has at least one byte here, so its name starts no later than its end and the unsigned
  // difference cannot wrap.
  size_t name_length = line.size() - start;
  last_row = std::min(last_row, kRows - 1);
  for (int r = 0; r <= last_row; ++r) {
    Row& row = table.rows[r];
    // Rows are compared as text up to their zero byte.
    size_t row_length = static_cast<size_t>(row_text_length(row));
    size_t row_start = name_start(row.data(), row_length);
    // An empty row has length 0 but a name start of 1. Testing that first keeps the subtraction
    // from wrapping and passes over unused rows.
    if (row_length < row_start || row_length - row_start < name_length) continue;
    bool same = true;
    for (size_t i = 0; i < name_length && same; ++i)
      same = upper(row[row_start + i]) == upper(text[start + i]);
    if (!same) continue;
    // The line's text goes over the row's beginning; a row always keeps its
    // last byte zero, so a line longer than the row is cut there.
    size_t copy = std::min(line.size(), static_cast<size_t>(kRowBytes - 1));
    std::copy(text, text + copy, row.begin());
    return r;
  }
  return -1;
}

void set_letter_attributes(const FontTable& table, LetterTable& letters) {
  // Cleared first so that a letter no longer in front of an attribute row loses its number. In the
  // start rows C stands on rows 1, 2 and 3, with numbers 15, 4 and 3, and ends up with 3.
  for (auto& letter : letters.letters) letter.attribute = 0;
  for (int r = 0; r < kAttributeRows; ++r) {
    int index = letter_index(table.rows[r][0]);
    if (index >= 0) letters.letters[index].attribute = kAttributeNumber[r];
  }
}

uint8_t attribute_letter(const FontTable& table, int attribute) {
  for (int r = 0; r < kAttributeRows; ++r)
    if (kAttributeNumber[r] == attribute) return table.rows[r][0];
  return 0;
}

int row_text_length(const Row& row) {
  // A row without a zero byte gives the full kRowBytes.
  auto end = std::find(row.begin(), row.end(), uint8_t{0});
  return static_cast<int>(end - row.begin());
}

std::string_view row_shown_text(const Row& row) {
  int n = 0;
  while (n < kRowBytes && row[n] != 0 && row[n] != '\r' && row[n] != kFontCodeByte) ++n;
  return {reinterpret_cast<const char*>(row.data()), static_cast<size_t>(n)};
}

std::span<const uint8_t> find_font_code(std::span<const uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i) {
    if (bytes[i] != kFontCodeByte) continue;
    size_t available = bytes.size() - i;
    // The length word is incomplete, so the remaining bytes are returned as they are; a caller
    // that reads the length must check for four bytes itself.
    if (available < 4) return bytes.subspan(i);
    // The low byte comes first: D1 01 23 00 holds length 35 and gives 39 bytes, or fewer when the
    // input ends sooner.
    size_t size = 4 + (bytes[i + 2] | (bytes[i + 3] << 8));
    return bytes.subspan(i, std::min(size, available));
  }
  return {};
}

int row_code_offset(const Row& row) {
  auto code = find_font_code(row);
  return code.empty() ? -1 : static_cast<int>(code.data() - row.data());
}

std::span<const uint8_t> row_font_code(const Row& row) {
  return find_font_code(row);
}

int letter_index(uint8_t letter) {
  letter = upper(letter);
  return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
}

std::span<const uint8_t> letter_code_sequence(const LetterTable& letters, uint8_t letter) {
  int index = letter_index(letter);
  if (index < 0) return {};
  const LetterData& data = letters.letters[index];
  return {data.codes.data(), std::min<size_t>(data.code_length, kLetterCodeBytes)};
}

bool letter_has_codes(const LetterTable& letters, uint8_t letter) {
  int index = letter_index(letter);
  return index >= 0 && letters.letters[index].codes[0] != 0;
}

uint16_t letter_attribute(const LetterTable& letters, uint8_t letter) {
  int index = letter_index(letter);
  return index >= 0 ? letters.letters[index].attribute : 0;
}

bool letter_defined(const LetterTable& letters, uint8_t letter) {
  return letter_has_codes(letters, letter) || letter_attribute(letters, letter) != 0;
}

std::span<const uint8_t> letter_font_change_code(const LetterTable& letters, uint8_t letter) {
  auto codes = letter_code_sequence(letters, letter);
  // Unlike find_font_code this does not search; the code must begin at the first stored byte. The
  // size is tested first because codes[3] is read below.
  if (codes.size() < 4 || codes[0] != kFontCodeByte || codes[1] != 1) return {};
  size_t size = 4 + (codes[2] | (codes[3] << 8));
  return codes.first(std::min(size, codes.size()));
}

}  // namespace fonts
