// The font change code D1h 01h: the event carries the font letter of the
// document font it selects, and the first time a font is met its code is
// captured into the font rows that stand for it, so that the rewritten font
// definition file lets QLX2WP produce exactly this font change again.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "wpread/reader.h"

namespace wpread {

namespace {

constexpr uint8_t kFontCode = wp5::kFontGroup;

// Length of a row's text: up to its zero byte.
uint32_t text_length(const fonts::Row& row) {
  auto end = std::find(row.begin(), row.end(), uint8_t{0});
  return static_cast<uint32_t>(end - row.begin());
}

bool has_code(const fonts::Row& row) {
  auto end = row.begin() + text_length(row);
  return std::find(row.begin(), end, kFontCode) != end;
}

}  // namespace

fonts::Row* Reader::font_row(int16_t row) {
  if (row < 0 || row >= fonts::kRows) return nullptr;
  return &table_.rows[static_cast<size_t>(row)];
}

void Reader::read_font_change() {
  uint8_t k = byte_at(29);
  uint16_t identifier = word_at(30);
  uint32_t code_size = code_size_at(0);
  fonts::DocumentFont* font = k < fonts::kMaxDocumentFonts ? &fonts_.fonts[k] : nullptr;
  fonts::Row* assigned = font != nullptr ? font_row(font->row) : nullptr;

  record_.event = ev::font_change;
  record_.kind[0] = k;
  record_.value[0] = assigned != nullptr ? (*assigned)[0] : 0;

  if (!wp50()) {
    // Every font of the document with this identifier gets the code in its
    // created row, once.
    for (size_t i = 0; i < fonts::kMaxDocumentFonts; ++i) {
      fonts::DocumentFont& other = fonts_.fonts[i];
      if (other.identifier != identifier) continue;
      if (capture_marks_[i] != 0) break;
      capture_marks_[i] = 1;
      fonts::Row* created = font_row(other.new_row);
      if (created == nullptr || (*created)[0] == 0) break;
      if (fonts::Row* row = font_row(other.row)) append_code(*row, code_size, false);
    }
  } else if (font != nullptr) {
    // WordPerfect 5.0 gives a scalable font's size only in the font change.
    uint32_t size = word_at(5);
    auto points = static_cast<uint16_t>((size * 72 + 1800) / 3600);
    if (font->scalable) {
      record_.kind[1] = points;
      if (assigned != nullptr) put_point_size(*assigned, points);
    }
    bool rows_created = std::any_of(fonts_.fonts.begin(), fonts_.fonts.end(),
                                    [](const fonts::DocumentFont& f) { return f.new_row >= 0; });
    if (rows_created && capture_marks_[k] != identifier) {
      capture_marks_[k] = identifier;
      fonts::Row* created = font_row(font->new_row);
      if (created != nullptr && (*created)[0] != 0) append_code(*created, code_size, true);
    }
  }

  // The row assigned to the font takes the code unless it already holds one
  // (a code read from the font definition file, or captured above).
  if (assigned != nullptr && !has_code(*assigned)) {
    capture_marks_[k] = 1;
    fonts::Row trimmed = *assigned;
    trim_row_text(trimmed);
    if (append_code(trimmed, code_size, false)) *assigned = trimmed;
  }
}

// "??" in a scalable font's text (" (Scalable) ??pt") becomes the size.
void Reader::put_point_size(fonts::Row& row, uint16_t points) {
  uint32_t length = text_length(row);
  uint32_t start = 0;
  while (start + 1 < length && !(row[start] == '?' && row[start + 1] == '?')) ++start;
  if (start + 1 >= length) return;
  char number[8];
  int digits = std::snprintf(number, sizeof number, "%upt", unsigned{points});
  if (start + static_cast<uint32_t>(digits) >= row.size()) return;
  std::fill(row.begin() + start, row.end(), uint8_t{0});
  std::memcpy(row.data() + start, number, static_cast<size_t>(digits));
}

// A space, the whole code from the window and, for WordPerfect 5.0 created
// rows, the identifier. A code that does not fit the row with a zero byte
// after it, or that the window does not hold whole, is not captured.
bool Reader::append_code(fonts::Row& row, uint32_t code_size, bool with_identifier) {
  uint32_t length = text_length(row);
  uint32_t extra = with_identifier ? 2 : 0;
  if (length + 1 + code_size + extra >= row.size()) return false;
  if (held_from(0) < code_size) return false;
  row[length] = ' ';
  std::memcpy(row.data() + length + 1, window() + pos_, code_size);
  if (with_identifier) {
    row[length + 1 + code_size] = byte_at(30);
    row[length + 2 + code_size] = byte_at(31);
  }
  return true;
}

// Drops trailing spaces and an "(Undefined in WordPerfect)" or "(Undef WP)"
// note that an earlier run wrote after the font name.
void Reader::trim_row_text(fonts::Row& row) {
  uint32_t length = text_length(row);
  for (uint32_t i = 0; i < length && row[i] != '\r'; ++i) {
    uint32_t end = length;
    if (i + 3 < length && row[i + 1] == ' ' && row[i + 2] == ' ' && row[i + 3] == ' ') {
      end = i + 1;
    } else if (i + 5 <= length && std::memcmp(row.data() + i, "(Unde", 5) == 0) {
      end = i;
      while (end > 0 && row[end - 1] == ' ') --end;
    }
    if (end != length) {
      std::fill(row.begin() + end, row.end(), uint8_t{0});
      return;
    }
  }
}

}  // namespace wpread
