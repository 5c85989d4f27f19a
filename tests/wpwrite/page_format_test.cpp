// Margins, justification, tab sets, spacing, paper size, page numbers and the
// extra-margin notes.
#include "wpwrite/writer_fixture.h"

namespace wpwrite_test {
namespace {

using namespace qlxread;

// Builds the expected tab set code. The stops are 16-bit words in the second hundred of the 200
// data bytes, in the order given and not sorted; more than 50 would run into the closing bytes.
Bytes tab_set(std::initializer_list<uint16_t> positions) {
  auto code = var(0xD0, 4, 200);
  uint32_t at = 4 + 100;
  for (uint16_t p : positions) {
    code.word(at, p);
    at += 2;
  }
  return code;
}

TEST_F(WriterTest, RulerMarginsWithTheShift) {
  // Left column 0, right column 78 at pitch 10: margins 0 and 840, written
  // as 400 and 440 because a left margin of 0 switches the shift on.
  start();
  layout_.left_column = 0;
  layout_.right_column = 78;
  state(ST_RULER);
  text("a");
  // The same ruler again changes nothing: no new margin code.
  state(ST_RULER);
  text("b");
  // Left column 10 now: 1200 + 400, right 10200 - (1200 + 68 * 120) - 400.
  layout_.left_column = 10;
  state(ST_RULER);
  text("c");
  EXPECT_TRUE(writer_.margin_shift());
  EXPECT_EQ(body(), (margin_code(400, 440) + justification_code(1, 0) + wpbuild::text("ab") +
                     margin_code(1600, 440) + justification_code(0, 0) + wpbuild::text("c")));
}

TEST_F(WriterTest, RightMarginFromTheRightOffsetWhenTheRulerIsTooWide) {
  start();
  layout_.left_column = 12;
  layout_.right_column = 80;  // 5 columns left: 600 < right offset 1000
  layout_.right_offset = 1000;
  state(ST_RIGHT_OFFSET);
  text("a");
  EXPECT_EQ(body(), (margin_code(1440, 1000) + justification_code(1, 0) + wpbuild::text("a")));
}

// Every justification a ruler sets is the D0 06 code that WordPerfect 5.0
// and 5.1 documents carry, with the mode before it, left included (a
// document starts full). 5.0 has justification on and off only: centred and
// flush right are written as off.
TEST_F(WriterTest, JustificationCodes) {
  struct Case {
    int16_t alignment;
    uint8_t mode_51, mode_50;
  };
  const Case cases[] = {{1, 1, 1}, {2, 2, 0}, {3, 3, 0}, {0, 0, 0}, {1, 1, 1}};
  for (const uint16_t version : {0, 51, 50}) {
    SCOPED_TRACE(version);
    WriterTest::TearDown();  // the peer reader reads the file of the version before
    file_.close();
    writer_.reset();
    start(version);
    Bytes expected;
    uint8_t before = 1;
    for (const Case& c : cases) {
      record_.values2[2] = c.alignment;
      state(ST_ALIGNMENT);
      text("x");
      const uint8_t mode = version == 50 ? c.mode_50 : c.mode_51;
      expected += margin_code(400, 0) + justification_code(before, mode) + wpbuild::text("x");
      before = mode;
    }
    // Body only: the 5.0 form has a prefix of its own.
    const Bytes all = file_bytes();
    ASSERT_GE(all.size(), expected.size());
    EXPECT_EQ(Bytes(all.end() - static_cast<long>(expected.size()), all.end()), expected);
  }
}

TEST_F(WriterTest, HangingRulerWritesMarginsAndTabSetAtOnce) {
  // G ruler: left column 5, first line at column 0, pitch 12.
  start();
  layout_.margin_kind = 7;
  layout_.left_column = 5;
  layout_.first_line_indent = 0;
  layout_.right_column = 90;
  layout_.pitch = 12;
  state(ST_RULER);
  // first 0, second 5 * 100; the text runs from the first line's column to
  // the right column: right 10200 - (0 + 90 * 100) = 1200 - 400.
  EXPECT_EQ(body(), (margin_code(400, 800) + justification_code(1, 0) + tab_set({0, 500})));
}

TEST_F(WriterTest, TabStopsMoveWithTheShift) {
  start();
  reader_.stops[0] = 1200;
  reader_.stops[1] = 2400;
  // The page format has to go out first, because it switches the shift on; otherwise the stops
  // would be written as 1200 and 2400. The shifted values are stored back in the reader's array,
  // and an unused stop stays 0 instead of becoming 400.
  state(ST_TAB_STOPS);
  EXPECT_EQ(reader_.stops[0], 1600);
  EXPECT_EQ(reader_.stops[1], 2800);
  EXPECT_EQ(reader_.stops[2], 0);
  EXPECT_EQ(body(), (default_page_format() + tab_set({1600, 2800})));
}

TEST_F(WriterTest, OutdentCodes) {
  start();
  layout_.paragraph_column = 2;
  state(ST_OUTDENT);
  // With the shift: column 2 + 3 -> 600; margin 0 + 400.
  EXPECT_EQ(body(), (default_page_format() + tab_set({600, 400}) +
                     Bytes{0xC1, 0x80, 0, 0, 0, 0, 0, 0, 0xC1}));
}

TEST_F(WriterTest, TopBottomMarginsTakeTheExtraTopMarginOnce) {
  start();
  layout_.top_margin = 1200;
  layout_.bottom_margin = 600;
  state(ST_TOP_BOTTOM_MARGIN);
  // The extra margin waits for the next text, which writes 1200 + 300 = 1500 and clears the field.
  // Without the clearing, "b" would bring a further margin code.
  layout_.extra_top_margin = 300;
  text("a");
  text("b");
  EXPECT_EQ(layout_.extra_top_margin, 0);
  auto margins = [](uint16_t top, uint16_t bottom) {
    return Bytes(var(0xD0, 5, 8).word(8, top).word(10, bottom));
  };
  EXPECT_EQ(body(), (margins(1200, 600) + default_page_format() + margins(1500, 600) +
                     wpbuild::text("ab")));
}

TEST_F(WriterTest, PageNumberCodeAndNote) {
  start();
  state(ST_PAGE_NUMBER, 5);  // at the document start: the page itself
  text("a");
  // The coming page break adds one to the number, so 4 is written here to make the next page 5.
  // After the break the same request gives 5 directly.
  state(ST_PAGE_NUMBER, 5);  // in mid-page: counts for the page before
  state(ST_HARD_PAGE);
  state(ST_PAGE_NUMBER, 5);
  // A first value of 0 with a second one means a relative change, which becomes a notice for the
  // user instead of a page number code.
  state(ST_PAGE_NUMBER, 0, 3);   // .N:+3
  state(ST_PAGE_NUMBER, 0, -3);  // .N:-3 keeps its sign
  auto number = [](uint16_t n) { return Bytes(var(0xD3, 4, 4).word(6, n)); };
  EXPECT_EQ(body(), (number(5) + default_page_format() + wpbuild::text("a") + number(4) +
                     Bytes{0x0C} + number(5) + notice(1, "Page number should be incremented by 3") +
                     notice(1, "Page number should be incremented by -3")));
}

TEST_F(WriterTest, PaperSizeSwapsForLandscapeAndPersists) {
  start();
  layout_.page_length = 12000;
  state(ST_PAGE_LENGTH, 12000);
  layout_.page_width = 14400;
  state(ST_PAGE_WIDTH, 14400);
  state(ST_ORIENTATION, 1);
  auto paper = [](uint16_t first, uint16_t second, uint8_t orientation) {
    return Bytes(
        var(0xD0, 0x0B, 193).word(4 + 142, first).word(4 + 144, second).byte(4 + 189, orientation));
  };
  // The length goes into the first word and the width into the second; landscape exchanges the two
  // and sets the orientation byte.
  EXPECT_EQ(body(), (paper(12000, 13200, 0) + paper(12000, 14400, 0) + paper(14400, 12000, 1)));

  // The next file of the batch starts from the last paper size.
  file_.close();
  writer_.reset();
  start();
  state(ST_PAGE_LENGTH, 12000);
  // If reset() dropped the paper size, this would be 12000 by 13200 with orientation 0, as at the
  // start of the first file.
  EXPECT_EQ(body(), paper(12000, 12000, 1));
}

TEST_F(WriterTest, ExtraMarginNotes) {
  start();
  // The note gives columns divided by pitch: 15 / 10 and 18 / 12 are both 1.5 inches. Counting a
  // pitch of 0 as 10 also avoids a division by zero.
  state(ST_EXTRA_LEFT, 15);
  layout_.pitch = 12;
  state(ST_EXTRA_RIGHT, 18);
  layout_.pitch = 0;  // a pitch of 0 counts as 10
  state(ST_EXTRA_LEFT, 25);
  EXPECT_EQ(body(), (notice(1, "QLX extra left margin = 1.5 inches.\r\n") +
                     notice(1, "QLX extra right margin = 1.5 inches.\r\n") +
                     notice(1, "QLX extra left margin = 2.5 inches.\r\n")));
}

TEST_F(WriterTest, RawLayoutCodes) {
  start();
  state(ST_LINE_SPACING, 150);
  state(ST_DOT_M, 2);
  state(ST_DOT_SS, 300);
  state(ST_HEADER_OFF, 4, 8);
  state(ST_FOOTER_OFF, 16, 32);
  state(ST_DOT_P, 1);
  state(ST_DOT_EK, 7);
  // The pitch of 150 (eight lines per inch) makes a line 0.75 of one at six
  // lines per inch (192/256), and .M:2 twice that.
  EXPECT_EQ(
      body(),
      (Bytes(var(0xD0, 0, 4).word(6, 150)) + var(0xD0, 2, 4).word(4, 256).word(6, 192) +
       var(0xD0, 2, 4).word(4, 192).word(6, 384) + var(0xD3, 6, 5).word(7, 300) +
       var(0xD3, 6, 5).byte(4, 3).word(7, 0) + var(0xD0, 7, 2).byte(5, 12) +
       var(0xD0, 7, 2).byte(5, 48) + var(0xD3, 7, 3).byte(6, 1) + var(0xD9, 1, 1).byte(4, 7)));
}

TEST_F(WriterTest, MarginArithmeticOutsideSixteenBitsStaysDefined) {
  start();
  // Layout values carry over between passes, so from the second pass on the first ruler runs with
  // margin kind 11. The pitches cover a zero divisor, a negative one and both ends of the positive
  // range.
  for (int16_t pitch : {int16_t{0}, int16_t{1}, int16_t{-7}, int16_t{32767}}) {
    layout_.pitch = pitch;
    layout_.left_column = 32767;
    layout_.right_column = -32768;
    layout_.left_offset = 32767;
    state(ST_RULER);
    layout_.margin_kind = 6;
    state(ST_RULER);
    layout_.margin_kind = 11;
    state(ST_OUTDENT);
    state(ST_EXTRA_RIGHT, -32768);
  }
  // Only the framing of the codes is checked, where -1 means that none is malformed; the margins
  // themselves have no expected values here.
  EXPECT_EQ(first_malformed_code(body(), 0), -1);
}

}  // namespace
}  // namespace wpwrite_test
