// Dot-command lines: the state each command hands on, its values, the layout
// settings and note options it sets, and the argument readers.
#include <gtest/gtest.h>

#include <string>

#include "reader_fixture.h"

namespace qlxread_test {
namespace {

using namespace qlxread;

// Ctrl-K, the byte that opens a command or ruler line. It is a string of its own because a hex
// escape in a literal runs on through the hex digits after it: "\x0BE" would be one escape, not
// Ctrl-K and E.
const std::string K = "\x0B";
const std::string CRLF = "\r\n";

// One command line followed by a text line: the command's state and values.
struct CommandCase {
  std::string command;  // after Ctrl-K "."
  // ST_NONE stands for a line that hands on no state; the two values are then not compared.
  int16_t state;
  int16_t value;
  // The signed step of a relative .N, or the second number of .HN and .FN; 0 in the other cases.
  int16_t value2;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// CommandCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << "." << c.command;
}

class Command : public ReaderTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Command, StateAndValues) {
  const CommandCase& c = GetParam();
  open(K + "." + c.command + CRLF + "after" + CRLF);
  const auto steps = run();
  // Exactly the command's state, then the text line.
  Step alone;
  alone.state = c.state;
  alone.value = c.value;
  // With ST_NONE the command line must vanish completely: neither its bytes nor a line end may
  // show up before "after". Otherwise exactly one state is expected, rendered by the same
  // describe() as the real steps.
  std::string expected = c.state == ST_NONE ? "" : describe({alone}) + " ";
  EXPECT_EQ(describe(steps), expected + "\"after\" HARD_RETURN END");
  // The step built above has no value2, so the values are compared on the step the reader really
  // handed on.
  if (c.state != ST_NONE) {
    const Step s = first_of(steps, c.state);
    EXPECT_EQ(s.value, c.value);
    EXPECT_EQ(s.value2, c.value2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Measures, Command,
    ::testing::Values(
        CommandCase{"L: 1.5i", ST_PAGE_LENGTH, 1800, 0},
        CommandCase{"L: 2.54c", ST_PAGE_LENGTH, 1198, 0},
        CommandCase{"L: 72p", ST_PAGE_LENGTH, 1200, 0},
        CommandCase{"L: 66", ST_PAGE_LENGTH, 13200, 0},
        CommandCase{"L: 9720u", ST_PAGE_LENGTH, 120, 0},
        CommandCase{"L:1.255i", ST_PAGE_LENGTH, 1512, 0},
        CommandCase{"L: 11 \\i", ST_PAGE_LENGTH, 13200, 0},
        CommandCase{"l:8.5 i", ST_PAGE_LENGTH, 10200, 0},
        CommandCase{"L: 1.5x", ST_PAGE_LENGTH, 200, 0}, CommandCase{"LB: 2i", ST_DOT_LB, 2400, 0},
        CommandCase{"W: 8.5i", ST_PAGE_WIDTH, 10200, 0}, CommandCase{"E: 1i", ST_DOT_E, 1200, 0},
        // Line spacing: lines per inch, the unit i read as lines per inch.
        CommandCase{"SS: 6", ST_DOT_SS, 200, 0}, CommandCase{"SS: 8i", ST_DOT_SS, 150, 0},
        CommandCase{"SS: 0", ST_DOT_SS, 0, 0}));

// Letter case and a blank between the command letters make no difference ("f n", "W L"), but a
// missing colon does: "XT 1i" and "Q B" hand on nothing. A trailing blank matters after D, where
// "D" toggles a note and "D " begins one. A signed page number leaves value at 0 and puts the step
// in value2, so "N:-3" is a step of -3, not page -3.
INSTANTIATE_TEST_SUITE_P(
    Forms, Command,
    ::testing::Values(
        CommandCase{"M: 2", ST_DOT_M, 2, 0}, CommandCase{"m:3.7", ST_DOT_M, 3, 0},
        CommandCase{"N:5", ST_PAGE_NUMBER, 5, 0}, CommandCase{"N: 12", ST_PAGE_NUMBER, 12, 0},
        CommandCase{"N:+3", ST_PAGE_NUMBER, 0, 3},
        // The step keeps its sign.
        CommandCase{"N:-3", ST_PAGE_NUMBER, 0, -3}, CommandCase{"N:x", ST_NONE, 0, 0},
        CommandCase{"PR", ST_DOT_P, 1, 0}, CommandCase{"P L", ST_DOT_P, 0, 0},
        CommandCase{"PB", ST_DOT_PB, 0, 0}, CommandCase{"PQ", ST_DOT_PQ, 0, 0},
        CommandCase{"PX", ST_NONE, 0, 0}, CommandCase{"WP", ST_ORIENTATION, 0, 0},
        CommandCase{"W L", ST_ORIENTATION, 1, 0}, CommandCase{"WQ", ST_NONE, 0, 0},
        CommandCase{"EB", ST_DOT_EB, 0, 0}, CommandCase{"EQ", ST_DOT_EQ, 0, 0},
        CommandCase{"XL: 4", ST_EXTRA_LEFT, 4, 0}, CommandCase{"XR: 6", ST_EXTRA_RIGHT, 6, 0},
        CommandCase{"XT 1i", ST_NONE, 0, 0}, CommandCase{"HN", ST_HEADER_OFF, 4, 8},
        CommandCase{"f n", ST_FOOTER_OFF, 16, 32}, CommandCase{"R: b", ST_FONT_HOLD_ON, 1, 0},
        CommandCase{"Q:B", ST_FONT_HOLD_OFF, 1, 0}, CommandCase{"R: 1", ST_NONE, 0, 0},
        CommandCase{"Q B", ST_NONE, 0, 0}, CommandCase{"D", ST_NOTE_TOGGLE, 0, 0},
        CommandCase{"D ", ST_NOTE_BEGIN, 0, 0}, CommandCase{"DD", ST_NOTE_BEGIN, 0, 0},
        CommandCase{"DB", ST_NOTE_BEGIN, 0, 0}, CommandCase{"DE", ST_ENDNOTE_BEGIN, 0, 0},
        CommandCase{"D Q", ST_NOTE_END, 0, 0}, CommandCase{"DI", ST_ENDNOTES_HERE, 0, 0},
        CommandCase{"DJ", ST_ENDNOTES_STOP, 0, 0}, CommandCase{"DX", ST_NONE, 0, 0},
        CommandCase{"KX", ST_DOT_KX, 0, 0}, CommandCase{"KW", ST_DOT_KW, 0, 0},
        CommandCase{"Z anything", ST_NONE, 0, 0}, CommandCase{"3", ST_NONE, 0, 0}));

TEST_F(ReaderTest, OffsetsCountColumnsAtTheRulerPitch) {
  // Column counts are converted when the command is read. Before the ruler a column is 120 units,
  // so .X: 10 gives 1200; after @12 it is 100, so .XI:12 gives 1200 again and .HI: 24 gives 2400.
  // Values with a unit, such as 1i or 1c, do not depend on the pitch.
  open(K + ".X: 10" + CRLF + K + ".XJ:1i" + CRLF + K + "@12iL---R" + CRLF + K + ".XI:12" + CRLF +
       K + ".HI: 24" + CRLF + K + ".FJ:1c" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps),
            "LEFT_OFFSET RIGHT_OFFSET RULER LEFT_OFFSET HEADER_LEFT FOOTER_RIGHT END");
  // first_of finds the step from before the ruler; its layout is the one recorded at that step,
  // while reader_->layout() below shows the final settings.
  EXPECT_EQ(first_of(steps, ST_LEFT_OFFSET).layout.left_offset, 1200);
  EXPECT_EQ(first_of(steps, ST_RIGHT_OFFSET).layout.right_offset, 1200);
  const LayoutSettings& l = reader_->layout();
  EXPECT_EQ(l.left_offset, 1200);  // 12 columns at pitch 12
  EXPECT_EQ(l.header_left, 2400);
  EXPECT_EQ(l.footer_right, 472);
  EXPECT_TRUE(reader_->header_footer().header_margins_given);
  EXPECT_TRUE(reader_->header_footer().footer_margins_given);
}

TEST_F(ReaderTest, TopAndBottomMarginsOnTwoLinesInARow) {
  // Two neighbouring margin lines, in either order, join into one state, and a third starts
  // afresh: after .X B and .xt have joined, .XT: 3i stands alone as TOP_MARGIN. The text lines "a"
  // and "b" separate the groups.
  open(K + ".XT:6" + CRLF + K + ".XB:6" + CRLF + "a" + CRLF + K + ".X B: 1i" + CRLF + K + ".xt:2i" +
       CRLF + K + ".XT: 3i" + CRLF + "b" + CRLF + K + ".XB: 1c" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps),
            "TOP_BOTTOM_MARGIN \"a\" SOFT_RETURN TOP_BOTTOM_MARGIN TOP_MARGIN \"b\" SOFT_RETURN "
            "BOTTOM_MARGIN END");
  const Step both = first_of(steps, ST_TOP_BOTTOM_MARGIN);
  // Six lines of 200 units each.
  EXPECT_EQ(both.layout.top_margin, 1200);
  EXPECT_EQ(both.layout.bottom_margin, 1200);
  // The last .XT (3i, 3600) and the last .XB (1c, 472) win over the earlier values.
  EXPECT_EQ(reader_->layout().top_margin, 3600);
  EXPECT_EQ(reader_->layout().bottom_margin, 472);
}

TEST_F(ReaderTest, ExtraTopMarginHandsOnNothing) {
  open(K + ".XU: 1i" + CRLF);
  EXPECT_EQ(describe(), "END");
  EXPECT_EQ(reader_->layout().extra_top_margin, 1200);
}

TEST_F(ReaderTest, LineSpacingSetsHeaderAndFooterSpacingUnlessGiven) {
  // The footer gets its own spacing first, 1200 / 4 = 300, and the later .S: 8 must not overwrite
  // it. The header has none of its own and takes 1200 / 8 = 150 from .S, which .ST: 3 then leaves
  // alone.
  open(K + ".FS: 4" + CRLF + K + ".S: 8" + CRLF + K + ".ST: 3" + CRLF + "x" + CRLF);
  run();
  const HeaderFooterSettings& hf = reader_->header_footer();
  EXPECT_EQ(hf.header_spacing, 150);
  EXPECT_TRUE(hf.footer_spacing_given);
  EXPECT_EQ(hf.footer_spacing, 300);
}

TEST_F(ReaderTest, NoteOptions) {
  // The second letter of .Rd, .Rh and .Rf is case-sensitive: .RD: q comes last, yet the footnote
  // font stays X. The font letter itself is stored in upper case.
  open(K + ".DM: 5" + CRLF + K + ".D S: 12" + CRLF + K + ".DH:on" + CRLF + K + ".Rd: x" + CRLF + K +
       ".Rh:y" + CRLF + K + ".Rf: z" + CRLF + K + ".RD: q" + CRLF);
  EXPECT_EQ(describe(), "END");
  const NoteSettings& n = reader_->notes();
  EXPECT_EQ(n.note_margin, 5);
  EXPECT_EQ(n.note_spacing, 400);
  EXPECT_TRUE(n.note_separator);
  EXPECT_TRUE(n.options_changed);
  EXPECT_EQ(n.footnote_font, 'X');
  EXPECT_EQ(reader_->header_footer().header_font, 'Y');
  EXPECT_EQ(reader_->header_footer().footer_font, 'Z');
}

TEST_F(ReaderTest, NoteSeparatorOffWhenNothingFollowsTheColon) {
  // An empty argument switches the separator off, but it still counts as a changed option.
  open(K + ".DH:" + CRLF);
  run();
  EXPECT_FALSE(reader_->notes().note_separator);
  EXPECT_TRUE(reader_->notes().options_changed);
}

TEST_F(ReaderTest, EndnoteTextMakesDotDBBeginAnEndnote) {
  // The text given to .DF decides what a later .DB begins: with "Notes" set it is an endnote, and
  // after the empty .DF: it is an ordinary note again.
  open(K + ".DF: Notes" + CRLF + K + ".DB" + CRLF + K + ".DQ" + CRLF + K + ".DF:" + CRLF + K +
       ".DB" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps), "DOT_DF ENDNOTE_BEGIN NOTE_END DOT_DF NOTE_BEGIN END");
  EXPECT_EQ(first_of(steps, ST_DOT_DF).text, "Notes");
  EXPECT_TRUE(reader_->notes().footnote_numbers);
  EXPECT_FALSE(reader_->notes().endnote_numbers);
}

