// WP2QLX's side of the font definition file: display names for the fonts of
// the WordPerfect document, loading the file and matching its lines to those
// fonts, adding "?" rows for fonts no line names, and writing the table back
// with the font change codes captured during the conversion.
#include <algorithm>
#include <cstdio>
#include <string>

#include "console/files.h"
#include "fonts/font_file.h"
#include "fonts/font_file_lines.h"
#include "fonts/font_screen.h"

namespace fonts {

namespace {

uint8_t upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

bool contains_ignoring_case(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    bool same = true;
    for (size_t j = 0; j < word.size() && same; ++j)
      same = upper(static_cast<uint8_t>(text[i + j])) == static_cast<uint8_t>(word[j]);
    if (same) return true;
  }
  return false;
}

void set_display_name(DocumentFont& font, std::string_view name, std::string_view suffix) {
  constexpr size_t kMax = kDisplayNameBytes - 1;
  // A long name is cut so that the size stays readable (and "??" stays in
  // place for the size a font change code brings in a 5.0 document).
  name = name.substr(0, std::min(name.size(), kMax - std::min(kMax, suffix.size())));
  std::string text = std::string(name) + std::string(suffix);
  text.resize(std::min(text.size(), kMax));
  font.display_name.fill(0);
  std::copy(text.begin(), text.end(), font.display_name.begin());
}

std::string_view font_name(const DocumentFontList& list, int i) {
  bool font_list = list.wp50_records || list.wp51_records;
  if (!font_list) {
    const auto& slot = list.name_slots[i];
    auto end = std::find(slot.begin(), slot.end(), '\0');
    return {slot.data(), static_cast<size_t>(end - slot.begin())};
  }
  size_t offset = list.fonts[i].name_offset;
  if (offset >= list.name_pool.size()) return {};
  auto begin = list.name_pool.begin() + static_cast<std::ptrdiff_t>(offset);
  auto end = std::find(begin, list.name_pool.end(), uint8_t{0});
  return {reinterpret_cast<const char*>(&*begin), static_cast<size_t>(end - begin)};
}

// The name part of a row for matching it to a document font: from the second
// byte past spaces, "=" and "?", up to the code bytes, three spaces in a row
// or an "(Un" marker.
std::string_view row_match_name(const Row& row) {
  std::string_view text = row_shown_text(row);
  size_t i = 1;
  while (i < text.size() && (text[i] == ' ' || text[i] == '=' || text[i] == '?')) ++i;
  if (i >= text.size()) return {};
  text = text.substr(i);
  size_t end = std::min(text.find("   "), text.find("(Un"));
  return text.substr(0, end);
}

bool begins_with_ignoring_case(std::string_view text, std::string_view start) {
  if (start.size() > text.size()) return false;
  for (size_t i = 0; i < start.size(); ++i)
    if (upper(static_cast<uint8_t>(text[i])) != upper(static_cast<uint8_t>(start[i]))) return false;
  return true;
}

std::string_view display_name(const DocumentFont& font) {
  auto end = std::find(font.display_name.begin(), font.display_name.end(), '\0');
  return {font.display_name.data(), static_cast<size_t>(end - font.display_name.begin())};
}

void match_document_fonts(Wp2QlxFonts& fonts, int row, const ParsedLine& line) {
  DocumentFontList& list = fonts.document;
  int count = std::min<int>(list.font_count, kMaxDocumentFonts);
  if (list.wp50_document && line.has_identifier) {
    for (int i = 0; i < count; ++i)
      if (list.fonts[i].identifier == line.identifier)
        list.fonts[i].row = static_cast<int16_t>(row);
    return;
  }
  std::string_view name = row_match_name(fonts.table.rows[row]);
  for (int i = 0; i < count; ++i) {
    if (begins_with_ignoring_case(name, display_name(list.fonts[i]))) {
      list.fonts[i].row = static_cast<int16_t>(row);
      return;
    }
  }
}

void too_many_fonts_screen(FontTable& table, console::Console& console, shell::Messages& messages) {
  console.clear_screen();
  console.write_text(
      "\n\n      There are too many fonts in the font definition file (WPFONT.DEF)\n"
      "      Please convert again with a new font definition file, or consult\n"
      "      your Quillex Reference Guide.\n\n"
      "      Press any key to return to Quillex.");
  messages.console_line_left_open();
  messages.wait_for_key();
  table.stop_flag = true;
  table.too_many_fonts = true;
}

void append_undefined_marker(std::string& out, size_t text_length) {
  if (text_length < 33) {
    out.append(34 - text_length, ' ');
    out += "(Undefined in WordPerfect)";
  } else {
    out += " (Undef WP)";
  }
}

}  // namespace

