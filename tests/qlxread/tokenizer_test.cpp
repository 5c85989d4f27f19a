// Text lines, line ends, fonts and single bytes: the state sequence the
// reader hands on for small Quillex documents.
#include <gtest/gtest.h>

#include <string>

#include "reader_fixture.h"
#include "support/fatal_report.h"

namespace qlxread_test {
namespace {

using qlxbuild::Text;
using namespace qlxread;

const std::string K = "\x0B";  // Ctrl-K
const std::string T = "\x14";  // Ctrl-T, paragraph end
const std::string B = "\x02";  // font B
// Font bytes do not follow the alphabet: B is 2, but C is 6.
const std::string C = "\x06";  // font C
const std::string CRLF = "\r\n";

// The expected string is in the form describe() gives, so ST_START and ST_NONE never appear in it.
struct Case {
  const char* name;
  std::string input;
  std::string expected;
};

// The suites below pass no name generator, so their tests are only numbered; this prints the case
// name beside the number.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Sequence : public ReaderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Sequence, States) {
  open(GetParam().input);
  EXPECT_EQ(describe(), GetParam().expected);
}

// Constants in one file are initialized in order of definition, so this has to stay below K and
// CRLF.
const std::string kRuler = K + "L" + std::string(60, '-') + "R" + CRLF;

// A line end is soft only while the next line carries the paragraph on. A blank line, two leading
// spaces, Ctrl-T, wrap switched off or the end of the text makes it hard, whereas the .XL command
// line in between leaves it soft. The blank line adds a hard return of its own, hence two after
// "three". One trailing space is dropped even with a font byte behind it: "cd  " becomes "cd ".
// With L at column 5, "ab" at column 0 is an outdent, while the five spaces before "cd" only reach
// the margin and vanish.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, Sequence,
    ::testing::Values(
        Case{"EmptyFile", "", "END"},
        Case{"ParagraphSoftSoftHard",
             kRuler + "one" + CRLF + "two" + CRLF + "three" + CRLF + CRLF + "next" + CRLF,
             "RULER \"one\" SOFT_RETURN \"two\" SOFT_RETURN \"three\" HARD_RETURN HARD_RETURN "
             "\"next\" HARD_RETURN END"},
        Case{"WrapOffByRuler", K + "L----N-----R" + CRLF + "one" + CRLF + "two" + CRLF,
             "RULER \"one\" HARD_RETURN \"two\" HARD_RETURN END"},
        Case{"WrapOffByDotCommand",
             K + ".-" + CRLF + "one" + CRLF + "two" + CRLF + K + ".+" + CRLF + "three" + CRLF +
                 "four" + CRLF,
             "\"one\" HARD_RETURN \"two\" HARD_RETURN \"three\" SOFT_RETURN \"four\" HARD_RETURN "
             "END"},
        Case{"CtrlTEndsParagraph", "one" + T + CRLF + "two" + CRLF,
             "\"one\" HARD_RETURN \"two\" HARD_RETURN END"},
        Case{"TwoSpaceIndentStartsParagraph", "a" + CRLF + "  b" + CRLF,
             "\"a\" HARD_RETURN \"  b\" HARD_RETURN END"},
        Case{"CommandLineNextKeepsSoft", "a" + CRLF + K + ".XL:2" + CRLF + "b" + CRLF,
             "\"a\" SOFT_RETURN EXTRA_LEFT \"b\" HARD_RETURN END"},
        Case{"TrailingSpaceBeforeLineEndDropped", "ab " + CRLF + "cd  " + B + CRLF,
             "\"ab\" SOFT_RETURN \"cd \" FONT_ON(B) HARD_RETURN END"},
        Case{"OutdentLeftOfMargin", K + "-----L-----R" + CRLF + "ab" + CRLF + "     cd" + CRLF,
             "RULER OUTDENT \"ab\" SOFT_RETURN \"cd\" HARD_RETURN END"},
        Case{"VerbatimRulerEveryLineHard", K + "V" + CRLF + "a" + CRLF + "b" + CRLF,
             "RULER \"a\" HARD_RETURN \"b\" HARD_RETURN END"},
        Case{"SRulerEveryLineHard", K + "L-----S" + CRLF + "a" + CRLF + "b" + CRLF,
             "RULER \"a\" HARD_RETURN \"b\" HARD_RETURN END"}));

