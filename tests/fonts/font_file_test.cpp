// The font definition file as each program reads and writes it.
#include "fonts/font_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/memory_console.h"

namespace {

namespace fs = std::filesystem;

// The length comes from row_text_length, so whatever a row holds behind its text, such as code
// bytes, stays out of the comparison.
std::string text_of(const fonts::Row& row) {
  return std::string(reinterpret_cast<const char*>(row.data()),
                     static_cast<size_t>(fonts::row_text_length(row)));
}

// One entry of the list handed to set_document, which works out the name's place in the pool
// itself.
struct DocFont {
  std::string name;
  // 600 is shown as 12pt and 10 as 0pt, so fifty units make a point and the fraction is dropped;
  // exactly 0 means no fixed size and makes the font scalable.
  uint32_t size;
  // In a 5.0 document this is matched against the number behind the slash of a font line, as 300
  // matches "/300".
  uint32_t identifier;
};

// Gives each test a folder of its own, with path_ naming a font file that does not exist until
// write or a rewrite makes it. Keys are queued on console_ before load, since the loader reads
// them during the call; notices about failed writes land in out_.
class FontFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp puts the final name into this array, so it has to be writable and cannot be a string
    // literal.
    char pattern[] = "/tmp/fonts_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/wpfont.def";
  }
  void TearDown() override {
    // A tmpfile is deleted when it is closed, so the notices leave nothing behind outside dir_.
    std::fclose(out_);
    fs::remove_all(dir_);
  }

  // Binary mode keeps CR, LF and zero bytes exactly as given. The stream is a temporary, so the
  // file is closed, and its bytes written, by the end of the statement.
  void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  // A missing file and an empty one both read as "", so a test for absence has to ask fs::exists.
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The files of the folder, but the lock file the rewrite leaves beside
  // the font definition file.
  std::vector<std::string> files() const {
    // The directory iterator promises no order, so the tests compare only the number of names.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != ".wpfont.def.lock") names.push_back(e.path().filename());
    return names;
  }

  // A WordPerfect document's font list as the reader fills it from the prefix.
  static void set_document(fonts::Wp2QlxFonts& f, const std::vector<DocFont>& list,
                           bool wp50 = false) {
    // Call this on a fresh object: names are copied without a terminator and rely on the pool
    // bytes between them being zero already.
    auto& doc = f.document;
    size_t offset = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      auto& font = doc.fonts[i];
      font.name_offset = static_cast<uint16_t>(offset);
      font.size = list[i].size;
      font.identifier = list[i].identifier;
      std::copy(list[i].name.begin(), list[i].name.end(), doc.name_pool.begin() + offset);
      // One byte is stepped over as the name's end. "Courier 10cpi" has 13 characters, so the next
      // name starts at offset 14, and a "Helvetica" there puts the third at 24.
      offset += list[i].name.size() + 1;
    }
    doc.font_count = static_cast<uint16_t>(list.size());
    doc.wp50_document = wp50;
    (wp50 ? doc.wp50_records : doc.wp51_records) = true;
    // This comes last because it needs the names, the sizes, the count and the version flags; the
    // loader then matches file lines against the display names it builds.
    fonts::build_display_names(doc);
  }

  // Express mode is the default so that a test needs no queued keys; a test of the screen or of a
  // wait for a key passes false.
  void load(fonts::Wp2QlxFonts& f, bool express = true) {
    fonts::load_font_file(f, path_, express, console_, messages_);
  }
  void load(fonts::Qlx2WpFonts& f, bool express = true) {
    fonts::load_font_file(f, path_, express, console_, messages_);
  }

  std::string dir_, path_;
  std::FILE* out_ = std::tmpfile();
  console::MemoryConsole console_{console::kColourTextMode, true};
  // Members are initialised in the order they are declared, so console_ and out_ must stay above
  // this one, which takes both.
  shell::Messages messages_{shell::Program::wp2qlx, console_, out_};
};