void build_display_names(DocumentFontList& list) {
  bool font_list = list.wp50_records || list.wp51_records;
  int count = std::min<int>(list.font_count, kMaxDocumentFonts);
  for (int i = 0; i < count; ++i) {
    DocumentFont& font = list.fonts[i];
    std::string_view name = font_name(list, i);
    font.scalable = false;
    if (!font_list || contains_ignoring_case(name, "PT") || contains_ignoring_case(name, "CPI") ||
        contains_ignoring_case(name, "PITCH")) {
      set_display_name(font, name, "");
    } else if (!list.wp50_document && font.size != 0) {
      uint32_t points = font.size * 72u / 3600u;
      set_display_name(font, name, " " + std::to_string(points) + "pt");
    } else {
      set_display_name(font, name, " (Scalable) ??pt");
      font.scalable = true;
    }
  }
}

void load_font_file(Wp2QlxFonts& fonts, const std::string& font_file_name, bool express_mode,
                    console::Console& console, shell::Messages& messages) {
  FontTable& table = fonts.table;
  fonts.file_as_read = read_font_file(font_file_name);
  if (fonts.file_as_read.present) {
    FontFileLines lines(fonts.file_as_read.bytes, kWp2QlxLineLimit);
    while (auto line = lines.next()) {
      // An empty line ends the definitions; a line beginning with "(" is a
      // remark.
      if (line->empty()) break;
      if ((*line)[0] == '(') continue;
      if (match_attribute_row(table, *line, kRows - 1) >= 0) continue;
      if (table.font_count >= kRows) {
        too_many_fonts_screen(table, console, messages);
        return;
      }
      ParsedLine parsed = parse_letter_codes(*line);
      int row = table.font_count;
      table.rows[row] = parsed.row;
      match_document_fonts(fonts, row, parsed);
      ++table.font_count;
    }
  }
  // The file is written back after the conversion; when it can be neither
  // opened for update nor created there is nothing to offer or keep. Nothing
  // is created yet: a run that ends before the rewrite leaves no file.
  if (!font_file_writable(font_file_name)) return;

  DocumentFontList& list = fonts.document;
  int count = std::min<int>(list.font_count, kMaxDocumentFonts);
  for (int i = 0; i < count; ++i) {
    DocumentFont& font = list.fonts[i];
    if (font.row >= 0) continue;
    if (table.font_count >= kRows) {
      too_many_fonts_screen(table, console, messages);
      return;
    }
    int row = table.font_count;
    std::string text = "? = " + std::string(display_name(font));
    table.rows[row].fill(0);
    std::copy(text.begin(), text.end(), table.rows[row].begin());
    font.row = font.new_row = static_cast<int16_t>(row);
    ++table.font_count;
  }
  if (!express_mode) run_font_screen(fonts, console);
}

std::vector<std::string> font_file_lines(const Wp2QlxFonts& fonts) {
  const FontTable& table = fonts.table;
  std::vector<std::string> out;
  int count = std::min<int>(table.font_count, kRows);
  append_attribute_rows(out, table);
  for (int r = kAttributeRows; r < count; ++r) {
    const Row& row = table.rows[r];
    std::string_view text = row_file_text(row);
    bool has_code = !row_font_code(row).empty();
    bool undefined_noted = text.find("Undef") != std::string_view::npos;
    // A font without a letter and without a code is found again in the next
    // document that uses it.
    if (row[0] == '?' && !has_code && !undefined_noted) continue;
    std::string line(text);
    if (!append_code_sequence(line, row) && !undefined_noted)
      append_undefined_marker(line, text.size());
    out.push_back(std::move(line));
  }
  return out;
}

std::string font_file_text(const Wp2QlxFonts& fonts) {
  std::string out;
  for (const auto& line : font_file_lines(fonts)) out += line + "\r\n";
  return out;
}

bool write_font_file(const Wp2QlxFonts& fonts, const std::string& font_file_name,
                     shell::Messages& messages) {
  if (font_file_name.empty()) return true;
  return rewrite_font_file(font_file_name, font_file_lines(fonts), fonts.file_as_read, true,
                           messages);
}

}  // namespace fonts