// A state without text of its own hands on none, whatever came before it.
TEST_F(ReaderTest, DotDFWithoutColonCarriesNoText) {
  open("words" + CRLF + K + ".DF" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps), "\"words\" SOFT_RETURN DOT_DF END");
  EXPECT_EQ(first_of(steps, ST_DOT_DF).text, "");
}

TEST_F(ReaderTest, FontHoldMarksTheLetter) {
  // A lower-case c marks the same entry as C, index 2.
  open(K + ".R: c" + CRLF);
  run();
  EXPECT_TRUE(letters_.letters['C' - 'A'].held);
  EXPECT_TRUE(letters_.letters['C' - 'A'].used);
  open(K + ".Q: C" + CRLF);
  run();
  EXPECT_FALSE(letters_.letters['C' - 'A'].held);
}

// Comment, index and contents lines keep the rest of the line as text.
TEST_F(ReaderTest, LinesWithText) {
  // Comment and index text start right after the command, so .I: keeps its leading blank. The
  // unknown command "+" steps over itself, the blank and one more byte, which turns " more" into
  // "ore".
  open(K + "..Untranslatable feature: Set kerning" + CRLF + K + ".I: entry" + CRLF + K +
       ".K:contents" + CRLF + K + ".+ more" + CRLF);
  EXPECT_EQ(describe(),
            "COMMENT \"Untranslatable feature: Set kerning\" SOFT_RETURN DOT_I \" entry\" "
            "SOFT_RETURN DOT_K \"contents\" SOFT_RETURN \"ore\" HARD_RETURN END");
}