// Conversion from the character pointer stops at the first zero byte, so the unused end of the
// array is not compared.
std::string display(const fonts::DocumentFont& font) {
  return font.display_name.data();
}

TEST(BuildDisplayNames, NameSizeOrScalableSuffix) {
  struct Case {
    std::string name;
    uint32_t size;
    bool wp50;
    std::string display;
    bool scalable;
  };
  // A name that already carries a pitch or point unit stands as it is, whatever its size. Others
  // get their size, or the scalable suffix when the size is 0 or the document is 5.0. Results are
  // held to 59 characters: the suffix takes 16, which leaves 43 of the 70 N's. In the last case
  // "cpi" itself is cut off, yet no suffix appears, so the unit is looked for in the whole name
  // before the cut.
  const std::vector<Case> cases = {
      {"Courier 10cpi", 1200, false, "Courier 10cpi", false},
      {"Helvetica 12Pt", 600, false, "Helvetica 12Pt", false},
      {"Line Printer 16.67 Pitch", 0, false, "Line Printer 16.67 Pitch", false},
      {"Helvetica", 600, false, "Helvetica 12pt", false},
      {"Helvetica", 10, false, "Helvetica 0pt", false},
      {"Times Roman", 0, false, "Times Roman (Scalable) ??pt", true},
      {"Times Roman", 600, true, "Times Roman (Scalable) ??pt", true},  // a 5.0 document
      {std::string(70, 'N'), 0, false, std::string(43, 'N') + " (Scalable) ??pt", true},
      {std::string(70, 'N') + "cpi", 0, false, std::string(59, 'N'), false},
  };
  for (const auto& c : cases) {
    fonts::Wp2QlxFonts f;
    auto& font = f.document.fonts[0];
    // Starting at 5 instead of 0 shows that the name is found through name_offset and not at the
    // start of the pool.
    std::copy(c.name.begin(), c.name.end(), f.document.name_pool.begin() + 5);
    font.name_offset = 5;
    font.size = c.size;
    f.document.font_count = 1;
    f.document.wp50_document = c.wp50;
    (c.wp50 ? f.document.wp50_records : f.document.wp51_records) = true;
    fonts::build_display_names(f.document);
    EXPECT_EQ(display(font), c.display) << c.name;
    EXPECT_EQ(font.scalable, c.scalable) << c.name;
  }
}

// With neither record flag set, the names come from name_slots instead of the pool. They get no
// suffix even though wp50_document is set, which would make them scalable if there were records.
TEST(BuildDisplayNames, WithoutFontRecordsTheSlotNamesStandUnchanged) {
  fonts::Wp2QlxFonts f;
  auto& doc = f.document;
  doc.wp50_document = true;
  for (const char* name : {"Helvetica", "Courier"}) {
    std::string n = name;
    std::copy(n.begin(), n.end(), doc.name_slots[doc.name_count++].begin());
  }
  doc.font_count = 2;
  fonts::build_display_names(doc);
  EXPECT_EQ(display(doc.fonts[0]), "Helvetica");
  EXPECT_EQ(display(doc.fonts[1]), "Courier");
  EXPECT_FALSE(doc.fonts[1].scalable);
}

