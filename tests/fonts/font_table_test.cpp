// The font table's own rules: the reset, matching lines against the
// attribute rows, letter code sequences and the per-letter queries.
#include "fonts/font_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/font_file.h"

namespace {

using fonts::Row;

std::string text_of(const Row& row) {
  return std::string(reinterpret_cast<const char*>(row.data()),
                     static_cast<size_t>(fonts::row_text_length(row)));
}

std::vector<uint8_t> bytes_of(const Row& row, int from, int n) {
  return std::vector<uint8_t>(row.begin() + from, row.begin() + from + n);
}

TEST(FontTableReset, PutsAttributeRowsBackAndClearsEachProgramsState) {
  fonts::Wp2QlxFonts wp;
  wp.table.rows[0][0] = 'X';
  wp.table.rows[40][0] = 'Q';
  wp.table.font_count = 41;
  wp.table.stop_flag = true;
  wp.table.too_many_fonts = true;
  wp.document.font_count = 3;
  wp.document.fonts[1].row = 20;
  wp.document.fonts[1].scalable = true;
  wp.document.fonts[1].display_name[0] = 'C';
  fonts::reset_font_table(wp);
  EXPECT_EQ(text_of(wp.table.rows[0]), "B = Bold");
  EXPECT_EQ(text_of(wp.table.rows[15]), "W = Double underline");
  EXPECT_EQ(text_of(wp.table.rows[40]), "");
  EXPECT_EQ(wp.table.font_count, 16);
  EXPECT_FALSE(wp.table.stop_flag);      // the next file is converted again
  EXPECT_TRUE(wp.table.too_many_fonts);  // the run still ends in failure
  EXPECT_EQ(wp.document.fonts[1].row, -1);
  EXPECT_FALSE(wp.document.fonts[1].scalable);
  EXPECT_EQ(wp.document.fonts[1].display_name[0], 0);

  fonts::Qlx2WpFonts q;
  q.table.stop_flag = true;
  q.letters.letters[3].codes[0] = 0xD1;
  q.letters.letters[3].code_length = 1;
  q.letters.letters[3].attribute = 5;
  q.letters.letters[3].used = q.letters.letters[3].held = true;
  ASSERT_TRUE(q.letters.table_unchanged);  // as at program start
  fonts::reset_font_table(q);
  EXPECT_TRUE(q.table.stop_flag);  // stays for the rest of the batch
  EXPECT_FALSE(q.letters.table_unchanged);
  EXPECT_FALSE(fonts::letter_defined(q.letters, 'D'));
  EXPECT_FALSE(q.letters.letters[3].used || q.letters.letters[3].held);
  EXPECT_EQ(text_of(q.table.rows[3]), "C = Small");
}

TEST(MatchAttributeRow, CopiesTheLineOverTheFirstRowWhoseNameBeginsWithIt) {
  struct Case {
    std::string line;
    int last_row;
    int row;           // expected match, -1 for none
    std::string text;  // that row's text afterwards
  };
  const std::vector<Case> cases = {
      {"X = Bold", 99, 0, "X = Bold"},
      {"x = bold", 99, 0, "x = bold"},         // case is ignored, the line's text kept
      {"X = Small", 99, 1, "X = Small Caps"},  // first row whose name begins with Small
      {"Q = Large", 99, 6, "Q = Large"},       // not Extra Large or Very Large
      // Spaces, "=" and "?" are skipped; the old name's tail stays behind the line.
      {"Y=?  Double", 99, 15, "Y=?  Doubleunderline"},
      {"Z = Helvetica", 99, -1, ""},
  };
  for (const auto& c : cases) {
    fonts::Qlx2WpFonts q;
    fonts::reset_font_table(q);
    fonts::FontTable& table = q.table;
    EXPECT_EQ(fonts::match_attribute_row(table, c.line, c.last_row), c.row) << c.line;
    if (c.row >= 0) {
      EXPECT_EQ(text_of(table.rows[c.row]), c.text) << c.line;
    }
  }
}

TEST(MatchAttributeRow, ReachesFontRowsOnlyAsFarAsTheProgramTries) {
  fonts::Qlx2WpFonts q;
  fonts::reset_font_table(q);
  std::string row16 = "E = Courier";
  std::string row17 = "F = Times";
  std::copy(row16.begin(), row16.end(), q.table.rows[16].begin());
  std::copy(row17.begin(), row17.end(), q.table.rows[17].begin());
  q.table.font_count = 18;
  fonts::FontTable t = q.table;
  EXPECT_EQ(fonts::match_attribute_row(t, "M = Courier", 16), 16);  // QLX2WP: rows 0-16
  EXPECT_EQ(fonts::match_attribute_row(t, "M = Times", 16), -1);
  EXPECT_EQ(fonts::match_attribute_row(t, "M = Times", 99), 17);  // WP2QLX: all rows
  EXPECT_EQ(text_of(t.rows[17]), "M = Times");
}

TEST(MatchAttributeRow, AnOverlongLineIsCutAtTheRowsEnd) {
  fonts::Qlx2WpFonts q;
  fonts::reset_font_table(q);
  std::string line = "X" + std::string(300, ' ') + "Bold";
  EXPECT_EQ(fonts::match_attribute_row(q.table, line, 99), 0);
  EXPECT_EQ(fonts::row_text_length(q.table.rows[0]), 99);
  EXPECT_EQ(q.table.rows[0][99], 0);
  EXPECT_EQ(text_of(q.table.rows[1]), "C = Small Caps");
}

TEST(SetLetterAttributes, LaterRowsOverrideEarlierOnes) {
  fonts::Qlx2WpFonts q;
  fonts::reset_font_table(q);
  fonts::set_letter_attributes(q.table, q.letters);
  const std::vector<std::pair<char, int>> expected = {
      {'B', 12}, {'C', 3}, {'D', 2},  {'H', 5},  {'I', 8}, {'L', 6},
      {'O', 13}, {'S', 9}, {'U', 14}, {'W', 11}, {'A', 0}, {'X', 0},
  };
  for (auto [letter, attribute] : expected)
    EXPECT_EQ(fonts::letter_attribute(q.letters, letter), attribute) << letter;

  // Bold moved to X; a lower-case letter counts as its capital.
  ASSERT_EQ(fonts::match_attribute_row(q.table, "X = Bold", 16), 0);
  q.table.rows[13][0] = 'b';  // Underline now on B
  fonts::set_letter_attributes(q.table, q.letters);
  EXPECT_EQ(fonts::letter_attribute(q.letters, 'X'), 12);
  EXPECT_EQ(fonts::letter_attribute(q.letters, 'B'), 14);
  EXPECT_EQ(fonts::letter_attribute(q.letters, 'U'), 0);
  EXPECT_EQ(fonts::attribute_letter(q.table, 12), 'X');
  EXPECT_EQ(fonts::attribute_letter(q.table, 14), 'b');
}

TEST(ParseLetterCodes, StoresEachFieldsLowByteAfterTheText) {
  struct Case {
    std::string line;
    std::string text;
    std::vector<uint8_t> codes;
    bool has_identifier;
    uint16_t identifier;
  };
  const std::vector<Case> cases = {
      {"E = Courier", "E = Courier", {}, false, 0},
      {"E = Courier (209,1,8,0,1,2,3,4,8,0,1,209",
       "E = Courier ",
       {209, 1, 8, 0, 1, 2, 3, 4, 8, 0, 1, 209},
       false,
       0},
      {"E = Courier (209,1,8,0,1,2,3,4,8,0,1,209/266",
       "E = Courier ",
       {209, 1, 8, 0, 1, 2, 3, 4, 8, 0, 1, 209},
       true,
       266},
      // Each field keeps its low byte; a field that is no number counts 0.
      {"E = X(209, 1,258,0,-1,x", "E = X", {209, 1, 2, 0, 255, 0}, false, 0},
      // A field of more than 19 characters counts with its first 19 only.
      {"E = X(209,1,0,0,000000000000000000300000", "E = X", {209, 1, 0, 0, 3}, false, 0},
      {"E = X(209,1,0,0/65537", "E = X", {209, 1, 0, 0}, true, 1},
      {"E = X (20,9", "E = X (20,9", {}, false, 0},  // not "(209"
  };
  for (const auto& c : cases) {
    fonts::ParsedLine p = fonts::parse_letter_codes(c.line);
    EXPECT_FALSE(p.cut) << c.line;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.row.data()), c.text.size()), c.text)
        << c.line;
    EXPECT_EQ(p.code_length, static_cast<int>(c.codes.size())) << c.line;
    if (!c.codes.empty()) {
      EXPECT_EQ(p.code_offset, static_cast<int>(c.text.size()));
      EXPECT_EQ(bytes_of(p.row, p.code_offset, p.code_length), c.codes) << c.line;
    }
    EXPECT_EQ(p.has_identifier, c.has_identifier) << c.line;
    size_t id_at = c.text.size() + c.codes.size();
    if (c.has_identifier) {
      EXPECT_EQ(p.row[id_at] | (p.row[id_at + 1] << 8), c.identifier) << c.line;
      id_at += 2;
    }
    EXPECT_EQ(p.length, static_cast<int>(id_at)) << c.line;
    for (size_t i = id_at; i < p.row.size(); ++i) ASSERT_EQ(p.row[i], 0) << c.line << " at " << i;
  }
}

