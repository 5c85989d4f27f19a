// The real wp2qlx on small WordPerfect documents, compared byte for byte with
// the Quillex document it must write.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/wp_builder.h"

namespace {

using namespace wpbuild;

// Runs the converter from outside, as a user would. convert puts a document built in memory into a
// fresh directory, runs the program there through the shell and brings back exit code, output and
// console text; expect_converted wraps it for the usual case. Expected text is put together from
// dot, note, ruler and two shared constants. The batch test starts the program itself, because it
// needs two input files in one directory.
struct Conversion {
  int exit_code = -1;
  std::string output;
  std::string console;
};

// Converts the document in a directory of its own, in express mode, with the
// font definition file given (none when empty).
Conversion convert(const Bytes& document, const std::string& font_file = "") {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/wp2qlx_golden_XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  {
    // The block around this stream ends before the program starts, so in.wp is flushed and closed
    // by then.
    std::ofstream in(dir / "in.wp", std::ios::binary);
    in.write(reinterpret_cast<const char*>(document.data()),
             static_cast<std::streamsize>(document.size()));
    if (!font_file.empty()) std::ofstream(dir / "fonts.def", std::ios::binary) << font_file;
  }
  // After the cd the program sees plain relative names; the index test expects in.KON and in.IND
  // for in.wp. Input from /dev/null gives a prompt end of file instead of a wait.
  const std::string command = "cd '" + dir.string() +
                              "' && '" WPQLX_BIN_DIR
                              "/wp2qlx' in.wp out.qlx fonts.def /e >console.txt 2>&1 </dev/null";
  Conversion c;
  const int status = std::system(command.c_str());
  // Exit codes lie between 0 and 255, so -1 cannot be mistaken for one.
  c.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const Bytes out = read_file((dir / "out.qlx").string());
  c.output.assign(out.begin(), out.end());
  const Bytes console = read_file((dir / "console.txt").string());
  c.console.assign(console.begin(), console.end());
  fs::remove_all(dir);
  return c;
}

Bytes document(const Bytes& body) {
  Document doc;
  doc.body(body);
  return doc.build();
}

std::string dot(const std::string& s) {
  return "\x0b." + s + "\r\n";
}
std::string note(const std::string& s) {
  return "\x0b.." + s + "\r\n";
}

// A ruler as written: the template with its letters, ended after the last.
std::string ruler(std::initializer_list<std::pair<int, char>> letters, int mark_at = 2) {
  std::string r = "\x0b----+----1----+----2---------3----+----4----+----5----+----6---------7----+";
  r.resize(207, '-');
  int end = 0;
  for (auto [offset, letter] : letters) {
    r[offset] = letter;
    // The last pair sets the final length, so letters must be listed in ascending order or the cut
    // below loses some.
    end = offset;
  }
  r.resize(end + 1);
  // Overwrites four characters, so the length stays. With L at 1 and J at 65 the ruler has 66
  // characters, index 0 being Ctrl-K, and the mark fills 2 to 5.
  r.replace(mark_at, 4, "@10i");
  return r + "\r\n";
}

// Kept apart from the margins below, as the tests expect the two in either order.
const std::string kPrologue = ruler({{1, 'L'}, {65, 'J'}}) + dot("XI:10") + dot("XJ:10");
const std::string kMargins = dot("XT:6") + dot("XB:6");

void expect_converted(const Bytes& doc, const std::string& expected,
                      const std::string& fonts = "") {
  const Conversion c = convert(doc, fonts);
  EXPECT_EQ(c.exit_code, 0) << c.console;
  EXPECT_EQ(c.output, expected);
}

// A hard return becomes 0x14 and CR LF, a soft one a bare CR LF.
TEST(Wp2QlxGolden, DefaultPrologueAndParagraphEnds) {
  expect_converted(
      document(text("First paragraph.") + hard_return() + text("Second") + soft_return() +
               text("line.") + hard_return() + hard_return() + text("Third.")),
      // The line before an empty line ends with a soft return.
      kPrologue + kMargins + "First paragraph.\x14\r\nSecond\r\nline.\r\n\r\nThird.\r\n");
}

TEST(Wp2QlxGolden, PageBreaks) {
  expect_converted(document(text("a") + hard_page() + text("b") + bytes({0x0B}) + text("c")),
                   kPrologue + kMargins + "a\r\n\x0c\x0f\r\nb\r\n\x0c\r\nc\r\n");
}

// An attribute still on at a line end is not closed there, but its byte is repeated at the start
// of the next line. The expected literal is split after 0x02 because the hex escape would
// otherwise take in the b of bold.
TEST(Wp2QlxGolden, AttributesAcrossLineEnds) {
  expect_converted(document(attribute_on(12) + text("bold") + soft_return() + text("still") +
                            attribute_off(12) + text(" plain") + hard_return() + attribute_on(14) +
                            text("u") + attribute_off(14) + text("x")),
                   kMargins + kPrologue +
                       "\x02"
                       "bold\r\n\x02still\x02 plain\x14\r\n\x17u\x17x\r\n");
}

TEST(Wp2QlxGolden, LetteredAndUnletteredFontChanges) {
  Document doc;
  doc.fonts_51({{"Courier 10cpi", 0x1111, 0}, {"Helvetica", 0x2222, 600}});
  doc.body(text("a") + font_change(0, 0x1111) + text("b") + font_change(1, 0x2222) + text("c") +
           hard_return() + font_change(0, 0x1111) + text("d"));
  // Courier has the letter F (byte 28); Helvetica none, so the font list
  // names it and the text refers to it.
  expect_converted(doc.build(),
                   note("<<01>> = Helvetica 12pt") + kPrologue + kMargins +
                       "a\x1c"
                       "b<<01>>c\x1c\x14\r\n" +
                       dot("R:F") +
                       "\x1c"
                       "d\r\n",
                   "F = Courier 10cpi\r\n");
}

// Here 120 units make a column. Margins of 2400 and 1800 give 20 and 15, and J moves from 65 to 85
// - 20 - 15 = 50. Tab stops count from the left margin, starting at 1: 3600 is column 30, hence 30
// - 20 + 1 = 11, and the indent at 3000 gives 25 - 20 + 1 = 6.
TEST(Wp2QlxGolden, RulersAfterMarginTabSetAndIndentChanges) {
  expect_converted(document(text("a") + margins(2400, 1800) + text("b") + hard_return() +
                            text("c") + hard_return() + tab_set({3600, 4800}, {0, 3}) + text("d") +
                            hard_return() + indent_code(0, 3000) + text("e")),
                   kPrologue + kMargins + "ab\x14\r\n" + ruler({{1, 'L'}, {50, 'J'}}) +
                       dot("XI:20") + dot("XJ:15") + "c\x14\r\n" +
                       ruler({{1, 'L'}, {11, 'T'}, {21, 'D'}, {50, 'J'}}) + "d\r\n" +
                       // The line holding a single indent gets a hanging-indent ruler.
                       ruler({{6, 'E'}, {50, 'J'}}, 1) + "     e\r\n");
}

TEST(Wp2QlxGolden, HeadersAndFootersWithPageNumbers) {
  expect_converted(document(header_footer(0, 1, text("Title")) +
                            header_footer(2, 1, text("Page ") + page_number()) + text("body")),
                   kPrologue + kMargins + dot("H:Title") + dot("H:") + dot("F:") +
                       dot("F:Page $$$") + "body\r\n");
}

// The note splits its line in two: the text before it ends with a bare CR LF, and the rest follows
// the reference with its leading space kept.
TEST(Wp2QlxGolden, FootnoteWithSeparatorLine) {
  expect_converted(document(text("Body") + footnote(1, text("Note one.")) + text(" more") +
                            hard_return() + text("x")),
                   kPrologue + kMargins + "Body\r\n" + dot("DH:----------------------------") +
                       dot("DB") + "Note one.\r\n" + dot("DQ") + note("R:<<00>>") +
                       " more\x14\r\nx\r\n");
}

TEST(Wp2QlxGolden, IndexAndContentsEntries) {
  expect_converted(document(mark_begin(1) + text("Intro") + mark_end(1) + hard_return() +
                            text("Some ") + index_entry(text("keyword")) + text("text.")),
                   kPrologue + kMargins + "Intro\x14\r\n" + dot("KF:in.KON") + dot("K:Intro") +
                       "Some text.\r\n" + dot("IF:in.IND") + dot("I:keyword"));
}

TEST(Wp2QlxGolden, NotesForUntranslatableFeaturesUnknownCodesAndComments) {
  // The eight bytes of the unknown code are listed in decimal, 0xE5 being 229, with a space after
  // each. The untranslatable code does not break its line; the note follows it.
  const Conversion c = convert(document(VariableCode(0xE5, 0x00, 8).build() + text("Hello") +
                                        VariableCode(0xD9, 0x03, 10).build() + text(" world") +
                                        hard_return() + comment("A remark") + text("End")));
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_EQ(c.output, dot("UNKNOWN 229 0 4 0 4 0 0 229 ") + kMargins + kPrologue +
                          "Hello world\x14\r\n" + note("Untranslatable feature: Set kerning") +
                          note("A remark") + "End\r\n");
  EXPECT_NE(c.console.find("Unknown WordPerfect variable-length code encountered"),
            std::string::npos);
}

// Padding counts from the left margin of 10 columns: 3600 is column 30, so 20 inside the margin,
// and abc leaves 17 spaces. 6000 gives 40, where xyz ends, so 37 spaces. A hard return before a
// padded line is a bare CR LF; the one before "end" has 0x14.
TEST(Wp2QlxGolden, TabsFlushRightAndCentringPadding) {
  expect_converted(
      document(text("abc") + tab_code(0x00, 3600) + text("d") + hard_return() +
               tab_code(0x60, 6000) + text("xyz") + hard_return() + tab_code(0xE0, 5400) +
               text("mid") + hard_return() + text("end") + hard_return() + tab_code(0x48, 3600) +
               text("ctr") + bytes({0x83}) + text("z")),
      kPrologue + kMargins + "abc" + std::string(17, ' ') +
          "\x0e"
          "d\r\n" +
          std::string(37, ' ') + "xyz\r\n" + std::string(34, ' ') + "mid\x14\r\nend\r\n" +
          std::string(18, ' ') + "ctr\x0ez\r\n");
}

// Vertical sizes come out in lines of 200 units: 1200 gives 6, 600 gives 3 and 13200 gives 66.
TEST(Wp2QlxGolden, LayoutLines) {
  expect_converted(
      document(VariableCode(0xD0, 0x05, 16).word(8, 1200).word(10, 600).build() +
               VariableCode(0xD0, 0x02, 12).byte(6, 0).byte(7, 2).build() +
               VariableCode(0xD0, 0x0B, 200).word(99, 13200).word(101, 10200).byte(193, 1).build() +
               block_protect(0) + text("kept") + block_protect(1) + bytes({0x8A})),
      dot("XT:6") + dot("XB:3") + dot("S:6") + dot("M:2") + dot("L:66") + dot("WP") + dot("EB") +
          kPrologue + "kept\r\n" + dot("EQ") + dot("PB"));
}

TEST(Wp2QlxGolden, BatchStartsEveryDocumentAfresh) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/wp2qlx_batch_XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  // The first document leaves bold on, a tab set, a footnote seen and a
  // changed ruler behind.
  const Bytes first = document(tab_set({3600}, {0}) + margins(2400, 2400) + attribute_on(12) +
                               text("a") + footnote(1, text("n")) + text("b"));
  const Bytes second = document(text("Plain.") + hard_return() + text("x"));
  for (const auto& [name, doc] : {std::pair{"a.wp", first}, std::pair{"b.wp", second}}) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(doc.data()), static_cast<std::streamsize>(doc.size()));
  }
  // The quotes keep the shell from expanding the patterns, so the program itself has to pair b.wp
  // with b.qlx.
  const std::string command = "cd '" + dir.string() +
                              "' && '" WPQLX_BIN_DIR
                              "/wp2qlx' '*.wp' '*.qlx' fonts.def /e >/dev/null 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const Bytes b = read_file((dir / "b.qlx").string());
  // State left by a.wp, such as its ruler with J at 85 - 20 - 20 = 45, would show here. The check
  // can see it only if a.wp is converted first.
  EXPECT_EQ(std::string(b.begin(), b.end()), kPrologue + kMargins + "Plain.\x14\r\nx\r\n");
  fs::remove_all(dir);
}

}  // namespace