TEST_F(FontFileTest, Wp2QlxMatchesLinesToDocumentFontsAndAddsUnmatchedOnes) {
  write(
      "X = Bold\r\n"
      "(a remark, skipped\r\n"
      "E = Helvetica 12pt (209,1,4,0,1,2,3,4\r\n"
      "F = Courier 10cpi   (Undefined in WordPerfect)\r\n");
  fonts::Wp2QlxFonts f;
  // The reset fills rows 0 to 15 with the attributes, so the first font line of a file lands on
  // row 16. It has to come before the load.
  fonts::reset_font_table(f);
  set_document(f, {{"Courier 10cpi", 1200, 1}, {"Helvetica", 600, 2}, {"Times", 0, 3}});
  load(f);
  EXPECT_EQ(text_of(f.table.rows[0]), "X = Bold");
  // The 16 attribute rows, two font lines and one row added for Times make 19. The Bold line only
  // changes the letter of row 0, and the remark adds no row.
  ASSERT_EQ(f.table.font_count, 19);
  // The shown text stops at the opening parenthesis and keeps the space before it; the eight
  // numbers behind it are the font code.
  EXPECT_EQ(fonts::row_shown_text(f.table.rows[16]), "E = Helvetica 12pt ");
  EXPECT_EQ(fonts::row_font_code(f.table.rows[16]).size(), 8u);
  const auto& doc = f.document;
  EXPECT_EQ(doc.fonts[0].row, 17);  // the name part ends before three spaces
  // Rows follow the order of the file, not of the document: Helvetica is second in the document
  // but first in the file.
  EXPECT_EQ(doc.fonts[1].row, 16);
  // new_row stays -1 for a font found in the file and holds the row number only for one the loader
  // had to add.
  EXPECT_EQ(doc.fonts[0].new_row, -1);
  EXPECT_EQ(doc.fonts[2].row, 18);  // no line: a "?" row
  EXPECT_EQ(doc.fonts[2].new_row, 18);
  EXPECT_EQ(text_of(f.table.rows[18]), "? = Times (Scalable) ??pt");
  EXPECT_FALSE(f.table.stop_flag);
  EXPECT_EQ(console_.refreshes(), 0);  // express mode: no screen
}

// "Any Name" resembles neither Courier font, so only the identifier 300 can bring them to row 16,
// and two document fonts may share one row.
TEST_F(FontFileTest, Wp2QlxMatchesByIdentifierInA50Document) {
  write("E = Any Name (209,1,4,0,1,2,3,4/300\r\nF = Helvetica\r\n");
  fonts::Wp2QlxFonts f;
  fonts::reset_font_table(f);
  set_document(f, {{"Courier", 0, 300}, {"Helvetica", 0, 7}, {"Courier Bold", 0, 300}}, true);
  load(f);
  EXPECT_EQ(f.document.fonts[0].row, 16);
  EXPECT_EQ(f.document.fonts[2].row, 16);
  // Display names of a 5.0 document carry the scalable suffix; "Helvetica"
  // does not begin with "Helvetica (Scalable) ??pt".
  EXPECT_EQ(f.document.fonts[1].row, 18);
  EXPECT_EQ(f.table.font_count, 19);
}

TEST_F(FontFileTest, EmptyLineEndsWp2QlxReadingAndIsSkippedByQlx2Wp) {
  write("E = Courier\r\n\r\nF = Times\r\n");
  fonts::Wp2QlxFonts w;
  fonts::reset_font_table(w);
  load(w);
  // Only Courier follows the 16 attribute rows here, since Times stands after the empty line; the
  // other program reads both and reaches 18.
  EXPECT_EQ(w.table.font_count, 17);
  fonts::Qlx2WpFonts q;
  fonts::reset_font_table(q);
  load(q);
  EXPECT_EQ(q.table.font_count, 18);
  EXPECT_EQ(text_of(q.table.rows[17]), "F = Times");
}

