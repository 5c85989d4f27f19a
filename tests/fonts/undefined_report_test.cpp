// The text of the undefined-font report that QLX2WP appends to a document.
#include "fonts/undefined_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/font_file.h"

namespace {

// Checks the report's exact wording against font tables built in memory. Each case chains calls on
// a fixture that adds rows and marks letters as used or coded, then compares the whole returned
// string. The shared heading is expected only where at least one letter is listed; otherwise the
// report is empty.
const std::string kMessage = "The following QLX style fonts need to be defined:\n";

struct Doc {
  fonts::Qlx2WpFonts q;
  Doc() { fonts::reset_font_table(q); }
  Doc& row(const std::string& line) {
    // Fills only the row, even when the line holds codes; the letter table changes through used()
    // and codes(). After the reset's 16 attribute rows, the first call lands on row 16.
    q.table.rows[q.table.font_count++] = fonts::parse_letter_codes(line).row;
    return *this;
  }
  Doc& used(const std::string& letters) {
    // Capitals only, since the index is c - 'A': 'E' marks entry 4.
    for (char c : letters) q.letters.letters[c - 'A'].used = true;
    return *this;
  }
  Doc& codes(char letter) {
    q.letters.letters[letter - 'A'].codes = {0xD1, 1, 0, 0};
    q.letters.letters[letter - 'A'].code_length = 4;
    return *this;
  }
  std::string report() const { return fonts::undefined_font_report_text(q.table, q.letters); }
};

TEST(UndefinedFontReport, NamesLettersWithoutCodesInAlphabeticalOrder) {
  struct Case {
    std::string name;
    Doc doc;
    std::string text;
  };
  // "M = First" fills row 16, which counts as defined, so the row under test lands on 17.
  const std::vector<Case> cases = {
      {"only attribute letters", Doc().used("BU"), ""},
      {"a letter no row carries", Doc().used("Q"), kMessage + "QLX-Q.  \n"},
      {"a font row beyond the first and a letter without a row",
       Doc().row("M = First font").row("E = Courier 10cpi   (Undefined in WordPerfect)").used("QE"),
       kMessage + "E=Courier 10cpi.  , QLX-Q.  \n"},
      {"the first font row counts as defined", Doc().row("E = Courier").used("E"), ""},
      {"a name ends before a space and (Unde",
       Doc().row("M = First").row("f = Times Roman (Undef WP)").used("F"),
       kMessage + "F=Times Roman.  .  \n"},
      {"a letter with codes is never reported",
       Doc().row("M = First").row("E = Courier (209,1,0,0").codes('E').used("E"), ""},
      {"two letters without rows", Doc().used("YX"), kMessage + "QLX-X, QLX-Y.  \n"},
      {"the first row with the letter decides",
       Doc().row("M = First").row("x = Later font").used("XA"),
       kMessage + "QLX-AX=Later font.  .  \n"},  // nothing separates a named entry
  };
  for (const auto& c : cases) EXPECT_EQ(c.doc.report(), c.text) << c.name;
}

TEST(UndefinedFontReport, LongEntriesThatWouldPassTheLimitAreLeftOut) {
  Doc doc;
  doc.row("M = First");
  std::string letters;
  for (char c = 'B'; c <= 'Z'; ++c) {
    // 4 + 90 = 94 bytes, within the 99 a row's text can hold, so parsing cuts nothing.
    doc.row(std::string(1, c) + " = " + std::string(90, static_cast<char>(c + 32)));
    letters += c;
  }
  doc.used(letters);
  std::string text = doc.report();
  ASSERT_EQ(text.substr(0, kMessage.size()), kMessage);
  // The extra 1 drops the final newline.
  std::string list = text.substr(kMessage.size(), text.size() - kMessage.size() - 1);
  // Five entries and the closing ".  " make 478 bytes; a sixth would make 573.
  EXPECT_LE(list.size(), 511u);
  EXPECT_EQ(list.substr(list.size() - 3), ".  ");
  // Whole entries of 95 bytes each: five fit.
  EXPECT_EQ(list.size(), 5 * 95u + 3);
  EXPECT_EQ(list.substr(0, 2), "E=");  // B, C and D stand first in attribute rows
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
