// Ruler lines: margins, paragraph column, alignment, pitch and the state a
// ruler is handed on as.
#include <gtest/gtest.h>

#include <string>

#include "reader_fixture.h"
#include "support/fatal_report.h"

namespace qlxread_test {
namespace {

using namespace qlxread;

const std::string K = "\x0B";
const std::string CRLF = "\r\n";

// One ruler line and the settings expected from it. Columns count from 0 at the first byte after
// Ctrl-K; left is the column of its letter, but right is one past its letter: in "--L-----R--P" L
// gives 2, R at column 8 gives 9 and P gives 11.
struct RulerCase {
  const char* name;
  std::string before;  // an earlier ruler, or empty
  std::string ruler;
  int16_t state;
  int16_t left, right, alignment, pitch, paragraph, kind;
};

// GoogleTest finds this through argument-dependent lookup and prints the name instead of the bytes
// of the struct.
void PrintTo(const RulerCase& c, std::ostream* os) {
  *os << c.name;
}

class Ruler : public ReaderTest, public ::testing::WithParamInterface<RulerCase> {};

TEST_P(Ruler, Settings) {
  const RulerCase& c = GetParam();
  open((c.before.empty() ? "" : K + c.before + CRLF) + K + c.ruler + CRLF);
  const auto steps = run();
  // Without this guard, size() - 2 would wrap around on a shorter list.
  ASSERT_GE(steps.size(), 2u);
  const Step& s = steps[steps.size() - 2];  // the last ruler, before ST_END
  EXPECT_STREQ(state_name(s.state), state_name(c.state));
  EXPECT_EQ(s.layout.left_column, c.left);
  EXPECT_EQ(s.layout.right_column, c.right);
  EXPECT_EQ(s.alignment, c.alignment);
  EXPECT_EQ(s.layout.pitch, c.pitch);
  EXPECT_EQ(s.layout.paragraph_column, c.paragraph);
  EXPECT_EQ(s.layout.margin_kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, Ruler,
    ::testing::Values(
        RulerCase{"LeftToRight", "", "L" + std::string(60, '-') + "R", ST_RULER, 0, 62, 0, 10, 0,
                  11},
        RulerCase{"CentreAloneChangesOnlyAlignment", "--L-----R--P", "C", ST_ALIGNMENT, 2, 9, 2, 10,
                  11, 11},
        RulerCase{"RAtZeroThenJustified", "", "R-L-----J", ST_ALIGNMENT, 2, 9, 1, 10, 0, 11},
        RulerCase{"LowerCaseLIsFiller", "---L---R", "-l-----R", ST_RULER, 3, 8, 0, 10, 0, 11},
        RulerCase{"LaterLetterWins", "", "L--L--F", ST_RULER, 3, 7, 3, 10, 0, 11},
        RulerCase{"ParagraphColumn", "", "--P--L---R", ST_RULER, 5, 10, 0, 10, 2, 11},
        RulerCase{"ColumnRulerD", "", "L--D--R", ST_RULER_D, 0, 7, 0, 10, 0, 11},
        RulerCase{"FillSpacesS", "", "L---S", ST_RULER, 0, 5, 1, 10, 0, 11},
        RulerCase{"Verbatim", "", "L--V--R", ST_RULER, 0, 80, 0, 10, 0, 11},
        RulerCase{"HangingE", "", "---E--R", ST_RULER, 3, 7, 0, 10, 0, 6},
        RulerCase{"HangingG", "", "--G--R", ST_RULER, 2, 6, 0, 10, 0, 7},
        RulerCase{"FollowingH", "", "H----R", ST_RULER, 0, 6, 0, 10, 0, 8},
        RulerCase{"FollowingI", "--P", "I----R", ST_RULER, 0, 6, 0, 10, 0, 9}));

// Rulers here without a right-hand letter expect the right column 78. In "@12iL---R" L stands at
// byte 4 and R at byte 8, giving 4 and 9; without the unit letter the same bytes give 3 and 8.
INSTANTIATE_TEST_SUITE_P(
    Pitch, Ruler,
    ::testing::Values(
        // The digits and the unit letter count as columns: L stands at its byte column.
        RulerCase{"PitchWithUnitLetter", "", "@12iL---R", ST_RULER, 4, 9, 0, 12, 0, 11},
        // A non-letter after the number leaves the count one behind the bytes.
        RulerCase{"PitchWithoutUnitLetter", "", "@12-L---R", ST_RULER, 3, 8, 0, 12, 0, 11},
        RulerCase{"PitchFraction", "", "@12.5iL", ST_RULER, 4, 78, 0, 62, 0, 11},
        RulerCase{"PitchCentimetres", "", "@2cL", ST_RULER, 3, 78, 0, 508, 0, 11},
        RulerCase{"PitchPoints", "", "@144pL", ST_RULER, 5, 78, 0, 2, 0, 11},
        RulerCase{"PitchUnits", "", "@9720uL", ST_RULER, 6, 78, 0, 10, 0, 11},
        // A letter right after the number is its unit, not a ruler letter.
        RulerCase{"PitchZeroReadAsTen", "", "@0L", ST_RULER, 0, 78, 0, 10, 0, 11},
        RulerCase{"EveryRulerStartsFromTen", "@12i", "L---R", ST_RULER, 0, 5, 0, 10, 0, 11}));

// The number runs right up to the CR, which must still end the ruler line, or "text" would be lost
// into it. steps[0] is the start state that describe() leaves out, so steps[1] is the ruler.
TEST_F(ReaderTest, PitchAtTheEndOfTheRulerKeepsTheNextLine) {
  open(K + "L-----R@12" + CRLF + "text" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps), "RULER \"text\" HARD_RETURN END");
  EXPECT_EQ(steps[1].layout.pitch, 12);
}

// The indent is already known when the ruler is handed on: the reader looks ahead past the empty
// line, the line of blanks and the lone LF to "   1.", whose three spaces give 3.
TEST_F(ReaderTest, FirstLineMeasureOfHangingLayout) {
  open(K + "----E-----R" + CRLF + CRLF + "  \t " + CRLF + "\n" + "   1.  first" + CRLF);
  const auto steps = run();
  EXPECT_EQ(steps[1].layout.first_line_indent, 3);
}

TEST_F(ReaderTest, SRulerFlagLastsUntilARulerWithoutS) {
  // The literals are split after \xFF because b and e are hex digits and would be read as part of
  // the escape. Under S the byte is a hard space and lines end hard; after L---R it only splits
  // the text, and "e" ends soft.
  open(K + "L---S" + CRLF +
       "a\xFF"
       "b" +
       CRLF + "c" + CRLF + K + "L---R" + CRLF +
       "d\xFF"
       "e" +
       CRLF + "f" + CRLF);
  EXPECT_EQ(
      describe(),
      "RULER \"a\" HARD_SPACE \"b\" HARD_RETURN \"c\" HARD_RETURN RULER \"d\" \"e\" SOFT_RETURN "
      "\"f\" HARD_RETURN END");
}

// Lines under the V ruler end in hard returns, including "b" just before the next ruler. After
// L---R, "c" ends soft again.
TEST_F(ReaderTest, VerbatimFlagLastsThroughTheNextRulerWithoutV) {
  open(K + "V" + CRLF + "a" + CRLF + "b" + CRLF + K + "L---R" + CRLF + "c" + CRLF + "d" + CRLF);
  EXPECT_EQ(describe(),
            "RULER \"a\" HARD_RETURN \"b\" HARD_RETURN RULER \"c\" SOFT_RETURN \"d\" HARD_RETURN "
            "END");
}

struct TooLong {
  const char* name;
  std::string input;
};

void PrintTo(const TooLong& c, std::ostream* os) {
  *os << c.name;
}

class RulerTooLong : public ReaderTest, public ::testing::WithParamInterface<TooLong> {};

// open() stands outside EXPECT_THROW, so the error has to come from stepping through the states,
// not from starting the document.
TEST_P(RulerTooLong, IsFatal) {
  open(GetParam().input);
  EXPECT_THROW(testsupport::reported(*messages_, [&] { run(); }), shell::FatalError);
  EXPECT_NE(output().find("Ruler line too long, please shorten ruler and rerun filter."),
            std::string::npos);
}

// In each case the reader finds no CR for the ruler within its reach: the file ends first, or 9000
// dashes come before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RulerTooLong,
    ::testing::Values(TooLong{"LastLineWithoutCr", "text" + CRLF + K + "L-----R"},
                      TooLong{"CtrlKAtTheEnd", "text" + CRLF + K},
                      TooLong{"LongerThanTheWindow", K + "L" + std::string(9000, '-') + CRLF}));

// A V ruler is accepted without a CR, where "L-----R" at the end of the file is fatal.
TEST_F(ReaderTest, VerbatimRulerAtTheEndNeedsNoCr) {
  open("text" + CRLF + K + "V");
  EXPECT_EQ(describe(), "\"text\" SOFT_RETURN RULER END");
}

// Ctrl-K, L, 8180 dashes, R and CR LF make 8185 bytes, just under 8192. R stands at column 8181,
// so the right column is 8182.
TEST_F(ReaderTest, RulerJustShorterThanTheWindowIsRead) {
  open(K + "L" + std::string(8180, '-') + "R" + CRLF + "x" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps), "RULER \"x\" HARD_RETURN END");
  EXPECT_EQ(steps[1].layout.right_column, 8182);
}

}  // namespace
}  // namespace qlxread_test