TEST_F(FontFileTest, LinesWithoutCrJunkAndOverlongLinesOverrunNothing) {
  std::string junk;
  // 37 is odd, so each run of 256 steps yields all 256 byte values, zero, CR and LF among them. A
  // CR is followed by 50 and never by LF, so the junk holds no CR LF pair of its own.
  for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 37) % 256);
  // The explicit length of 12 keeps the bytes behind the embedded zero, which a plain literal
  // would lose.
  write("E = Courier\r\n" + std::string(700, 'L') + "\r\n" + std::string("F = Ti\0mes\r\n", 12) +
        std::string("G = Only LF\n") + junk + "\r\nH = Last, no CR");
  // Each pass loads the same file with the reader of one program, QLX2WP first, and t refers to
  // the table that was filled.
  for (int pass = 0; pass < 2; ++pass) {
    fonts::Qlx2WpFonts q;
    fonts::Wp2QlxFonts w;
    fonts::reset_font_table(q);
    fonts::reset_font_table(w);
    fonts::FontTable& t = pass == 0 ? q.table : w.table;
    if (pass == 0) {
      load(q);
    } else {
      load(w);
    }
    // A lower bound is enough, because the junk may add a row of its own; the checks below need
    // rows 16 to 18 to exist.
    ASSERT_GE(t.font_count, 19);
    EXPECT_EQ(text_of(t.rows[16]), "E = Courier");
    // The remaining 601 bytes of the line are dropped and do not start a row, as the next line is
    // found on row 18.
    EXPECT_EQ(text_of(t.rows[17]), std::string(99, 'L'));  // cut to the row
    EXPECT_EQ(text_of(t.rows[18]), "F = Ti");              // text ends at a zero byte
    for (int r = 16; r < t.font_count; ++r) {
      EXPECT_NE(text_of(t.rows[r]).substr(0, 4), "G = ") << r;  // an LF alone ends no line
      EXPECT_NE(text_of(t.rows[r]).substr(0, 4), "H = ") << r;  // the last line had no CR
    }
  }
}

// A font file written on Linux ends its lines with LF alone: both programs
// read it as they read the same lines ended by CR LF, up to a last line
// without a line end, which is not read in either form.
TEST_F(FontFileTest, LfLinesReadAsTheirCrLfTwin) {
  const std::vector<std::string> lines = {"X = Bold", "E = Courier", "F = Times (209,1,2,3/7)",
                                          "? = Helvetica"};
  // The last line gets no line end in either form, so a reader that took it would come to 20 rows
  // instead of 19.
  auto file_text = [&](const std::string& end) {
    std::string text;
    for (const auto& line : lines) text += line + end;
    return text + "Z = last, no line end";
  };
  auto rows = [](const fonts::FontTable& t) {
    std::vector<std::string> out;
    for (int r = 0; r < t.font_count; ++r) out.push_back(text_of(t.rows[r]));
    return out;
  };
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::string> read[2];
    for (int form = 0; form < 2; ++form) {
      write(file_text(form == 0 ? "\r\n" : "\n"));
      fonts::Qlx2WpFonts q;
      fonts::Wp2QlxFonts w;
      fonts::reset_font_table(q);
      fonts::reset_font_table(w);
      if (pass == 0) {
        load(q);
        read[form] = rows(q.table);
      } else {
        load(w);
        read[form] = rows(w.table);
      }
    }
    // The Bold line goes to attribute row 0, so only three of the four lines add to the 16.
    // Checking the CR LF form on its own keeps two equally empty results from passing as equal.
    ASSERT_EQ(read[0].size(), 19u) << pass;
    EXPECT_EQ(read[0][0].substr(0, 4), "X = ");
    EXPECT_EQ(read[1], read[0]) << pass;
  }
}

TEST_F(FontFileTest, Wp2QlxTooManyFontsInTheFileShowsTheScreenAndStops) {
  std::string text;
  // The table has 100 rows and 16 hold attributes, which leaves 84 for fonts; the 85th line is the
  // first without a place.
  for (int i = 0; i < 85; ++i) text += "E = Font " + std::to_string(i) + "\r\n";
  write(text);
  fonts::Wp2QlxFonts f;
  fonts::reset_font_table(f);
  console_.press('x');
  load(f, false);
  EXPECT_TRUE(f.table.stop_flag);
  EXPECT_TRUE(f.table.too_many_fonts);
  EXPECT_EQ(f.table.font_count, 100);
  EXPECT_EQ(console_.text(),
            "\n\n      There are too many fonts in the font definition file (WPFONT.DEF)\n"
            "      Please convert again with a new font definition file, or consult\n"
            "      your Quillex Reference Guide.\n\n"
            "      Press any key to return to Quillex.");
  EXPECT_EQ(console_.keys_left(), 0u);                    // the key was waited for
  EXPECT_EQ(console_.row_text(1), std::string(80, ' '));  // no font screen was drawn
}