TEST_F(ReaderTest, IndexEntryLineIsNoLineText) {
  // The entry text does not make the line end soft.
  open(K + ".I:entry" + CRLF + "next" + CRLF);
  EXPECT_EQ(describe(), "DOT_I \"entry\" HARD_RETURN \"next\" HARD_RETURN END");
  // .I X keeps its line end too.
  open(K + ".IX" + CRLF + "next" + CRLF);
  EXPECT_EQ(describe(), "DOT_IX HARD_RETURN \"next\" HARD_RETURN END");
}

TEST_F(ReaderTest, TextCommands) {
  // .T: and .TI: share a state but treat the blank after the colon differently: .T: drops it, .TI:
  // keeps it. The quoted form of .TT loses its leading blank and everything behind the closing
  // quote.
  open(K + ".T: esc codes" + CRLF + K + ".TI: more" + CRLF + K + ".TT: \" quoted\" rest" + CRLF +
       K + ".IF: index file" + CRLF + K + ".KF:toc file" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps), "DOT_TI DOT_TI DOT_TT_TEXT DOT_IF DOT_KF END");
  std::vector<std::string> texts;
  // Steps without text, such as the end of the document, are left out, so the list holds the five
  // arguments in order.
  for (const Step& s : steps)
    if (!s.text.empty()) texts.push_back(s.text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"esc codes", " more", "quoted", "index file", "toc file"}));
}

