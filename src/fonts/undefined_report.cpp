#include "fonts/undefined_report.h"

#include <algorithm>

namespace fonts {

namespace {

// The font name of a row for the report: from the first letter after the
// row's letter to three spaces in a row, a space before "(Unde", or the end.
std::string_view report_name(const Row& row) {
  std::string_view text = row_shown_text(row);
  size_t start = 1;
  while (start < text.size() && !((text[start] >= 'A' && text[start] <= 'Z') ||
                                  (text[start] >= 'a' && text[start] <= 'z')))
    ++start;
  if (start >= text.size()) return {};
  text = text.substr(start);
  return text.substr(0, std::min(text.find("   "), text.find(" (Unde")));
}

}  // namespace

std::string undefined_font_report_text(const FontTable& table, const LetterTable& letters) {
  std::string list;
  int count = std::min<int>(table.font_count, kRows);
  for (int index = 0; index < 26; ++index) {
    const LetterData& data = letters.letters[index];
    if (!data.used || data.codes[0] != 0) continue;
    auto letter = static_cast<char>('A' + index);
    int row = 0;
    while (row < count && letter_index(table.rows[row][0]) != index) ++row;
    std::string entry;
    if (row == count) {
      // No row carries the letter: its style name.
      entry = (list.empty() ? "" : ", ") + std::string("QLX-") + letter;
    } else if (row > kAttributeRows) {
      // A font row beyond the first one, without codes.
      entry = std::string(1, letter) + "=" + std::string(report_name(table.rows[row])) + ".  ";
    } else {
      // An attribute row or the first font row: defined.
      continue;
    }
    // The list and its closing ".  " stay within the limit; an entry that
    // would not fit whole is left out.
    if (list.size() + entry.size() + 3 > static_cast<size_t>(kReportListLimit)) continue;
    list += entry;
  }
  if (list.empty()) return {};
  return "The following QLX style fonts need to be defined:\n" + list + ".  \n";
}

}  // namespace fonts