TEST_F(FontFileTest, Wp2QlxTooManyFontsWithTheDocumentsFonts) {
  std::string text;
  // 16 and 83 make 99 rows, so one is left: Aa takes the last, number 99, and Bb gets none and
  // keeps -1.
  for (int i = 0; i < 83; ++i) text += "E = Font " + std::to_string(i) + "\r\n";
  write(text);
  fonts::Wp2QlxFonts f;
  fonts::reset_font_table(f);
  set_document(f, {{"Aa", 600, 1}, {"Bb", 600, 2}});
  load(f);
  EXPECT_EQ(f.document.fonts[0].row, 99);
  EXPECT_EQ(f.document.fonts[1].row, -1);
  EXPECT_TRUE(f.table.stop_flag);
  EXPECT_TRUE(f.table.too_many_fonts);
  // The next document of a batch is converted again, but the run has failed.
  fonts::reset_font_table(f);
  EXPECT_FALSE(f.table.stop_flag);
  EXPECT_TRUE(f.table.too_many_fonts);
}

// A missing file that could be created gets the document's fonts as rows;
// it is created only by the rewrite, so that a run that ends before it
// leaves no empty file.
TEST_F(FontFileTest, Wp2QlxCreatesAMissingFileAndGivesUpWhenItCannot) {
  fonts::Wp2QlxFonts f;
  fonts::reset_font_table(f);
  set_document(f, {{"Helvetica", 600, 1}});
  load(f);
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(f.document.fonts[0].row, 16);

  fonts::Wp2QlxFonts g;
  fonts::reset_font_table(g);
  set_document(g, {{"Helvetica", 600, 1}});
  // An extended key counts as two in keys_left, so the 2 found below means that F9 was never read.
  console_.press_extended(console::kKeyF9);
  // The folder does not exist, so the file cannot be created. The load then adds no rows and shows
  // no screen even outside express mode, but the conversion is not stopped.
  fonts::load_font_file(g, dir_ + "/no/such/dir.def", false, console_, messages_);
  EXPECT_EQ(g.table.font_count, 16);
  EXPECT_EQ(g.document.fonts[0].row, -1);
  EXPECT_EQ(console_.keys_left(), 2u);  // no screen
  EXPECT_FALSE(g.table.stop_flag);
}

TEST_F(FontFileTest, ScreenRunsUnlessExpressAndACancelStops) {
  write("E = Courier\r\n");
  fonts::Wp2QlxFonts f;
  fonts::reset_font_table(f);
  console_.press(console::kKeyEsc);
  load(f, false);
  EXPECT_TRUE(f.table.stop_flag);
  EXPECT_FALSE(f.table.too_many_fonts);  // a cancel is the user's choice

  fonts::Qlx2WpFonts q;
  fonts::reset_font_table(q);
  // The x replaces the letter of the first row, and F9 then accepts the screen.
  console_.press('x');
  console_.press_extended(console::kKeyF9);
  load(q, false);
  EXPECT_FALSE(q.table.stop_flag);
  EXPECT_EQ(q.table.rows[0][0], 'x');
  // The row keeps the small x as typed, while the attribute is found under the capital. The value
  // can only be right if the letters are read from the table after the screen has closed.
  EXPECT_EQ(fonts::letter_attribute(q.letters, 'X'), 12);  // set after the screen
}