INSTANTIATE_TEST_SUITE_P(
    Fonts, Sequence,
    ::testing::Values(
        // The repeat at the start of the next line continues the font.
        Case{"ContinuesAcrossLineEnd", B + "bold" + CRLF + B + "more" + B + CRLF,
             "FONT_ON(B) \"bold\" SOFT_RETURN \"more\" FONT_OFF(B) HARD_RETURN END"},
        Case{"RepeatAfterSpacesContinues", B + "bold" + CRLF + "  " + B + "more" + B + CRLF,
             "FONT_ON(B) \"bold\" HARD_RETURN \"  \" \"more\" FONT_OFF(B) HARD_RETURN END"},
        Case{"NoRepeatNoToggle", B + "bold" + CRLF + "plain" + CRLF,
             "FONT_ON(B) \"bold\" SOFT_RETURN \"plain\" HARD_RETURN END"},
        Case{"OffOnInsideLineCancel", B + "ab" + B + B + "cd" + B + CRLF,
             "FONT_ON(B) \"ab\" \"cd\" FONT_OFF(B) HARD_RETURN END"},
        Case{"ThreeSpacesBreakTheLookAhead", B + "ab" + B + "   " + B + "cd" + B + CRLF,
             "FONT_ON(B) \"ab\" FONT_OFF(B) \"   \" FONT_ON(B) \"cd\" FONT_OFF(B) HARD_RETURN "
             "END"},
        // The indent of the next line, however wide, does not break the
        // look-ahead: a font on at the line end and written again after the
        // indent goes on, as wp2qlx writes it ("**factors** considered.").
        Case{"RepeatAfterIndentContinues",
             B + "the" + CRLF + "     " + B + "factors" + B + " considered." + CRLF,
             "FONT_ON(B) \"the\" HARD_RETURN \"     \" \"factors\" FONT_OFF(B) \" considered.\" "
             "HARD_RETURN END"},
        Case{"OffBeforeLineEndOnAfterIndent", B + "ab" + B + CRLF + "     " + B + "cd" + B + CRLF,
             "FONT_ON(B) \"ab\" HARD_RETURN \"     \" \"cd\" FONT_OFF(B) HARD_RETURN END"},
        Case{"OffBeforeLineEndOnAfter", B + "ab" + B + CRLF + B + "cd" + B + CRLF,
             "FONT_ON(B) \"ab\" SOFT_RETURN \"cd\" FONT_OFF(B) HARD_RETURN END"},
        // Off before a line end, on again on the next line: it goes on over
        // the line end after that as any other font.
        Case{"OnAgainContinuesAcrossLineEnd",
             B + "a" + B + " x" + CRLF + B + "c" + CRLF + B + "d" + B + CRLF,
             "FONT_ON(B) \"a\" FONT_OFF(B) \" x\" SOFT_RETURN FONT_ON(B) \"c\" SOFT_RETURN "
             "\"d\" FONT_OFF(B) HARD_RETURN END"},
        // A letter found off at the line end is dropped before one that is
        // still on is looked at; that one goes on over the line end.
        Case{"OffLetterBeforeOneGoingOn", B + "a" + B + C + "b" + CRLF + C + "c" + C + CRLF,
             "FONT_ON(B) \"a\" FONT_OFF(B) FONT_ON(C) \"b\" SOFT_RETURN \"c\" FONT_OFF(C) "
             "HARD_RETURN END"},
        Case{"LoneCrIsFontX", "a\rb\rc" + CRLF,
             "\"a\" FONT_ON(X) \"b\" FONT_OFF(X) \"c\" HARD_RETURN END"},
        Case{"ByteEightUndefinedJ",
             "a\x08"
             "b" +
                 CRLF,
             "\"a\" CTRL_H \"b\" HARD_RETURN END"},
        Case{"CtrlQOutsideNote",
             "a\x11"
             "b" +
                 CRLF,
             "\"a\" CTRL_Q \"b\" HARD_RETURN END"}));