TEST_F(ReaderTest, PrinterCodes) {
  open(K + ".TT: 27,69, 12" + CRLF + K + ".TT:" + CRLF);
  const auto steps = run();
  ASSERT_EQ(describe(steps), "DOT_TT_CODES DOT_TT_CODES END");
  // steps[0] is the state before the first command, which describe() does not show, so the two .TT
  // lines are at 1 and 2.
  EXPECT_EQ(steps[1].length, 3);
  reader_->reset();
  open(K + ".TT: 27,69, 12" + CRLF);
  // One step leads to the .TT line; its codes are then read from the live record before the reader
  // moves on.
  reader_->next_state();
  const StateRecord& r = reader_->record();
  EXPECT_EQ(r.values[0], 27);
  EXPECT_EQ(r.values[1], 69);
  EXPECT_EQ(r.values[2], 12);
  // This is the second line of the first document: .TT: with no codes still hands on its state,
  // with a length of 0.
  EXPECT_EQ(steps[2].length, 0);
}

TEST_F(ReaderTest, PrinterCodesAreCutToFortyFieldsOfThirteenCharacters) {
  std::string fields;
  // A field is "65" and 48 nines, 50 characters, of which 13 count: "65" and 11 nines.
  for (int i = 0; i < 100; ++i) fields += (i ? "," : "") + ("65" + std::string(48, '9'));
  open(K + ".TT:" + fields + CRLF + "x" + CRLF);
  reader_->next_state();
  const StateRecord& r = reader_->record();
  ASSERT_EQ(r.state, ST_DOT_TT_CODES);
  EXPECT_EQ(r.length, 40);
  // "6599999999999" kept to 16 bits.
  const auto expected = static_cast<int16_t>(static_cast<uint16_t>(6599999999999ULL & 0xFFFF));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(r.values[i], expected);
  // The sixty surplus fields must be dropped with their line, so the text resumes at "x".
  EXPECT_EQ(describe(), "DOT_TT_CODES \"x\" HARD_RETURN END");
}