TEST(Wp2QlxFontFileText, WritesCodesIdentifiersAndUndefinedMarkers) {
  fonts::Wp2QlxFonts f;
  fonts::reset_font_table(f);
  f.table.rows[0][0] = 'X';
  // Appends a line as a parsed row, past the file reader, so the writer is tested by itself.
  auto put = [&](const std::string& line) {
    f.table.rows[f.table.font_count++] = fonts::parse_letter_codes(line).row;
  };
  put("E = Helvetica 12pt (209,1,2,0,7,8");
  // 256 has a low byte of zero and the 266 below one of 10, a line feed. Both have to come out as
  // plain decimal numbers, as do the zeros among the codes, without ending the line early.
  put("F = Courier (209,1,0,0/256");
  put("G = Times (209,1,0,0/266");
  put("H = Short");
  put("J = " + std::string(29, 'n'));  // 33 characters
  put("K = Courier 10cpi   (Undefined in WordPerfect)");
  put("? = Unassigned");
  put("? = Captured (209,1,0,0");
  // A font with a code is written without a marker. "H = Short" has 9 characters and is padded
  // with 25 spaces to 34 before the long marker; at 33 characters the short marker is used. Row K
  // already ends in the marker and does not get a second. A "?" row is written only if it has a
  // code.
  const std::string expected =
      "X = Bold\r\n"
      "C = Small Caps\r\nC = Fine\r\nC = Small\r\nD = Extra Large\r\nD = Very Large\r\n"
      "D = Large\r\nH = Superscript\r\nI = Italics\r\nL = Subscript\r\nO = Strike-out\r\n"
      "S = Outline\r\nS = Shadow\r\nU = Underline\r\nW = Redline\r\nW = Double underline\r\n"
      "E = Helvetica 12pt (209,1,2,0,7,8\r\n"
      "F = Courier (209,1,0,0/256\r\n"
      "G = Times (209,1,0,0/266\r\n"
      "H = Short" +
      std::string(25, ' ') + "(Undefined in WordPerfect)\r\n" + "J = " + std::string(29, 'n') +
      " (Undef WP)\r\n"
      "K = Courier 10cpi   (Undefined in WordPerfect)\r\n"
      "? = Captured (209,1,0,0\r\n";
  EXPECT_EQ(fonts::font_file_text(f), expected);
}

TEST(Qlx2WpFontFileText, WritesEveryRowWithoutMarkers) {
  fonts::Qlx2WpFonts f;
  fonts::reset_font_table(f);
  auto put = [&](const std::string& line) {
    f.table.rows[f.table.font_count++] = fonts::parse_letter_codes(line).row;
  };
  put("E = Times (209,1,0,0/266");
  put("? = Unassigned");
  // This row has neither letter nor name, so its line has to start with the parenthesis again.
  put("(209,1,0,0/10");
  const std::string text = fonts::font_file_text(f);
  const std::string tail = "W = Double underline\r\n";
  // If the last attribute row were not found, the sum in the next check would start from npos, so
  // the test ends here.
  ASSERT_NE(text.find(tail), std::string::npos);
  EXPECT_EQ(text.substr(text.find(tail) + tail.size()),
            "E = Times (209,1,0,0/266\r\n? = Unassigned\r\n(209,1,0,0/10\r\n");
}

// Courier has no code and gains a marker in the first write, which the second load must take as
// part of the line and not double. Times is added as a "?" row by both loads and left out by both
// writes, so the file settles after one round.
TEST_F(FontFileTest, WhatWp2QlxWritesItReadsBackTheSame) {
  write("E = Helvetica 12pt (209,1,2,0,7,8/1034\r\nF = Courier\r\n");
  fonts::Wp2QlxFonts f;
  fonts::reset_font_table(f);
  set_document(f, {{"Times", 0, 3}});
  load(f);
  fonts::write_font_file(f, path_, messages_);
  const std::string first = read();
  fonts::Wp2QlxFonts g;
  fonts::reset_font_table(g);
  set_document(g, {{"Times", 0, 3}});
  load(g);
  fonts::write_font_file(g, path_, messages_);
  EXPECT_EQ(read(), first);
  EXPECT_NE(first.find("E = Helvetica 12pt (209,1,2,0,7,8/1034\r\n"), std::string::npos);
  EXPECT_EQ(first.find("Times"), std::string::npos);  // a "?" row without a code
}

