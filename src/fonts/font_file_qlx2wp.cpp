// QLX2WP's side of the font definition file: per font letter either a
// WordPerfect attribute (from the attribute rows) or a WordPerfect font change
// code (from the font lines), and the write-back after the conversion once
// the table has changed.
#include <algorithm>
#include <string>

#include "console/files.h"
#include "fonts/font_file.h"
#include "fonts/font_file_lines.h"
#include "fonts/font_screen.h"

namespace fonts {

namespace {

void take_letter_codes(LetterTable& letters, uint8_t letter, const ParsedLine& parsed) {
  int index = letter_index(letter);
  if (index < 0 || parsed.code_offset < 0) return;
  LetterData& data = letters.letters[index];
  data.codes.fill(0);
  int n = std::min(parsed.code_length, kLetterCodeBytes);
  std::copy_n(parsed.row.begin() + parsed.code_offset, n, data.codes.begin());
  data.code_length = static_cast<uint16_t>(n);
}

void finish_loading(Qlx2WpFonts& fonts, bool express_mode, console::Console& console) {
  fonts.letters.screen_font_count = fonts.table.font_count;
  if (!express_mode) run_font_screen(fonts, console);
  if (!fonts.table.stop_flag) set_letter_attributes(fonts.table, fonts.letters);
}

}  // namespace

void load_font_file(Qlx2WpFonts& fonts, const std::string& font_file_name, bool express_mode,
                    console::Console& console, shell::Messages& messages) {
  FontTable& table = fonts.table;
  fonts.file_as_read = read_font_file(font_file_name);
  if (!fonts.file_as_read.present) {
    // No file: the attribute rows as they are.
    fonts.letters.screen_font_count = table.font_count;
    if (!express_mode) run_font_screen(fonts, console);
    set_letter_attributes(table, fonts.letters);
    return;
  }
  FontFileLines lines(fonts.file_as_read.bytes, kQlx2WpLineLimit);
  while (auto line = lines.next()) {
    if (line->empty()) continue;
    // Rows 0 to 16: the attribute rows and the first font row.
    if (match_attribute_row(table, *line, kAttributeRows) >= 0) continue;
    if (table.font_count >= kRows) {
      console.clear_screen();
      console.write_text("Too many fonts in FONT FILE please use new file.");
      messages.console_line_left_open();
      table.stop_flag = true;
      table.too_many_fonts = true;
      return;
    }
    ParsedLine parsed = parse_letter_codes(*line);
    table.rows[table.font_count] = parsed.row;
    take_letter_codes(fonts.letters, static_cast<uint8_t>((*line)[0]), parsed);
    ++table.font_count;
  }
  finish_loading(fonts, express_mode, console);
}

std::vector<std::string> font_file_lines(const Qlx2WpFonts& fonts) {
  const FontTable& table = fonts.table;
  std::vector<std::string> out;
  int count = std::min<int>(table.font_count, kRows);
  append_attribute_rows(out, table);
  for (int r = kAttributeRows; r < count; ++r) {
    const Row& row = table.rows[r];
    // Rows without codes get no marker.
    std::string line(row_file_text(row));
    append_code_sequence(line, row);
    out.push_back(std::move(line));
  }
  return out;
}

std::string font_file_text(const Qlx2WpFonts& fonts) {
  std::string out;
  for (const auto& line : font_file_lines(fonts)) out += line + "\r\n";
  return out;
}

bool write_font_file(const Qlx2WpFonts& fonts, const std::string& font_file_name,
                     shell::Messages& messages) {
  if (fonts.letters.table_unchanged || font_file_name.empty()) return true;
  return rewrite_font_file(font_file_name, font_file_lines(fonts), fonts.file_as_read, false,
                           messages);
}

}  // namespace fonts