// A font change code is its length word plus four bytes; a line that gives
// fewer would have the WordPerfect writer take the missing ones from beyond it.
TEST(ParseLetterCodes, ACodeShorterThanItsLengthWordIsLeftOut) {
  for (const char* line : {"E = X(209", "E = X(209,1", "E = X(209,1,8",
                           "E = X(209,1,8,0,1,2,3,4,8,0,1", "E = X(209,1,50,0,1,209/7"}) {
    fonts::ParsedLine p = fonts::parse_letter_codes(line);
    EXPECT_TRUE(p.cut) << line;
    EXPECT_EQ(p.code_offset, -1) << line;
    EXPECT_FALSE(p.has_identifier) << line;
    EXPECT_EQ(text_of(p.row), "E = X") << line;
  }
}

TEST(ParseLetterCodes, ACodeThatDoesNotFitTheRowIsLeftOutAndTheTextCut) {
  std::string many = "E = Wide (209";
  for (int i = 0; i < 400; ++i) many += ",7";
  fonts::ParsedLine p = fonts::parse_letter_codes(many);
  EXPECT_TRUE(p.cut);
  EXPECT_EQ(p.code_offset, -1);
  EXPECT_EQ(text_of(p.row), "E = Wide ");

  // 96 text bytes and four code bytes fill the row exactly; one more is too much.
  std::string text = "E = " + std::string(92, 'n');
  p = fonts::parse_letter_codes(text + "(209,1,0,0");
  EXPECT_FALSE(p.cut);
  EXPECT_EQ(p.length, 100);
  p = fonts::parse_letter_codes(text + "(209,1,0,0/5");
  EXPECT_TRUE(p.cut);
  EXPECT_EQ(p.code_offset, -1);
  EXPECT_FALSE(p.has_identifier);

  p = fonts::parse_letter_codes(std::string(150, 'z'));
  EXPECT_TRUE(p.cut);
  EXPECT_EQ(p.length, 99);
  EXPECT_EQ(p.row[99], 0);
}