TEST_F(ReaderTest, NoteNumberInsideANote) {
  // Ctrl-Q and the digits are separate literals, since "\x1112" would be read as one escape.
  // Inside the note the digits go to number_text and the point and blank are dropped; after .DQ
  // the same byte is a CTRL_Q state and its digit is plain text.
  open(K + ".DD" + CRLF +
       "\x11"
       "12. Text" +
       CRLF + K + ".DQ" + CRLF +
       "\x11"
       "3" +
       CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps),
            "NOTE_BEGIN \"Text\" SOFT_RETURN NOTE_END CTRL_Q \"3\" HARD_RETURN END");
  EXPECT_STREQ(reader_->notes().number_text.data(), "12");
}

TEST_F(ReaderTest, NoteNumberOfTwentyDigitsKeepsFour) {
  // The sixteen digits beyond the fourth are discarded and must not leak into the note text.
  open(K + ".DE" + CRLF + "\x11" + std::string(20, '7') + " Text" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps), "ENDNOTE_BEGIN \"Text\" HARD_RETURN END");
  EXPECT_STREQ(reader_->notes().number_text.data(), "7777");
}

// A command line longer than the window (an unknown command, a text command,
// a page break line, a V ruler) is stepped over up to its LF: none of it is
// read as document text, and the next line is prepared as after any command.
TEST_F(ReaderTest, CommandLinesLongerThanTheWindow) {
  struct LongLine {
    const char* name;
    std::string line;
    std::string expected;
  };
  const std::string filler(20000, 'c');
  const LongLine cases[] = {
      {"UnknownCommand", K + ".Z" + filler, "\"body\" HARD_RETURN END"},
      {"LongerThanTheBuffer", K + ".Z" + std::string(3 * qlxread::kBufferBytes, 'c'),
       "\"body\" HARD_RETURN END"},
      {"TextCommand", K + ".TI:" + filler, "DOT_TI \"body\" HARD_RETURN END"},
      {"PageBreakLine", "\x0C\x0F" + filler, "HARD_PAGE \"body\" HARD_RETURN END"},
      {"VRuler", K + "L--V" + filler, "RULER \"body\" HARD_RETURN END"},
  };
  for (const LongLine& c : cases) {
    reader_->reset();
    open(c.line + CRLF + "body" + CRLF);
    const auto steps = run();
    EXPECT_EQ(describe(steps), c.expected) << c.name;
    const Step ti = first_of(steps, ST_DOT_TI);
    // For the cases without a .TI line first_of returns a step of another state, so the text is
    // compared just for the one that has it.
    if (ti.state == ST_DOT_TI) {
      // The window starts at Ctrl-K, and the five bytes of the command up to its colon take their
      // share of it.
      EXPECT_EQ(ti.text, filler.substr(0, kWindowBytes - 5)) << c.name;
    }
  }
  // The line after the long one holds tab-stop markers: they are read.
  reader_->reset();
  // The three blanks before "b" become one TAB, which shows that this line was scanned for Ctrl-N
  // markers although the line before it overran the window.
  open(K + ".Z" + filler + CRLF + "a   b\x0E" + CRLF);
  EXPECT_EQ(describe(), "TAB_STOPS \"a\" TAB \"b\" HARD_RETURN END");
  // A long last line without CR LF simply ends the document.
  reader_->reset();
  open("x" + CRLF + K + ".Z" + filler);
  EXPECT_EQ(describe(), "\"x\" SOFT_RETURN END");
}

}  // namespace
}  // namespace qlxread_test
