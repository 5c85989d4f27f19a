// Fixed-length codes C0h-CFh.
#include <string_view>

#include "reader_harness.h"
#include "support/fatal_report.h"

namespace wpread_test {
namespace {

using namespace wpbuild;
namespace ev = wpread::ev;

// Covers pairs whose replacement is a single byte: the reader reports them as an
// extended_character event with that byte in value[0]. Longer replacements take the path tested
// next.
TEST(FixedCodes, ExtendedCharacter) {
  struct Case {
    uint8_t set, number, expected;
  };
  // 0,7Fh and 12,5 have no character: the substitute byte A9h, counted.
  const Case cases[] = {{0, 0x41, 0x41}, {0, 0x7F, 0xA9}, {1, 41, 0x82}, {3, 47, 0xD8},
                        {12, 5, 0xA9},   {4, 28, '\''},   {6, 8, '/'}};
  for (const Case& c : cases) {
    ReaderHarness h;
    h.start(extended_character(c.set, c.number) + text("x"));
    const wpread::EventRecord& r = h.next();
    EXPECT_EQ(r.event, ev::extended_character);
    EXPECT_EQ(r.value[0], c.expected) << int{c.set} << "," << int{c.number};
    EXPECT_EQ(h.reader().read_offset(), h.reader().event_offset() + 4);
    // The harness is built anew for each case, so the counter can only come from this one code. A
    // real replacement such as 82h for 1,41 leaves it at 0.
    EXPECT_EQ(h.reader().substituted_characters(), c.expected == 0xA9 ? 1u : 0u);
  }
}

// A fallback of more than one byte, the full stops of an ellipsis or the
// letters of a ligature, is handed on as a text of them.
TEST(FixedCodes, ExtendedCharacterOfSeveralBytes) {
  struct Case {
    uint8_t set, number;
    std::string_view text;
  };
  const Case cases[] = {{4, 56, "..."}, {1, 167, "oe"}, {1, 166, "OE"}};
  for (const Case& c : cases) {
    ReaderHarness h;
    h.start(text("a") + extended_character(c.set, c.number) + text("x"));
    // Steps past the "a", which must come out as a text event of its own before the code is
    // reached.
    h.next();
    const wpread::EventRecord& r = h.next();
    ASSERT_EQ(r.event, ev::text) << int{c.set} << "," << int{c.number};
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(r.text),
                               static_cast<size_t>(r.text_length)),
              c.text);
    EXPECT_EQ(h.reader().read_offset(), h.reader().event_offset() + 4);
    // next() hands out a reference to the reader's record, so the checks on r have to stand before
    // this call, which may refill the same record.
    const wpread::EventRecord& after = h.next();
    EXPECT_EQ(after.event, ev::text);
    EXPECT_EQ(after.text[0], 'x');
    EXPECT_EQ(h.reader().substituted_characters(), 0u);
  }
}

// The upper three bits choose the kind of tab and 08h splits some of them: 40h centers on the
// margins while 48h is a center tab, and E0h centers on a position while E8h is a decimal tab.
TEST(FixedCodes, TabFlagByte) {
  struct Case {
    uint8_t flags;
    int16_t event;
  };
  const Case cases[] = {
      {0x00, ev::tab_left},    {0x08, ev::tab_left},          {0x18, ev::tab_left},
      {0x48, ev::tab_center},  {0x40, ev::center_on_margins}, {0x50, ev::center_on_margins},
      {0x60, ev::flush_right}, {0x68, ev::flush_right},       {0x70, ev::flush_right},
      {0x88, ev::tab_right},   {0xA0, ev::tab_right},         {0xC8, ev::tab_decimal},
      {0xE8, ev::tab_decimal}, {0xF0, ev::tab_decimal},       {0xE0, ev::center_on_position},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    ReaderHarness h;
    h.start(tab_code(c.flags, 1200) + hard_return());
    const wpread::EventRecord& r = h.next();
    EXPECT_EQ(r.event, c.event);
    // The column is the position divided by 120, so 1200 gives 10. Centering on a position is left
    // out because its column also depends on the characters that follow, which the next test
    // covers.
    if (c.event != ev::center_on_position) {
      EXPECT_EQ(r.value[0], 10);
    }
    EXPECT_EQ(r.kind[0], (c.flags & 0x10) ? 1 : 0);
    EXPECT_EQ(h.reader().read_offset(), h.reader().event_offset() + 9);
  }
}