INSTANTIATE_TEST_SUITE_P(
    Bytes, Sequence,
    ::testing::Values(
        Case{"HyphenByItself", "a-b" + CRLF, "\"a\" HYPHEN \"b\" HARD_RETURN END"},
        Case{"LoneLfIgnored", "a\nb" + CRLF, "\"a\" \"b\" HARD_RETURN END"},
        Case{"SpecialBytes", "\xF6\xFA\x1D\x82\xFF\t" + CRLF,
             "CHAR_246 HARD_SPACE SOFT_HYPHEN HIGH_CHAR TAB HARD_RETURN END"},
        Case{"FillSpaceUnderSRuler",
             K + "L-----S" + CRLF +
                 "a\xFF"
                 "b" +
                 CRLF,
             "RULER \"a\" HARD_SPACE \"b\" HARD_RETURN END"},
        Case{"TabUnderERulerIsIndent", K + "E-----R" + CRLF + "\tx" + CRLF,
             "RULER INDENT \"x\" HARD_RETURN END"},
        Case{"HardPageRestOfLineDropped", "a" + CRLF + "\x0C\x0Fjunk" + CRLF + "b" + CRLF,
             "\"a\" SOFT_RETURN HARD_PAGE \"b\" HARD_RETURN END"},
        Case{"SoftPageIgnored", "\x0Cjunk" + CRLF + "b" + CRLF, "\"b\" HARD_RETURN END"},
        // wp2qlx's inline reference to a font without a letter; any other
        // "<" is text, in a run of its own bytes.
        Case{"FontReferences", "a<<00>>b <<012>>" + CRLF + "<<07>>" + CRLF,
             "\"a\" FONT_REFERENCE(0) \"b \" FONT_REFERENCE(12) SOFT_RETURN FONT_REFERENCE(7) "
             "HARD_RETURN END"},
        Case{"LessThanSignsThatAreText", "x<y <<a <<0>> <<01> <<0123>><" + CRLF,
             "\"x<y <<a <<0>> <<01> <<0123>><\" HARD_RETURN END"},
        Case{"EscAndCtrlZIgnored",
             "a\x1B\x1A"
             "b" +
                 CRLF,
             "\"a\" \"b\" HARD_RETURN END"}));

// A hyphen or soft hyphen that its line's CR LF follows is marked so
// (values[0] = 1): the writer makes it the line-end hyphen code.
TEST_F(ReaderTest, HyphenBeforeTheLineEndIsMarked) {
  struct Case {
    std::string input;
    int16_t state;
    int16_t mark;
  };
  const Case cases[] = {{"forward-" + CRLF + "references" + CRLF, ST_HYPHEN, 1},
                        {"long-duration" + CRLF, ST_HYPHEN, 0},
                        {"charac\x1d" + CRLF + "ters" + CRLF, ST_SOFT_HYPHEN, 1},
                        {"charac\x1dters" + CRLF, ST_SOFT_HYPHEN, 0},
                        {"a- " + CRLF, ST_HYPHEN, 0}};
  for (const Case& c : cases) {
    open(c.input);
    const Step hyphen = first_of(run(), c.state);
    EXPECT_EQ(hyphen.state, c.state) << c.input;
    EXPECT_EQ(hyphen.value, c.mark) << c.input;
  }
}

// The reader works on the fixture's own letter table, so a change made after its construction
// still counts and the used flag can be read back. Without the attribute, byte 8 gives CTRL_H, as
// in the Fonts cases.
TEST_F(ReaderTest, FontJDefinedTogglesInsteadOfMarker) {
  letters_.letters['J' - 'A'].attribute = 5;
  open(
      "a\x08"
      "b\x08" +
      CRLF);
  EXPECT_EQ(describe(), "\"a\" FONT_ON(J) \"b\" FONT_OFF(J) HARD_RETURN END");
  EXPECT_TRUE(letters_.letters['J' - 'A'].used);
}

TEST_F(ReaderTest, FontUsedMarksLettersButNotN) {
  letters_.letters['N' - 'A'].attribute = 5;
  open(B + "x" + B + "\x11y\x11" + CRLF);
  // Only the side effect on the letter table matters here, so the steps are dropped.
  run();
  EXPECT_TRUE(letters_.letters['B' - 'A'].used);
  EXPECT_FALSE(letters_.letters['N' - 'A'].used);
}

// The new height waits for the end of the next text line and is handed on just before its return.
// Six lines to the inch at 1200 units an inch give 200.
TEST_F(ReaderTest, LineHeightHandedOnAtNextLineEnd) {
  open(K + ".S: 6" + CRLF + "text" + CRLF + "more" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps), "\"text\" LINE_SPACING SOFT_RETURN \"more\" HARD_RETURN END");
  EXPECT_EQ(first_of(steps, ST_LINE_SPACING).value, 200);
  EXPECT_EQ(reader_->header_footer().header_spacing, 200);
}