TEST_F(FontFileTest, Qlx2WpTakesLetterCodesAndAttributesFromTheFile) {
  write(
      "X = Bold\r\n"
      "e = Courier (209,1,8,0,1,2,3,4,5,6,7,8/300\r\n"
      "(209,1,0,0\r\n"
      "F = Times\r\n"
      "m = Courier\r\n");  // matches row 16, the first font row
  fonts::Qlx2WpFonts q;
  fonts::reset_font_table(q);
  load(q);
  // The file's X takes over from B, the letter that Bold has after a reset, so B is left without
  // an attribute.
  EXPECT_EQ(fonts::letter_attribute(q.letters, 'X'), 12);
  EXPECT_EQ(fonts::letter_attribute(q.letters, 'B'), 0);
  // The codes were stored under E when that line was read and stay there, although the last line
  // gives the row the letter m. The identifier 300 is not among them.
  auto codes = fonts::letter_code_sequence(q.letters, 'E');
  EXPECT_EQ(std::vector<uint8_t>(codes.begin(), codes.end()),
            (std::vector<uint8_t>{209, 1, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Courier, the row with codes only and Times follow the 16 attribute rows; the second Courier
  // line changes row 16 and adds none.
  EXPECT_EQ(q.table.font_count, 19);
  EXPECT_EQ(q.table.rows[16][0], 'm');
  EXPECT_EQ(q.table.rows[17][0], 0xD1);  // "(" line: a row with codes only
  EXPECT_EQ(q.letters.screen_font_count, 19);
  EXPECT_TRUE(fonts::letter_defined(q.letters, 'E'));
  // Times has a row and a letter but no codes, and a letter counts as defined only with codes.
  EXPECT_FALSE(fonts::letter_defined(q.letters, 'F'));
}

TEST_F(FontFileTest, Qlx2WpTooManyFontsStopsWithItsMessage) {
  std::string text;
  for (int i = 0; i < 85; ++i) text += "E = Font " + std::to_string(i) + "\r\n";
  write(text);
  fonts::Qlx2WpFonts q;
  fonts::reset_font_table(q);
  load(q);
  EXPECT_EQ(console_.text(), "Too many fonts in FONT FILE please use new file.");
  EXPECT_TRUE(q.table.stop_flag);
  EXPECT_TRUE(q.table.too_many_fonts);
  EXPECT_EQ(q.table.font_count, 100);
  fonts::reset_font_table(q);
  EXPECT_TRUE(q.table.stop_flag);  // QLX2WP converts no further file
}

TEST_F(FontFileTest, Qlx2WpWritesBackOnlyOnceTheTableChanged) {
  write("E = Courier\r\n");
  // No reset is called here, because it would count as a change to the table and the first write
  // would no longer leave the file alone.
  fonts::Qlx2WpFonts q;  // program start: table unchanged
  load(q);
  fonts::write_font_file(q, path_, messages_);
  EXPECT_EQ(read(), "E = Courier\r\n");

  // The row is changed directly, past the screen, so the flag below has to be cleared by hand for
  // the write to happen.
  q.table.rows[16][0] = 'M';
  q.letters.table_unchanged = false;  // as the screen does when a letter is typed
  fonts::write_font_file(q, path_, messages_);
  EXPECT_NE(read().find("\r\nM = Courier\r\n"), std::string::npos);

  // After the per-file reset every later file writes the table back.
  fonts::reset_font_table(q);
  load(q);
  // The file is emptied after the load, so the text found below can only come from the write.
  write("");
  fonts::write_font_file(q, path_, messages_);
  EXPECT_EQ(read().substr(0, 10), "B = Bold\r\n");
}

TEST_F(FontFileTest, RewriteKeepsModeAndLinkAndLeavesNoTemporaryFile) {
  write("old\r\n");
  // Unlike a mode given at creation, chmod is not narrowed by the umask, so the file has exactly
  // 0640 before the rewrite.
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  std::string link = dir_ + "/link.def";
  fs::create_symlink(path_, link);
  EXPECT_EQ(fonts::replace_file(link, "new\r\n"), fonts::ReplaceResult::kDone);
  EXPECT_EQ(read(), "new\r\n");
  EXPECT_TRUE(fs::is_symlink(link));
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The two are the font file and the link; a temporary file left over would make three.
  EXPECT_EQ(files().size(), 2u);
  EXPECT_EQ(fonts::replace_file(dir_ + "/missing/x.def", "x"), fonts::ReplaceResult::kNotCreated);
  EXPECT_EQ(fonts::replace_file("", "x"), fonts::ReplaceResult::kNotCreated);
}

// A file that already holds the new bytes stays the same file (a batch
// rewrites it after every document); one byte more or different replaces it.
TEST_F(FontFileTest, AFileHoldingTheSameBytesIsLeftAsItIs) {
  write("B = Bold\r\n");
  // The inode number tells a file left in place from a new one put under the same name, which the
  // contents alone cannot show.
  auto inode = [&] {
    struct stat st;
    EXPECT_EQ(stat(path_.c_str(), &st), 0);
    return st.st_ino;
  };
  const auto first = inode();
  EXPECT_EQ(fonts::replace_file(path_, "B = Bold\r\n"), fonts::ReplaceResult::kDone);
  EXPECT_EQ(inode(), first);
  for (const std::string text : {"B = Bold\r\nX", "B = Bolt\r\n", "B = Bold\r"}) {
    // Taken anew in each round, because the round before has already replaced the file.
    const auto before = inode();
    EXPECT_EQ(fonts::replace_file(path_, text), fonts::ReplaceResult::kDone);
    EXPECT_EQ(read(), text);
    EXPECT_NE(inode(), before);
  }
  EXPECT_EQ(files().size(), 1u);
}

TEST_F(FontFileTest, AFailedWriteKeepsTheOldFile) {
  write("E = Courier\r\n");
  fonts::Wp2QlxFonts f;
  fonts::reset_font_table(f);
  // Each row takes at least 22 bytes with its line end, so these 60 alone need 1320, far above the
  // limit of 100, while the 76 rows still fit the table.
  for (int i = 0; i < 60; ++i)
    f.table.rows[f.table.font_count++] = fonts::parse_letter_codes("E = A long font name").row;
  // A file size limit makes the write fail part way, as a full disk would.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default this signal ends the process; ignored, it lets the write return an error that the
  // code under test can handle.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered. The hard one stays, so the old value can be set again without
  // special rights.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Neither program stops: each says which file it could not write and
  // reports the failure to its caller, which ends the run with exit code 1.
  const bool wp2qlx_wrote = fonts::write_font_file(f, path_, messages_);
  fonts::Qlx2WpFonts q;
  fonts::reset_font_table(q);
  q.table = f.table;
  // With the flag still set, QLX2WP would leave the file alone and never reach the failing write.
  q.letters.table_unchanged = false;
  const bool qlx2wp_wrote = fonts::write_font_file(q, path_, messages_);
  // The limit holds for every file the process writes, so it is lifted before the checks, whose
  // own output may go to a file.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(wp2qlx_wrote);
  EXPECT_FALSE(qlx2wp_wrote);
  std::fflush(out_);
  // A stream open for both has to be flushed and repositioned between writing and reading.
  std::rewind(out_);
  std::string said;
  for (int c; (c = std::fgetc(out_)) != EOF;) said += static_cast<char>(c);
  // (The same limit cut the second notice short.)
  const std::string notice = "\nError writing font definition file " + path_ + ".\n";
  // With its 33-character path the notice has 71 bytes, so the first one fits whole under the
  // limit, and only that much is compared.
  EXPECT_EQ(said.substr(0, notice.size()), notice);
  EXPECT_EQ(read(), "E = Courier\r\n");
  // A count of one shows that the half-written temporary file was removed after each failure.
  EXPECT_EQ(files().size(), 1u);
}

}  // namespace