TEST(FontCodeQueries, CutTheCodeToTheBytesThatAreThere) {
  Row row{};
  const std::string text = "E = Courier ";
  std::copy(text.begin(), text.end(), row.begin());
  const std::vector<uint8_t> code = {0xD1, 1, 4, 0, 9, 8, 7, 6, 0x10, 0x01};
  std::copy(code.begin(), code.end(), row.begin() + text.size());
  EXPECT_EQ(fonts::row_shown_text(row), text);
  EXPECT_EQ(fonts::row_code_offset(row), static_cast<int>(text.size()));
  EXPECT_EQ(fonts::row_font_code(row).size(), 8u);  // 4 + length word, identifier not included

  // A length word past the row's end gives only the bytes the row has.
  Row near_end{};
  near_end[0] = 'E';
  near_end[90] = 0xD1;
  near_end[91] = 1;
  near_end[92] = 200;
  near_end[1] = 'x';
  for (int i = 2; i < 90; ++i) near_end[i] = 'y';
  EXPECT_EQ(fonts::row_font_code(near_end).size(), 10u);

  fonts::LetterTable letters;
  auto& e = letters.letters[4];
  e.codes = {0xD1, 1, 50, 0, 1, 2};
  e.code_length = 6;
  EXPECT_EQ(fonts::letter_font_change_code(letters, 'e').size(), 6u);
  EXPECT_TRUE(fonts::letter_defined(letters, 'E'));
  e.codes[1] = 2;  // not a font change code: no code to emit, but still defined
  EXPECT_TRUE(fonts::letter_font_change_code(letters, 'E').empty());
  EXPECT_TRUE(fonts::letter_defined(letters, 'E'));
  EXPECT_FALSE(fonts::letter_defined(letters, 'F'));
  EXPECT_FALSE(fonts::letter_defined(letters, '?'));
}

}  // namespace
