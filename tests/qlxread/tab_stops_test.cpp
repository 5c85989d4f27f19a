// Tab-stop marker lines: the stops measured from the markers and the
// rewritten line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_fixture.h"

namespace qlxread_test {
namespace {

using namespace qlxread;

const std::string K = "\x0B";
const std::string N = "\x0E";  // Ctrl-N, tab-stop marker
const std::string CRLF = "\r\n";

std::vector<int16_t> stops_of(const StateRecord& r) {
  return std::vector<int16_t>(r.values, r.values + r.length);
}

TEST_F(ReaderTest, FirstLineMarkersAtTheDocumentStart) {
  open("     x" + N + " rest" + CRLF);
  ASSERT_EQ(reader_->record().state, ST_TAB_STOPS);
  // Column 6 at pitch 10, and the right margin column 78.
  EXPECT_EQ(stops_of(reader_->record()), (std::vector<int16_t>{720, 9360}));
  EXPECT_EQ(reader_->tab_stops()[1], 9360);
  EXPECT_EQ(reader_->tab_stops()[2], 0);
  EXPECT_EQ(describe(), "TAB_STOPS TAB \"x rest\" HARD_RETURN END");
}

TEST_F(ReaderTest, MarkerFollowedByTextStaysAfterTheText) {
  open("ab   " + N + "cd" + CRLF);
  EXPECT_EQ(stops_of(reader_->record()), (std::vector<int16_t>{600, 9360}));
  EXPECT_EQ(describe(), "TAB_STOPS \"ab\" TAB_MARK \"cd\" HARD_RETURN END");
}

TEST_F(ReaderTest, MarkerAfterAMarkerTurnsTheFirstIntoATab) {
  open("x" + CRLF + N + "ab" + N + " c" + CRLF);
  EXPECT_EQ(describe(), "\"x\" SOFT_RETURN TAB_STOPS TAB \"ab c\" HARD_RETURN END");
}

TEST_F(ReaderTest, ControlBytesDoNotCountAsColumns) {
  // Only the first byte counts whatever it is; the font byte before the
  // marker takes no column, so the marker stands at column 3.
  open(
      "\x02"
      "ab\x02" +
      N + "c" + CRLF);
  EXPECT_EQ(stops_of(reader_->record()), (std::vector<int16_t>{360, 9360}));
}

TEST_F(ReaderTest, ChangedStopsFollowTheLineEnd) {
  open("x" + CRLF + "   a" + N + " b" + CRLF + "   c" + N + " d" + CRLF + "    e" + N + " f" +
       CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps),
            "\"x\" SOFT_RETURN TAB_STOPS TAB \"a b\" SOFT_RETURN TAB \"c d\" SOFT_RETURN "
            "TAB_STOPS TAB \"e f\" HARD_RETURN END");
  std::vector<std::vector<int16_t>> sets;
  for (const Step& s : steps)
    if (s.state == ST_TAB_STOPS) sets.push_back({s.value});
  EXPECT_EQ(sets, (std::vector<std::vector<int16_t>>{{480}, {600}}));
}

TEST_F(ReaderTest, MarkerLineAfterAParagraphEnd) {
  open("x\x14" + CRLF + "   a" + N + " b" + CRLF);
  EXPECT_EQ(describe(), "\"x\" HARD_RETURN TAB_STOPS TAB \"a b\" HARD_RETURN END");
}

TEST_F(ReaderTest, MarkerLineAfterACommandLine) {
  open(K + ".XI: 1i" + CRLF + "   a" + N + " b" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps), "LEFT_OFFSET TAB_STOPS TAB \"a b\" HARD_RETURN END");
  // The offset is read before its line prepares the next one.
  EXPECT_EQ(first_of(steps, ST_TAB_STOPS).value, 480 + 1200);
}

TEST_F(ReaderTest, StopsUseThePitchAndTheLeftOffset) {
  open(K + ".X: 1i" + CRLF + K + "@12iL----R" + CRLF + "abcdef" + N + "g" + CRLF);
  const auto steps = run();
  ASSERT_EQ(describe(steps),
            "LEFT_OFFSET RULER TAB_STOPS \"abcdef\" TAB_MARK \"g\" HARD_RETURN END");
  const Step stops = first_of(steps, ST_TAB_STOPS);
  EXPECT_EQ(stops.length, 2);
  EXPECT_EQ(stops.value, 6 * 1200 / 12 + 1200);
  EXPECT_EQ(reader_->tab_stops()[1], 10 * 1200 / 12 + 1200);
}

// A dot command whose line prepares a marker line keeps its own data, and
// the ruler's alignment survives the tab stops for a later restated ruler.
TEST_F(ReaderTest, TabStopsLeaveOtherStatesTheirData) {
  open(K + "H---J" + CRLF + K + ".T: codes" + CRLF + "a" + N + " b" + CRLF + "  c" + CRLF);
  const auto steps = run();
  EXPECT_EQ(describe(steps),
            "RULER DOT_TI TAB_STOPS TAB \"a b\" HARD_RETURN RULER \"c\" HARD_RETURN "
            "RULER END");
  EXPECT_EQ(first_of(steps, ST_DOT_TI).text, "codes");
  std::vector<int16_t> alignments;
  for (const Step& s : steps)
    if (s.state == ST_RULER) alignments.push_back(s.alignment);
  EXPECT_EQ(alignments, (std::vector<int16_t>{1, 1, 1}));
}

TEST_F(ReaderTest, HundredMarkersKeepFortyStops) {
  std::string line;
  for (int i = 0; i < 100; ++i) line += "ab" + N;
  open("x" + CRLF + line + CRLF + "y" + CRLF);
  const auto steps = run();
  const Step stops = first_of(steps, ST_TAB_STOPS);
  ASSERT_EQ(stops.state, ST_TAB_STOPS);
  EXPECT_EQ(stops.length, 40);
  EXPECT_EQ(reader_->tab_stops()[38], 38 * 3 * 120 + 240);
  EXPECT_EQ(reader_->tab_stops()[39], 9360);
  size_t marks = 0;
  std::string text;
  for (const Step& s : steps) {
    if (s.state == ST_TAB_MARK) ++marks;
    if (s.state == ST_TAB) ++marks;
    if (s.state == ST_TEXT) text += s.text;
  }
  // The last marker closes the word before it (the marker in front of that
  // word becomes a tab); every other marker stays, and no text is lost.
  EXPECT_EQ(marks, 99u);
  std::string expected = "x";
  for (int i = 0; i < 100; ++i) expected += "ab";
  EXPECT_EQ(text, expected + "y");
}

}  // namespace
}  // namespace qlxread_test