TEST(FixedCodes, CentreOnPositionCountsTheCentredCharacters) {
  struct Case {
    const char* name;
    uint16_t position;
    Bytes after;
    int16_t half, column;
  };
  // The reader looks ahead, halves the character count rounding down, and takes that from the
  // column. Five letters at 3600 give 5 / 2 = 2 and 30 - 2 = 28. The tab stops the count at "abc",
  // so half is 1. At 240 the column is 2 and half is 4, and the result is held at 0 instead of
  // going to -2.
  const Case cases[] = {
      {"five letters", 3600, text("abcde") + hard_return(), 2, 28},
      {"with a hyphen", 3600, text("ab-cd") + hard_return(), 2, 28},
      {"codes step over", 3600,
       attribute_on(12) + text("ab") + font_change(0, 1) + extended_character(1, 41) +
           bytes({0xAC}) + text("c") + attribute_off(12) + hard_return(),
       2, 28},
      {"a tab ends the count", 3600, text("abc") + tab_code(0, 4800) + text("defgh"), 1, 29},
      {"more than the column", 240, text("abcdefgh"), 4, 0},
      {"nothing after it", 1200, {}, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHarness h;
    h.start(tab_code(0xE0, c.position) + c.after);
    const wpread::EventRecord& r = h.next();
    EXPECT_EQ(r.event, ev::center_on_position);
    EXPECT_EQ(r.value[1], c.half);
    EXPECT_EQ(r.value[0], c.column);
  }
}

TEST(FixedCodes, Indents) {
  struct Case {
    uint8_t flags;
    int16_t event;
    uint16_t kind0;
  };
  // Bit 01h selects the indent from both sides and bit 10h is passed on in kind[0], independently
  // of each other. The position 2400 is column 20.
  const Case cases[] = {{0x00, ev::indent, 0},
                        {0x01, ev::indent_left_right, 0},
                        {0x10, ev::indent, 1},
                        {0x11, ev::indent_left_right, 1}};
  for (const Case& c : cases) {
    ReaderHarness h;
    h.start(indent_code(c.flags, 2400) + text("b"));
    const wpread::EventRecord& r = h.next();
    EXPECT_EQ(r.event, c.event);
    EXPECT_EQ(r.kind[0], c.kind0);
    EXPECT_EQ(r.value[0], 20);
    EXPECT_EQ(h.next().event, ev::text);
  }
}

TEST(FixedCodes, AttributeNumbers) {
  // Runs past the last known attribute, 15, on purpose: 16 to 19 must yield no_event yet still be
  // consumed, so that the "x" arrives as text. The expected values rely on the attribute events
  // being numbered consecutively from their base.
  for (int a = 0; a < 20; ++a) {
    SCOPED_TRACE(a);
    ReaderHarness h;
    h.start(attribute_on(static_cast<uint8_t>(a)) + attribute_off(static_cast<uint8_t>(a)) +
            text("x"));
    EXPECT_EQ(h.next().event, a <= 15 ? ev::attribute_on + a : ev::no_event);
    EXPECT_EQ(h.next().event, a <= 15 ? ev::attribute_off + a : ev::no_event);
    EXPECT_EQ(h.next().event, ev::text);
  }
}

TEST(FixedCodes, OtherCodesAreConsumedWhole) {
  struct Case {
    Bytes code;
    int16_t event;
    uint16_t kind0;
  };
  // The block protect argument comes out inverted in kind[0]: 0 gives 1 and 1 gives 0.
  const Case cases[] = {
      {block_protect(0), ev::block_protect, 1},
      {block_protect(1), ev::block_protect, 0},
      {end_of_indent(), ev::end_of_indent, 0},
      {hyphenation_display(), ev::hyphenation_display_character, 0},
  };
  for (const Case& c : cases) {
    ReaderHarness h;
    h.start(c.code + text("next"));
    const wpread::EventRecord& r = h.next();
    EXPECT_EQ(r.event, c.event);
    EXPECT_EQ(r.kind[0], c.kind0);
    // A length of 4 means that "next" is whole, so the code took none of the bytes that follow it.
    EXPECT_EQ(h.next().text_length, 4);
  }
}

TEST(FixedCodes, UnknownCodeClosedByItsByte) {
  ReaderHarness h;
  h.start(bytes({0xC8, 1, 2, 3, 4, 5, 0xC8}) + text("x"));
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.event, ev::unknown_code);
  // The text lists the bytes in decimal, each followed by a space, including the opening and
  // closing C8h (200). It is zero-terminated, so it can be compared as a C string.
  EXPECT_STREQ(reinterpret_cast<const char*>(r.text), "200 1 2 3 4 5 200 ");
  EXPECT_EQ(h.output(), "\nUnknown WordPerfect fixed-length code encountered.\n");
  EXPECT_EQ(h.next().event, ev::text);
}

TEST(FixedCodes, UnknownCodeClosedAtTheLimit) {
  // One opening byte, 23 others and the closing byte make 25, the longest unknown code that is
  // still accepted.
  Bytes code = bytes({0xCF}) + repeat(0, 23) + bytes({0xCF});
  ReaderHarness h;
  h.start(code + text("x"));
  EXPECT_EQ(h.next().event, ev::unknown_code);
  EXPECT_EQ(h.reader().read_offset(), h.reader().event_offset() + 25);
}

TEST(FixedCodes, UnknownCodeWithoutEndIsFatal) {
  // The first code has its closing byte one place too late, after 24 bytes instead of 23; the
  // second reaches the end of the file without one.
  for (Bytes code : {bytes({0xC8}) + repeat('a', 24) + bytes({0xC8}), bytes({0xCC, 'a', 'b'})}) {
    ReaderHarness h;
    h.start(code);
    EXPECT_THROW(testsupport::reported(h.messages(), [&] { h.next(); }), shell::FatalError);
    // The warning is written before the search for the closing byte fails, so both messages
    // appear, in this order.
    EXPECT_EQ(h.output(), "\nUnknown WordPerfect fixed-length code encountered.\n" +
                              fatal_text("\nCan't continue past unknown code"));
  }
}

}  // namespace
}  // namespace wpread_test
