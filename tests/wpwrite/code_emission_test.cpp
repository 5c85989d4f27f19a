// Text, line ends, font letters as styles, tabs, indents and characters.
#include "wpwrite/writer_fixture.h"

namespace wpwrite_test {
namespace {

using namespace qlxread;

const Bytes kHard = {0x0A};
const Bytes kSoft = {0x0D};

TEST_F(WriterTest, FirstTextCarriesThePageFormat) {
  start();
  text("Hello");
  state(ST_HARD_RETURN);
  text("World");
  EXPECT_EQ(body(),
            (default_page_format() + wpbuild::text("Hello") + kHard + wpbuild::text("World")));
}

TEST_F(WriterTest, SoftReturnHalfWidthRule) {
  // Ruler 0..78: a line of fewer than 39 characters ends a paragraph.
  start();
  const std::string long_line(39, 'x');
  text(long_line);
  state(ST_SOFT_RETURN);  // long line: soft
  text("short");
  state(ST_SOFT_RETURN);  // short line: hard
  state(ST_SOFT_RETURN);  // right after a line end: hard
  EXPECT_EQ(body(), (default_page_format() + wpbuild::text(long_line) + kSoft +
                     wpbuild::text("short") + kHard + kHard));
}

TEST_F(WriterTest, LineEndsAtThePageStart) {
  // At the page start the soft path writes nothing; a hard return still does.
  start();
  const std::string long_line(40, 'x');
  text(long_line);
  state(ST_HARD_PAGE);
  state(ST_SOFT_RETURN);
  state(ST_HARD_RETURN);
  EXPECT_EQ(body(), (default_page_format() + wpbuild::text(long_line) + Bytes{0x0C} + kHard));
}

TEST_F(WriterTest, HardSpaceBeforeAndHyphenAfterThePageFormat) {
  start();
  state(ST_HARD_SPACE);
  state(ST_HYPHEN);
  state(ST_SOFT_HYPHEN);
  state(ST_CHAR_246);
  EXPECT_EQ(body(), (Bytes{0xA0} + default_page_format() + Bytes{0xA9, 0xAC, 0x2D}));
}

// A hyphen or soft hyphen that ends a line which wraps is the hyphen-at-
// line-end code (AAh) or soft-hyphen-at-line-end code (ADh) in place of the
// hyphen and the soft return; wherever the line does not wrap there, or
// anything else comes between, the hyphen stays as it was.
TEST_F(WriterTest, HyphensAtAWrappedLineEndBecomeTheLineEndCodes) {
  const std::string long_line(40, 'x');
  struct Case {
    const char* name;
    int16_t hyphen;
    int16_t ends_line;  // the reader's mark: the line's CR LF follows
    int16_t next;
    std::string line;
    Bytes expected;  // after the line's text
  };
  const Case cases[] = {
      {"hyphen, soft return", ST_HYPHEN, 1, ST_SOFT_RETURN, long_line, {0xAA}},
      {"soft hyphen, soft return", ST_SOFT_HYPHEN, 1, ST_SOFT_RETURN, long_line, {0xAD}},
      {"short line: hard", ST_HYPHEN, 1, ST_SOFT_RETURN, "short", {0xA9, 0x0A}},
      {"hard return", ST_SOFT_HYPHEN, 1, ST_HARD_RETURN, long_line, {0xAC, 0x0A}},
      {"another state first", ST_HYPHEN, 1, ST_DOT_PB, long_line, {0xA9, 0x8A}},
      {"inside the line", ST_HYPHEN, 0, ST_SOFT_RETURN, long_line, {0xA9, 0x0D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file_.close();
    writer_.reset();
    start();
    text(c.line);
    state(c.hyphen, c.ends_line);
    state(c.next);
    EXPECT_EQ(body(), default_page_format() + wpbuild::text(c.line) + c.expected);
  }
}

// "<<0" number ">>", the reference wp2qlx writes where a font without a
// letter begins, is that font's change code when the document's font list
// (its comment lines "<<0n>> = name") and a font row of the font definition
// file (the same name, in any case, then the code) name the font; otherwise
// nothing. The comment lines keep the reference as it stands.
TEST_F(WriterTest, FontReferencesBecomeTheFontChangeOfTheNamedFont) {
  const Bytes courier = wpbuild::font_change(0, 0x1234);
  auto& row = fonts_.table.rows[fonts::kAttributeRows];
  const std::string shown = "? = COURIER 10cpi ";
  std::copy(shown.begin(), shown.end(), row.begin());
  std::copy(courier.begin(), courier.end(),
            row.begin() + static_cast<std::ptrdiff_t>(shown.size()));
  fonts_.table.font_count = fonts::kAttributeRows + 1;
  start();
  const std::string list[] = {"<<03>> = Courier 10cpi", "<<012>> = Helvetica"};
  Bytes expected;
  for (const std::string& line : list) {
    state(ST_COMMENT);
    const size_t end = line.find('>') + 2;
    text_ = line.substr(0, end);
    record_.state = ST_FONT_REFERENCE;
    record_.text = reinterpret_cast<const uint8_t*>(text_.data());
    record_.length = static_cast<uint16_t>(end);
    record_.values[0] = static_cast<int16_t>(std::stoi(line.substr(3)));
    writer_.dispatch_state(record_);
    text(line.substr(end));
    state(ST_HARD_RETURN);
    const Bytes comment = wpbuild::text(line) + wpbuild::text("\r\n");
    expected += var(0xD9, 2, static_cast<uint32_t>(3 + comment.size())).byte(6, 1).data(7, comment);
  }
  text("a");
  state(ST_FONT_REFERENCE, 3);  // named, with a font row: its code
  text("b");
  state(ST_FONT_REFERENCE, 12);  // named, no font row: nothing
  state(ST_FONT_REFERENCE, 5);   // not in the list: nothing
  text("c");
  EXPECT_EQ(body(),
            expected + default_page_format() + wpbuild::text("a") + courier + wpbuild::text("bc"));
}

TEST_F(WriterTest, ExtendedCharactersThroughTheTable) {
  start();
  struct Case {
    uint8_t byte, set, number;
  };
  // E1h is the sharp s, E6h the micro sign and AAh the not sign (not Greek
  // beta, Greek mu and the reversed not sign); F2h greater and F3h less than
  // or equal, not swapped.
  const Case cases[] = {{128, 1, 38}, {155, 4, 19}, {176, 3, 0},  {225, 1, 23}, {230, 6, 37},
                        {170, 6, 20}, {242, 6, 3},  {243, 6, 2},  {251, 5, 14}, {254, 4, 2}};
  Bytes expected = default_page_format();
  for (const Case& c : cases) {
    state(ST_HIGH_CHAR, c.byte);
    expected += Bytes{0xC0, c.number, c.set, 0xC0};
  }
  EXPECT_EQ(body(), (expected));
}

TEST_F(WriterTest, FontLettersAsStyles) {
  // B has the bold attribute (12); E a font change code; N nothing.
  const Bytes font_change = {0xD1, 1, 4, 0, 7, 7, 1, 0xD1};
  set_codes('E', font_change);
  start();
  text("a");
  state(ST_FONT_ON, 'B' - 'A');
  state(ST_FONT_OFF, 'B' - 'A');
  state(ST_FONT_ON, 'E' - 'A');
  state(ST_FONT_OFF, 'E' - 'A');
  state(ST_FONT_ON, 'N' - 'A');
  state(ST_FONT_OFF, 'N' - 'A');
  EXPECT_EQ(body(), (default_page_format() + wpbuild::text("a") +  //
                     style_on_code('B') + Bytes{0xC3, 12, 0xC3} + style_end_code() +
                     style_off_code('B') + Bytes{0xC4, 12, 0xC4} + style_end_code() +
                     style_on_code('E') + font_change + style_end_code() + style_off_code('E') +
                     font_change + style_end_code() + style_off_code('N') + style_end_code()));
}

TEST_F(WriterTest, HeldLetterIsNotSwitchedOnByItsToggle) {
  start();
  letter('I').held = letter('I').on = true;
  state(ST_FONT_ON, 'I' - 'A');
  EXPECT_FALSE(letter('I').on);
  state(ST_FONT_HOLD_ON, 'I' - 'A');
  EXPECT_EQ(body(), (style_on_code('I') + Bytes{0xC3, 8, 0xC3} + style_end_code()));
}

TEST_F(WriterTest, Version52StylesCarryNoCodesButLineEndsDo) {
  start(52);
  state(ST_FONT_ON, 'B' - 'A');
  letter('B').on = true;
  reader_.unread = wpbuild::text("next line");
  state(ST_HARD_RETURN);
  EXPECT_EQ(body(), (style_on_code('B') + style_end_code() + style_off_code('B') +
                     Bytes{0xC4, 12, 0xC4} + style_end_code() + kHard));
  EXPECT_FALSE(letter('B').on);
}

// A font still on at a line end ends there unless the next line reopens it
// at once, by the rule of the tokenizer: its font byte before any byte above
// 32 and before three spaces in a row.
TEST_F(WriterTest, FontsAtLineEndFollowTheTokenizersRule) {
  struct Case {
    const char* next_line;
    bool stays_on;
  };
  const Case cases[] = {
      {"\x02word", true},
      {"  \x02word", true},
      {"     \x02word", true},     // the indent of the next line does not count
      {"\x10   \x02word", false},  // three spaces after the indent: B ends with the line
      {"1. \x02word", false},
      {"word", false},
      {"", false},  // the end of the buffered input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next_line);
    file_.close();
    writer_.reset();
    start();
    letter('B').on = true;
    letter('B').swallow = false;
    reader_.unread = wpbuild::text(c.next_line);
    state(ST_HARD_RETURN);
    Bytes off = style_off_code('B') + Bytes{0xC4, 12, 0xC4} + style_end_code();
    EXPECT_EQ(body(), (c.stays_on ? kHard : off + kHard));
    EXPECT_EQ(letter('B').on, c.stays_on);
  }
}

TEST_F(WriterTest, SwallowedFontContinuesWithoutCodes) {
  start();
  letter('U').on = letter('U').swallow = true;
  state(ST_HARD_RETURN);
  EXPECT_EQ(body(), (kHard));
  EXPECT_TRUE(letter('U').on);
}

TEST_F(WriterTest, OpenStyleMarkersForCtrlHAndCtrlQ) {
  start();
  state(ST_CTRL_H);
  state(ST_CTRL_Q);
  auto marker = [](char l) {
    auto c = static_cast<uint8_t>(l);
    return Bytes(
               var(0xDB, 2, 9).byte(4, c).byte(5, 0x50).byte(6, 0x12).text(7, "QLX-").byte(11, c)) +
           style_end_code();
  };
  EXPECT_EQ(body(), (marker('J') + marker('N')));
}

// Without a tab set the stops are WordPerfect's own, one every half inch;
// the left margin of 0 moves to a third of an inch.
TEST_F(WriterTest, TabsAndIndentsMoveToTheNextStop) {
  start();
  text("Name");                 // 400 + 4 characters of 120
  state(ST_TAB, 0x1234, 0x56);  // the record's values play no part
  text("Age");
  state(ST_TAB_MARK);
  state(ST_INDENT);
  state(ST_HF_RIGHT, 0, 0);
  state(ST_HF_CENTRE, 0, 0);
  state(ST_HARD_RETURN);
  state(ST_TAB);  // a new line starts at the margin again
  EXPECT_EQ(body(), (default_page_format() + wpbuild::text("Name") + tab_key(880, 1200) +
                     wpbuild::text("Age") + tab_key(1560, 1800) + indent_key(1800, 2400) +
                     Bytes{0xC1, 0x60, 0, 0, 0, 0, 0, 0, 0xC1} +
                     Bytes{0xC1, 0xE0, 0, 0, 0, 0, 0, 0, 0xC1} + kHard + tab_key(400, 600)));
}

// A Quillex line that WordPerfect wraps reaches positions beyond the paper:
// the position fields stop at 7FFFh, where a reader would take them as
// negative; the stop in tenths of an inch is as computed.
TEST_F(WriterTest, TabPositionsStopAt7FFFh) {
  start();
  const std::string long_line(300, 'x');  // 400 + 300 characters of 120: 36400
  text(long_line);
  state(ST_TAB);
  // The next stop is 36600, 305 tenths of an inch (0131h).
  const Bytes tab = {0xC1, 0x02, 0xFF, 0x7F, 0xFF, 0x7F, 0x31, 0x01, 0xC1};
  EXPECT_EQ(body(), default_page_format() + wpbuild::text(long_line) + tab);
}

// A tab-stop marker may stand at the very position the text before it
// reaches, since the spaces before a marker are taken out when its line is
// read: it moves to that stop, where a Tab key moves on to the next.
TEST_F(WriterTest, TabsMoveToTheStopsOfTheTabSetInForce) {
  reader_.stops[0] = 960;
  reader_.stops[1] = 2000;
  start();
  state(ST_TAB_STOPS);  // written with the margin shift: 1360 and 2400
  text("ab");
  state(ST_TAB);
  text("c");
  state(ST_TAB);
  text("d");
  state(ST_TAB);  // past the last stop: one character on
  state(ST_HARD_RETURN);
  text("abcdefgh");  // 400 + 8 characters: at the first stop
  state(ST_TAB);
  state(ST_HARD_RETURN);
  text("abcdefgh");
  state(ST_TAB_MARK);
  const Bytes all = body();
  const Bytes tail = wpbuild::text("ab") + tab_key(640, 1360) + wpbuild::text("c") +
                     tab_key(1480, 2400) + wpbuild::text("d") + tab_key(2520, 2640) + kHard +
                     wpbuild::text("abcdefgh") + tab_key(1360, 2400) + kHard +
                     wpbuild::text("abcdefgh") + tab_key(1360, 1360);
  ASSERT_GE(all.size(), tail.size());
  EXPECT_EQ(Bytes(all.end() - static_cast<std::ptrdiff_t>(tail.size()), all.end()), tail);
}

TEST_F(WriterTest, PageBreaksAndPrinterCodes) {
  start();
  state(ST_HARD_PAGE);
  state(ST_DOT_PB);
  state(ST_DOT_PQ);
  EXPECT_EQ(body(), (Bytes{0x0C, 0x8A, 0x8B}));
}

TEST_F(WriterTest, ResetStartsTheNextFileAfresh) {
  start();
  text("first file, a line that is long enough to be soft");
  state(ST_NOTE_BEGIN);
  text("never ended");
  EXPECT_TRUE(writer_.capturing());
  file_.close();
  writer_.reset();
  EXPECT_FALSE(writer_.capturing());
  EXPECT_EQ(writer_.capture_size(), 0u);
  start();
  text("x");
  state(ST_SOFT_RETURN);  // after the reset: a short line, so hard
  EXPECT_EQ(body(), (default_page_format() + wpbuild::text("x") + kHard));
}

}  // namespace
}  // namespace wpwrite_test