// After a line height, the next line (here a tab-stop marker line) is prepared
// once: its stops come from the line as written.
TEST_F(ReaderTest, LineHeightThenMarkerLinePreparedOnce) {
  // The marker stands after five columns, and at pitch 10 a column is 120 units, so the first stop
  // is 600. The reader rewrites a marker line while preparing it, so a second pass would measure
  // the changed text. The literal is split because "\x0Ecd" would be read as one hex escape.
  open(K + ".S: 6" + CRLF + "text" + CRLF +
       "ab   \x0E"
       "cd" +
       CRLF);
  EXPECT_EQ(describe(),
            "\"text\" LINE_SPACING TAB_STOPS SOFT_RETURN \"ab\" TAB_MARK \"cd\" "
            "HARD_RETURN END");
  EXPECT_EQ(reader_->tab_stops()[0], 600);
}

// This command is handed on ahead of the return of the line before it and makes that return hard.
// Other command lines, such as .XL in the LineEnds cases, come after the return and leave it soft.
TEST_F(ReaderTest, DotEkTakenWithTheLineEndBefore) {
  open("text" + CRLF + K + ".EK:12" + CRLF + "more" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps), "\"text\" DOT_EK HARD_RETURN \"more\" HARD_RETURN END");
  EXPECT_EQ(first_of(steps, ST_DOT_EK).value, 12);
}

// A paragraph end before a .EK line keeps the hard return of that line end.
TEST_F(ReaderTest, DotEkAfterParagraphEnd) {
  // Also covers the lower-case spelling and a space before the number.
  open("text" + T + CRLF + K + ".ek: 7" + CRLF + "more" + CRLF);
  EXPECT_EQ(describe(), "\"text\" DOT_EK HARD_RETURN \"more\" HARD_RETURN END");
}

// Under an H ruler the left margin follows the indent of the text. The first ruler state already
// carries 2, measured from "  one". "  two" keeps that margin and so continues the paragraph,
// while the indents 4 and 0 each end it with a hard return and hand on another ruler. "x" has no
// line end, so END follows it directly.
TEST_F(ReaderTest, HRulerRemeasuresTheMargin) {
  open(K + "H-----R" + CRLF + "  one" + CRLF + "  two" + CRLF + "    three" + CRLF + "x");
  const auto steps = run();
  EXPECT_EQ(describe(steps),
            "RULER \"one\" SOFT_RETURN \"two\" HARD_RETURN RULER \"three\" HARD_RETURN RULER "
            "\"x\" END");
  std::vector<int16_t> margins;
  for (const Step& s : steps)
    if (s.state == ST_RULER) margins.push_back(s.layout.left_column);
  EXPECT_EQ(margins, (std::vector<int16_t>{2, 4, 0}));
}

TEST_F(ReaderTest, ELayoutHangingIndentBecomesTab) {
  // E at column 4: the gap after "1." becomes a tab and begins a paragraph;
  // the indented second line collapses to one space and continues it.
  open(K + "----E-----R" + CRLF + "1.  first" + CRLF + "    second" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps),
            "RULER \"1.\" INDENT \"first\" SOFT_RETURN \"second\" HARD_RETURN END");
  // The first text line starts at column 0, so there is no indent to record. steps[0] is ST_START,
  // which puts the ruler at index 1.
  EXPECT_EQ(steps[1].layout.first_line_indent, 0);
  EXPECT_EQ(steps[1].layout.margin_kind, 6);
}

TEST_F(ReaderTest, LineCounterCountsLineEnds) {
  open("a" + CRLF + "b" + CRLF + K + "L---R" + CRLF + "c" + CRLF);
  run();
  EXPECT_EQ(reader_->line_count(), 3u);
  // Without a terminal: the "Converting" line with the count, at the end of
  // the document.
  EXPECT_EQ(output(), "");
  messages_->flush();
  EXPECT_EQ(output(), "Converting  to      3 Lines processed\n");
}

TEST_F(ReaderTest, NulInFirstWindowIsRefused) {
  std::string bytes(8191, 'a');
  bytes += '\0';
  file_ = std::make_unique<qlxbuild::TempFile>(bytes);
  ASSERT_TRUE(input_.open(file_->path()));
  reader_->attach(input_);
  EXPECT_THROW(testsupport::reported(*messages_, [&] { reader_->check_input(); }), shell::FatalError);
  EXPECT_NE(output().find("Input file is not a Quillex or ASCII file."), std::string::npos);
}

TEST_F(ReaderTest, NulAfterFirstWindowIsIgnored) {
  std::string bytes(8192, 'a');
  // The length is given because a plain C string would end at the NUL.
  bytes += std::string("\0b", 2);
  open(bytes);
  const auto steps = run();
  // The text is joined from all text states, since where the reader splits a long line is not the
  // point here.
  std::string text;
  for (const Step& s : steps)
    if (s.state == ST_TEXT) text += s.text;
  EXPECT_EQ(text, std::string(8192, 'a') + "b");
}

TEST_F(ReaderTest, ReadErrorIsFatal) {
  console::InputFile closed;  // never opened: every read fails
  reader_->attach(closed);
  EXPECT_THROW(testsupport::reported(*messages_, [&] { reader_->check_input(); }), shell::FatalError);
  EXPECT_NE(output().find("Error reading from input (Quillex) file."), std::string::npos);
}

TEST_F(ReaderTest, ResetKeepsOnlyTheKeptSettings) {
  open(K + ".W: 10i" + CRLF + K + ".L: 12i" + CRLF + K + ".XJ: 2i" + CRLF + K + ".XU: 1i" + CRLF +
       K + ".HI: 1i" + CRLF + K + ".XT: 1i" + CRLF + K + "--L--J" + CRLF + K + ".-" + CRLF + K +
       ".DD" + CRLF);
  // The commands take effect only as their lines are read, so the document is run to its end
  // before the reset.
  run();
  reader_->reset();
  // Lengths are in 1200 units to the inch, so 10i gives 12000. The ruler had set columns 2 and 6,
  // and the reset puts them back to 0 and 78. This is a reference into the reader, so it is read
  // before the next document is opened.
  const LayoutSettings& l = reader_->layout();
  EXPECT_EQ(l.page_width, 12000);
  EXPECT_EQ(l.page_length, 14400);
  EXPECT_EQ(l.right_offset, 2400);
  EXPECT_EQ(l.extra_top_margin, 1200);
  EXPECT_EQ(l.header_left, 1200);
  EXPECT_EQ(l.top_margin, 0);
  EXPECT_EQ(l.left_column, 0);
  EXPECT_EQ(l.right_column, 78);
  EXPECT_FALSE(reader_->notes().footnote_numbers);
  EXPECT_FALSE(reader_->header_footer().header_margins_given);
  // Wrap is on again for the next file.
  open("one" + CRLF + "two" + CRLF);
  // The soft return shows that the reset undid the ".-" of the first document. The same reader is
  // used for both.
  EXPECT_EQ(describe(), "\"one\" SOFT_RETURN \"two\" HARD_RETURN END");
}

// UTF-8 text: each sequence is one character with its code point; a no-break
// space is a hard space and the byte order mark nothing. Past the first window
// (in it they would make the text code page 437) F6h and FAh, never part of a
// sequence, keep their Quillex meanings, and a byte that begins no sequence is
// a code page 437 byte.
TEST_F(ReaderTest, Utf8TextReadsEachCharacterWhole) {
  const std::string filler(9000, 'x');
  open("\xEF\xBB\xBF\xC3\xA9\xCE\xB2\xF0\x9F\x98\x80\xC2\xA0" + CRLF + filler + CRLF +
       "\xF6\xFA\x82\xE2\x80\x94" + CRLF);
  std::vector<std::pair<int16_t, char32_t>> got;
  for (const Step& s : run()) {
    if (s.state == ST_HIGH_CHAR) got.emplace_back(s.value, s.code);
    if (s.state == ST_CHAR_246 || s.state == ST_HARD_SPACE) got.emplace_back(s.state, 0);
  }
  const std::vector<std::pair<int16_t, char32_t>> expected = {
      {kUnicodeCharacter, 0xE9}, {kUnicodeCharacter, 0x3B2}, {kUnicodeCharacter, 0x1F600},
      {ST_HARD_SPACE, 0},        {ST_CHAR_246, 0},           {ST_HARD_SPACE, 0},
      {0x82, 0},                 {kUnicodeCharacter, 0x2014},
  };
  EXPECT_EQ(got, expected);
}

// Code page 437 text: every byte 128-255 is a character of its own, even
// where two of them would form a UTF-8 sequence.
TEST_F(ReaderTest, Cp437TextReadsEveryByteByItself) {
  open(std::string("\xC3\xA9 \x82") + CRLF);
  std::vector<int16_t> got;
  for (const Step& s : run())
    if (s.state == ST_HIGH_CHAR) got.push_back(s.value);
  EXPECT_EQ(got, (std::vector<int16_t>{0xC3, 0xA9, 0x82}));
}

}  // namespace
}  // namespace qlxread_test
