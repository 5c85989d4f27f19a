// Variable-length codes D0h-FFh: the group and subfunction rows, their data,
// and the inline bodies of headers, footers, notes and index entries.
#include "reader_harness.h"
#include "support/fatal_report.h"

namespace wpread_test {
namespace {

using namespace wpbuild;
namespace ev = wpread::ev;

constexpr int16_t kUnknown = -100;  // the row reports an unknown code

// A dropped row must still come back from next() as ev::no_event with empty output, while an
// unknown one gives ev::unknown_code and a printed message. The separate kUnknown value keeps the
// two apart in the table.
struct Row {
  uint8_t group, sub;
  int16_t event;  // ev::no_event for dropped rows, kUnknown for unknown ones
};

// One plain code of 200 bytes per row; fields that pick another event are set
// by the cases further down.
const Row kRows[] = {
    {0xD0, 0x00, ev::line_height},
    {0xD0, 0x01, ev::margins},
    {0xD0, 0x02, ev::line_spacing},
    {0xD0, 0x03, ev::hyphenation_zone},
    {0xD0, 0x04, ev::tab_set},
    {0xD0, 0x05, ev::top_bottom_margins},
    {0xD0, 0x06, ev::justification},
    {0xD0, 0x07, ev::suppress_page_format},
    {0xD0, 0x08, ev::page_number_position},
    {0xD0, 0x09, kUnknown},
    {0xD0, 0x0A, kUnknown},
    {0xD0, 0x0B, ev::paper_size},
    {0xD0, 0x0C, kUnknown},
    {0xD1, 0x00, ev::font_color},
    {0xD1, 0x01, ev::font_change},
    {0xD1, 0x02, ev::drawperfect_color},
    {0xD1, 0x03, kUnknown},
    {0xD2, 0x00, ev::math_columns},
    {0xD2, 0x01, ev::column_definition},
    {0xD2, 0x02, ev::paragraph_number_definition},
    {0xD2, 0x03, ev::footnote_options},
    {0xD2, 0x04, ev::endnote_options},
    {0xD2, 0x05, ev::no_event},
    {0xD2, 0x0A, ev::no_event},
    {0xD2, 0x0B, ev::table_definition},
    {0xD2, 0x0C, ev::no_event},
    {0xD2, 0x0D, ev::linked_file_begin},
    {0xD2, 0x0E, ev::linked_file_end},
    {0xD2, 0x0F, kUnknown},
    {0xD3, 0x00, ev::no_event},
    {0xD3, 0x01, ev::underline_mode},
    {0xD3, 0x02, ev::footnote_number},
    {0xD3, 0x03, ev::endnote_number},
    {0xD3, 0x04, ev::page_number_set},
    {0xD3, 0x05, ev::line_numbering},
    {0xD3, 0x06, ev::advance},
    {0xD3, 0x07, ev::page_side},
    {0xD3, 0x08, kUnknown},
    {0xD3, 0x09, kUnknown},
    {0xD3, 0x0A, ev::space_width},
    {0xD3, 0x0B, ev::justification_limits},
    {0xD3, 0x0C, ev::no_event},
    {0xD3, 0x0F, ev::no_event},
    {0xD3, 0x10, kUnknown},
    {0xD3, 0x11, ev::language},
    {0xD3, 0x12, kUnknown},
    {0xD4, 0x00, ev::no_event},
    {0xD4, 0x01, ev::no_event},
    {0xD4, 0x05, ev::no_event},
    {0xD4, 0x06, kUnknown},
    {0xD5, 0x00, ev::header_footer_off},
    {0xD5, 0x03, ev::header_footer_off},
    {0xD5, 0x04, kUnknown},
    {0xD6, 0x02, kUnknown},
    {0xD7, 0x02, ev::toc_definition},
    {0xD7, 0x04, ev::table_of_authority},
    {0xD7, 0x05, ev::endnote_placement},
    {0xD7, 0x06, ev::save_page_information},
    {0xD7, 0x07, ev::auto_reference_definition},
    {0xD7, 0x08, ev::auto_reference_tag},
    {0xD7, 0x09, ev::generate_text},
    {0xD7, 0x0A, ev::no_event},
    {0xD7, 0x0B, ev::no_event},
    {0xD7, 0x0C, kUnknown},
    {0xD8, 0x00, ev::date_format},
    {0xD8, 0x01, ev::paragraph_number_definition},
    {0xD8, 0x02, ev::overwrite_display},
    {0xD8, 0x03, kUnknown},
    {0xD9, 0x00, ev::printer_command},
    {0xD9, 0x01, ev::conditional_end_of_page},
    {0xD9, 0x02, ev::comment},
    {0xD9, 0x03, ev::kerning},
    {0xD9, 0x04, ev::outline_on},
    {0xD9, 0x05, ev::leading_adjustment},
    {0xD9, 0x06, ev::kerning},
    {0xD9, 0x07, ev::kerning},
    {0xD9, 0x08, kUnknown},
    {0xDA, 0x00, ev::figure},
    {0xDA, 0x01, ev::table_box},
    {0xDA, 0x02, ev::text_box},
    {0xDA, 0x03, ev::user_box},
    {0xDA, 0x04, ev::equation},
    {0xDA, 0x05, ev::horizontal_line},
    {0xDA, 0x06, ev::vertical_line},
    {0xDA, 0x07, ev::no_event},
    {0xDB, 0x00, ev::style_begin},
    {0xDB, 0x01, ev::style_end},
    {0xDB, 0x02, ev::global_style},
    {0xDB, 0x03, ev::no_event},
    {0xDC, 0x00, ev::table_cell},
    {0xDC, 0x01, ev::hard_return},
    {0xDC, 0x02, ev::table_end},
    {0xDC, 0x03, ev::no_event},
    {0xDD, 0x00, ev::hard_return},
    {0xDD, 0x07, ev::hard_return},
    {0xDE, 0x00, ev::no_event},
    {0xDF, 0x05, ev::no_event},
    {0xE0, 0x00, kUnknown},
    {0xFF, 0x01, kUnknown},
};

// Each row runs on a fresh harness, so format settings left behind by one code cannot change how
// the next row is read. The trace prints group and subfunction in hex to name the failing row.
TEST(VariableCodes, GroupAndSubfunctionRows) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(testing::Message() << std::hex << int{row.group} << " " << int{row.sub});
    ReaderHarness h;
    // With 200 bytes, even the farthest field used in these tests, byte 193 of the paper size,
    // lies inside the code. The text behind it shows whether reading resumes at the right place.
    h.start(VariableCode(row.group, row.sub, 200).build() + text("after"));
    const wpread::EventRecord& r = h.next();
    if (row.event == kUnknown) {
      EXPECT_EQ(r.event, ev::unknown_code);
      EXPECT_EQ(h.output(), "\nUnknown WordPerfect variable-length code encountered.\n");
    } else {
      EXPECT_EQ(r.event, row.event);
      EXPECT_EQ(h.output(), "");
    }
    // Known, dropped and unknown codes alike must be consumed whole: event_offset() is where the
    // code began, so the next read stands exactly 200 bytes later. A wrong step would cut or
    // garble the text checked below.
    EXPECT_EQ(h.reader().read_offset(), h.reader().event_offset() + 200);
    const wpread::EventRecord& next = h.next();
    EXPECT_EQ(next.event, ev::text);
    EXPECT_EQ(next.text_length, 5);
  }
}

// Gives the first event that significant() keeps, or a default Seen when there is none. Codes read
// as ev::no_event are left out, so a dropped code followed by text yields the text. The result is
// returned by value because the harness ends with this function.
Seen first_event(const Bytes& body, uint8_t minor = 1) {
  ReaderHarness h;
  std::vector<Seen> seen = h.significant(body, minor);
  return seen.empty() ? Seen{} : seen[0];
}

// One document holds the codes in sequence because later ones depend on earlier ones: the line
// spacing is computed from the line height of 14 set just before it. Each record is checked before
// next() is called again, since next() hands out a reference.
TEST(VariableCodes, PageFormatData) {
  ReaderHarness h;
  h.start(line_height(240) + VariableCode(0xD0, 0x02, 12).byte(6, 128).byte(7, 1).build() +
          margins(1200, 2400) + VariableCode(0xD0, 0x05, 16).word(8, 1200).word(10, 600).build() +
          line_height(0) + text("x"));
  const wpread::EventRecord& height = h.next();
  EXPECT_EQ(height.event, ev::line_height);
  EXPECT_EQ(height.value[0], 14);  // 240 * 3 / 50
  EXPECT_EQ(h.reader().format().line_height, 14);
  const wpread::EventRecord& spacing = h.next();  // 1.5 lines
  // Byte 7 counts whole lines and byte 6 adds a fraction of 256, all in tenths of a point. The
  // integer division gives 140 + 1792 / 26 = 140 + 68 = 208, slightly under the exact 1.5 * 14 *
  // 10 = 210, so the expected value must keep this form of the sum.
  EXPECT_EQ(spacing.value[0], 1 * 14 * 10 + (128 * 14) / 26);
  EXPECT_EQ(h.reader().format().line_spacing, 14);
  const wpread::EventRecord& m = h.next();
  // Side margins come out in columns of 120 units: 1200 / 120 = 10 and 2400 / 120 = 20. The top
  // and bottom margins below use points instead, 1200 * 3 / 50 = 72 and 600 * 3 / 50 = 36.
  EXPECT_EQ(m.value[0], 10);
  EXPECT_EQ(m.value[1], 20);
  EXPECT_EQ(h.reader().format().left_margin, 10);
  EXPECT_EQ(h.reader().format().right_margin, 20);
  const wpread::EventRecord& tb = h.next();
  EXPECT_EQ(tb.value[0], 72);
  EXPECT_EQ(tb.value[1], 36);
  EXPECT_EQ(h.next().value[0], 12);  // a height of 0 stands for 12 points
}

// The wrapped product gives 24464 / 50 = 489 after truncation, where wider arithmetic would give
// 1800. Computing the product in 32 bits without cutting it back changes this result.
TEST(VariableCodes, PointsKeepSixteenBits) {
  // 30000 * 3 = 90000 wraps to 24464 before the division by 50.
  EXPECT_EQ(first_event(VariableCode(0xD0, 0x05, 16).word(8, 30000).build()).value0, 489);
}

TEST(VariableCodes, SuppressAndPageNumberPosition) {
  struct Case {
    uint8_t flags;
    int16_t v0, v1;
  };
  // Bit 0 sets the first value and bit 3 the second. The last case sets bits 4 and 5 together and
  // expects the third value to be 1, so it is a yes or no and not the masked bits.
  for (Case c : {Case{0x01, 1, 0}, Case{0x08, 0, 1}, Case{0x30, 0, 0}}) {
    ReaderHarness h;
    h.start(VariableCode(0xD0, 0x07, 12).byte(5, c.flags).build());
    const wpread::EventRecord& r = h.next();
    EXPECT_EQ(r.value[0], c.v0);
    EXPECT_EQ(r.value[1], c.v1);
    EXPECT_EQ(r.value[2], c.flags == 0x30 ? 1 : 0);
  }
  Seen p = first_event(VariableCode(0xD0, 0x08, 14).byte(7, 6).word(8, 600).build());
  EXPECT_EQ(p.kind0, 6);
  // The position is converted to points like the top margin, 600 * 3 / 50 = 36, while the kind
  // from byte 7 is passed through unchanged.
  EXPECT_EQ(p.value0, 36);
}

TEST(VariableCodes, TabSet) {
  ReaderHarness h;
  // Positions are divided by 120, so 4800 becomes 40, and the type of each stop goes into kind[]
  // at the same index. The number of stops is reported in text_length, although the record carries
  // no text here.
  h.start(tab_set({1200, 2400, 4800}, {0, 3, 7}));
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.event, ev::tab_set);
  EXPECT_EQ(r.text_length, 3);
  EXPECT_EQ(r.value[0], 10);
  EXPECT_EQ(r.value[1], 20);
  EXPECT_EQ(r.value[2], 40);
  EXPECT_EQ(r.kind[0], 0);
  EXPECT_EQ(r.kind[1], 3);
  EXPECT_EQ(r.kind[2], 7);
}

// Runs the limit itself, with the last stop landing in kind[39]. The forty stops share one
// position, so the count of 40 also shows that equal positions are not merged.
TEST(VariableCodes, TabSetTakesAtMostFortyStops) {
  std::vector<uint16_t> positions(40, 1200);
  ReaderHarness h;
  h.start(tab_set(positions, std::vector<uint8_t>(40, 1)));
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.text_length, 40);
  EXPECT_EQ(r.kind[39], 1);
}

TEST(VariableCodes, ColumnDefinition) {
  VariableCode code(0xD2, 0x01, 200);
  // The count shares its byte with a flag: 0x43 must be reported as 3 columns, so 0x40 has to be
  // masked off first. Parallel mode is checked separately in the reader's format.
  code.byte(101, 0x40 | 3);
  // Each column is a pair of words, left edge then right edge, four bytes apart from the next
  // pair. The pairs are 1200 and 3600, 4800 and 7200, 8400 and 10800; divided by 120 they fill
  // kind[] as 10, 30, 40, 60, 70, 90. The entry after the last pair must be 0.
  for (uint32_t j = 0; j < 3; ++j) {
    code.word(102 + 4 * j, static_cast<uint16_t>(1200 + 3600 * j));
    code.word(104 + 4 * j, static_cast<uint16_t>(3600 + 3600 * j));
  }
  ReaderHarness h;
  h.start(code);
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.value[0], 3);
  EXPECT_EQ(r.kind[0], 10);
  EXPECT_EQ(r.kind[1], 30);
  EXPECT_EQ(r.kind[4], 70);
  EXPECT_EQ(r.kind[5], 90);
  EXPECT_EQ(r.kind[6], 0);
  EXPECT_TRUE(h.reader().format().parallel_columns);
}

TEST(VariableCodes, ParagraphNumberDefinition) {
  // Both codes carry the same definition at the same offset and must give identical records, so a
  // change to the layout has to hold for the two of them.
  for (uint8_t group : {0xD2, 0xD8}) {
    uint8_t sub = group == 0xD2 ? 0x02 : 0x01;
    VariableCode code(group, sub, 100);
    // Each level takes three bytes: a kind, a character and the punctuation after it. The second
    // level has kind 0, so its x and y must be discarded and reported as zeros; the third must
    // still be read from its own place.
    code.data(44, {1, 'A', '.', 0, 'x', 'y', 2, '1', ')'});
    ReaderHarness h;
    h.start(code);
    const wpread::EventRecord& r = h.next();
    EXPECT_EQ(r.event, ev::paragraph_number_definition);
    ASSERT_EQ(r.text_length, 8);
    // The text holds one character for each of eight levels and has NULs inside, so both strings
    // are built with an explicit length. An octal escape ends after three digits, which makes
    // \0001 a NUL followed by the digit 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.text), 8),
              std::string("A\0001\0\0\0\0\0", 8));
    EXPECT_EQ(r.kind[0], 1);
    EXPECT_EQ(r.value[0], '.');
    EXPECT_EQ(r.kind[1], 0);
    EXPECT_EQ(r.value[1], 0);
    EXPECT_EQ(r.kind[2], 2);
    EXPECT_EQ(r.value[2], ')');
  }
}

TEST(VariableCodes, TableDefinitionAndCells) {
  VariableCode code(0xD2, 0x0B, 120);
  // The column count also decides where the widths start, since five bytes per column stand before
  // them. For 3 columns that is 52 + 15 = 67. The widths are reported as stored, without
  // conversion.
  code.byte(6, 3);
  for (uint32_t i = 0; i < 3; ++i)
    code.word(52 + 5 * 3 + 2 * i, static_cast<uint16_t>(1000 * (i + 1)));
  ReaderHarness h;
  h.start(code.build() + VariableCode(0xDC, 0x00, 10).byte(5, 4).build() +
          VariableCode(0xDC, 0x01, 10).build() + VariableCode(0xDC, 0x02, 10).build());
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.kind[0], 3);
  EXPECT_EQ(r.value[0], 1000);
  EXPECT_EQ(r.value[2], 3000);
  EXPECT_EQ(h.next().value[0], 4);
  EXPECT_EQ(h.next().event, ev::hard_return);
  // Table mode must outlast the cell and the row's hard return, and go off when the table end code
  // is read.
  EXPECT_TRUE(h.reader().format().table_mode);
  EXPECT_EQ(h.next().event, ev::table_end);
  EXPECT_FALSE(h.reader().format().table_mode);
}

TEST(VariableCodes, SetGroupData) {
  struct Case {
    const char* name;
    Bytes code;
    int16_t event, value0;
  };
  // Field setters run in order, and a later one can overwrite an earlier one: in the bit 7 case
  // byte 7 is the second byte of the word written at 6, so it has to be set after word(). When
  // both characters of the D3h 00h code are given, the separator is the one reported. The advance
  // of 600 stays in file units, unlike the margins.
  const Case cases[] = {
      {"align only", VariableCode(0xD3, 0x00, 16).word(8, '.').build(), ev::decimal_align_character,
       '.'},
      {"separator wins", VariableCode(0xD3, 0x00, 16).word(8, '.').word(10, ',').build(),
       ev::decimal_separator_character, ','},
      {"underline mode", VariableCode(0xD3, 0x01, 10).byte(5, 3).build(), ev::underline_mode, 1},
      {"footnote number", VariableCode(0xD3, 0x02, 12).word(6, 7).build(), ev::footnote_number, 7},
      {"page number", VariableCode(0xD3, 0x04, 12).word(6, 9).build(), ev::page_number_set, 9},
      {"page number, bit 7", VariableCode(0xD3, 0x04, 12).word(6, 9).byte(7, 0x80).build(),
       ev::no_event, 0},
      {"advance", VariableCode(0xD3, 0x06, 14).byte(4, 3).word(7, 600).build(), ev::advance, 600},
      {"page side", VariableCode(0xD3, 0x07, 12).byte(6, 2).build(), ev::page_side, 2},
      {"page marker", VariableCode(0xD4, 0x00, 24).byte(16, 1).build(), ev::end_of_page_marker, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen s = first_event(c.code + text("x"));
    // A case expecting ev::no_event is checked through the text that follows: significant() leaves
    // the dropped code out, so x becomes the first event.
    EXPECT_EQ(s.event, c.event == ev::no_event ? int16_t{ev::text} : c.event);
    if (c.event != ev::no_event) {
      EXPECT_EQ(s.value0, c.value0);
    }
  }
  // The flag byte 3 is split into its two bits, and the second keeps its place value, so the kinds
  // are 1 and 2 rather than 1 and 1.
  Seen advance = first_event(VariableCode(0xD3, 0x06, 14).byte(4, 3).build());
  EXPECT_EQ(advance.kind0, 1);
  EXPECT_EQ(advance.kind1, 2);
}

TEST(VariableCodes, NoteOptionsAndPaperSize) {
  VariableCode options(0xD2, 0x03, 200);
  options.byte(83, 5).byte(88, 0x20).word(145, 1200);
  Seen o = first_event(options);
  EXPECT_EQ(o.value0, 5);
  EXPECT_EQ(o.value1, 1);

  VariableCode paper(0xD0, 0x0B, 200);
  // The sheet size is passed on in file units of 1200 to the inch, so 10200 by 13200 is 8.5 by 11
  // inches. The two words at 146 and 148 follow as the third and fourth values.
  paper.word(99, 10200).word(101, 13200).word(146, 1).word(148, 2).byte(193, 9);
  ReaderHarness h;
  h.start(paper);
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.value[0], 10200);
  EXPECT_EQ(r.value[1], 13200);
  EXPECT_EQ(r.value[2], 1);
  EXPECT_EQ(r.value[3], 2);
  EXPECT_EQ(r.kind[0], 9);
}

// The body is not handed over as a block: its text and codes come out as ordinary events between
// the begin and end events. Reading then goes on behind the footer code, which the last text
// shows.
TEST(VariableCodes, FooterBodyIsReadInline) {
  ReaderHarness h;
  h.start(header_footer(2, 1, text("Page") + page_number()) + text("after"));
  std::vector<Seen> seen = h.events();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].event, ev::header_footer_begin);
  EXPECT_EQ(seen[0].value0, 2);
  EXPECT_EQ(seen[0].kind0, 1);
  EXPECT_EQ(seen[1].text, "Page");
  EXPECT_EQ(seen[2].event, ev::page_number);
  EXPECT_EQ(seen[3].event, ev::header_footer_end);
  EXPECT_EQ(seen[4].text, "after");
}

// The same code is placed inside the header and again after it. Its return in the second place
// shows that the suppression ends with the header's body and does not linger.
TEST(VariableCodes, JustificationIsDroppedInsideAHeader) {
  Bytes justify = VariableCode(0xD0, 0x06, 10).byte(5, 1).build();
  ReaderHarness h;
  std::vector<Seen> seen = h.significant(header_footer(0, 3, justify + text("H")) + justify);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].event, ev::header_footer_begin);
  EXPECT_EQ(seen[1].event, ev::text);
  EXPECT_EQ(seen[2].event, ev::header_footer_end);
  EXPECT_EQ(seen[3].event, ev::justification);
  EXPECT_EQ(seen[3].value0, 1);
}

// An occurrence of 0, the second argument, turns the header off. No end event follows, and the
// body must be stepped over so that its text does not leak into the document.
TEST(VariableCodes, HeaderOffSkipsItsBody) {
  std::vector<Seen> seen =
      ReaderHarness().significant(header_footer(1, 0, text("gone")) + text("x"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].event, ev::header_footer_off);
  EXPECT_EQ(seen[0].value0, 1);
  EXPECT_EQ(seen[1].text, "x");
}

TEST(VariableCodes, Notes) {
  ReaderHarness h;
  // Built by hand to move the start of the text: with byte 7 at 2 it stands at offset 23, followed
  // by one character and the four closing bytes, 28 in total. A reader assuming a fixed start
  // would return stray bytes along with the Z.
  Bytes second =
      VariableCode(0xD6, 0x00, 19 + 4 + 1 + 4).word(5, 2).byte(7, 2).data(23, text("Z")).build();
  std::vector<Seen> seen =
      h.significant(footnote(1, text("One")) + second + endnote(3, text("End")) + text("x"));
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen[0].event, ev::footnote_begin);
  EXPECT_EQ(seen[0].value0, 1);
  EXPECT_EQ(seen[0].kind0, 1);
  EXPECT_EQ(seen[1].text, "One");
  EXPECT_EQ(seen[2].event, ev::note_end);
  EXPECT_EQ(seen[3].event, ev::footnote_begin);  // byte 7 = 2: three words before the text
  EXPECT_EQ(seen[3].kind0, 0);
  EXPECT_EQ(seen[4].text, "Z");
  EXPECT_EQ(seen[5].event, ev::note_end);
  EXPECT_EQ(seen[6].event, ev::endnote_begin);
  EXPECT_EQ(seen[6].value0, 3);
  EXPECT_EQ(seen[6].kind0, 1);
  EXPECT_EQ(seen[7].text, "End");
  EXPECT_EQ(seen[8].event, ev::note_end);
  EXPECT_EQ(seen[9].text, "x");
}

// The number is not taken from the word at byte 5 here. With 0x80 set, the three low bits of byte
// 4 are spelled as decimal digits by their place values, so 7 gives 421.
TEST(VariableCodes, NoteNumberFromFlagBits) {
  Seen s = first_event(VariableCode(0xD6, 0x01, 20).byte(4, 0x80 | 0x07).build());
  EXPECT_EQ(s.value0, 4 * 100 + 2 * 10 + 1);
}

// The first index entry has kind 1 and the second 0, although both are built alike, so the reader
// remembers across codes that one has been seen. In the marks the high half of the byte picks
// contents (0) or list (1) and the low half is the number: 0x12 is list 2.
TEST(VariableCodes, IndexEntryAndMarks) {
  std::vector<Seen> seen = ReaderHarness().significant(
      index_entry(text("Entry")) + mark_begin(3) + text("m") + mark_end(3) + mark_begin(0x12) +
      mark_end(0x10) + index_entry(text("Two")) + text("x"));
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen[0].event, ev::index_entry);
  EXPECT_EQ(seen[0].kind0, 1);
  EXPECT_EQ(seen[1].text, "Entry");
  EXPECT_EQ(seen[2].event, ev::index_entry_end);
  EXPECT_EQ(seen[3].event, ev::toc_mark_begin);
  EXPECT_EQ(seen[3].value0, 3);
  EXPECT_EQ(seen[3].kind0, 1);
  EXPECT_EQ(seen[4].text, "m");
  EXPECT_EQ(seen[5].event, ev::toc_mark_end);
  EXPECT_EQ(seen[6].event, ev::list_mark_begin);
  EXPECT_EQ(seen[6].value0, 2);
  EXPECT_EQ(seen[6].kind0, 0);
  EXPECT_EQ(seen[7].event, ev::list_mark_end);
  EXPECT_EQ(seen[7].value0, 0);
  EXPECT_EQ(seen[8].event, ev::index_entry);
  EXPECT_EQ(seen[8].kind0, 0);
  EXPECT_EQ(seen[10].event, ev::index_entry_end);
  EXPECT_EQ(seen[11].text, "x");
}

TEST(VariableCodes, ContentsAndListDefinitions) {
  struct Case {
    uint8_t level;
    int16_t event, value0;
  };
  // The level byte is split as in the marks: 5 is contents level 5 and 0x13 is list 3. With 2 in
  // the high half, 0x25 gives no event, so the following text comes first.
  for (Case c : {Case{5, ev::toc_definition, 5}, Case{0x13, ev::list_definition, 3},
                 Case{0x25, ev::text, 0}}) {
    Seen s = first_event(VariableCode(0xD7, 0x02, 20).byte(4, c.level).build() + text("x"));
    EXPECT_EQ(s.event, c.event) << int{c.level};
    if (c.event != ev::text) {
      EXPECT_EQ(s.value0, c.value0);
    }
  }
}

TEST(VariableCodes, InlineBodyTooLongForTheWindow) {
  struct Case {
    const char* name;
    Bytes code;
  };
  // The + 4 stands for the group, subfunction and length word, which the stored length does not
  // count, so 8189 is the shortest length refused. The header needs byte 11 set, since an
  // occurrence of 0 would skip the body instead of reading it inline.
  const Case cases[] = {
      {"footnote", VariableCode(0xD6, 0x00, 8189 + 4).build()},
      {"endnote", VariableCode(0xD6, 0x01, 9000).build()},
      {"header", VariableCode(0xD5, 0x00, 8189 + 4).byte(11, 1).build()},
      {"index entry", VariableCode(0xD7, 0x03, 8189 + 4).build()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHarness h;
    h.start(c.code);
    // Both halves are checked: the error must leave next(), and its message must have reached the
    // output. Each case has its own harness, as reading does not go on after a fatal error.
    EXPECT_THROW(testsupport::reported(h.messages(), [&] { h.next(); }), shell::FatalError);
    EXPECT_EQ(h.output(), fatal_text("Header/Footer/Footnote too long to process"));
  }
  // The longest body that fits.
  ReaderHarness h;
  h.start(VariableCode(0xD6, 0x00, 8188 + 4).build() + text("x"));
  EXPECT_EQ(h.next().event, ev::footnote_begin);
}

TEST(VariableCodes, HeaderBodyTruncatedByTheEndOfFile) {
  Bytes code = header_footer(0, 1, text("Head") + repeat('h', 100));
  // The cut falls inside the run of h, so the code's closing bytes never arrive. The reader must
  // deliver what there is, send no header end event, and still reach the end of the document.
  code.resize(60);
  ReaderHarness h;
  h.start(code);
  std::vector<Seen> seen = h.events(50);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].event, ev::header_footer_begin);
  EXPECT_EQ(seen[1].event, ev::text);
  EXPECT_EQ(h.next().event, ev::end_of_document);
}

TEST(VariableCodes, InlineBodiesFarIntoTheFile) {
  // Heads standing far into the document area, with the body whole or cut
  // off by the end of the file (the end marker then falls after the data).
  // Around the end of the first buffer's worth of bytes.
  const size_t end = wpread::kBufferSize;
  for (size_t lead : {end - 9536, end - 5536, end - 536, end + 4464}) {
    for (bool cut : {false, true}) {
      SCOPED_TRACE(testing::Message() << lead << (cut ? " cut" : ""));
      // The 7904 bytes stay under the inline limit of 8188, so the position in the file is what
      // varies here and not the size of the body.
      Bytes body = text("Head") + repeat('h', 7900);
      Bytes doc = repeat('a', lead) + header_footer(0, 1, body);
      if (cut) {
        // The 3000 bytes removed are the code's four closing bytes and 2996 bytes of body, which
        // leaves 7904 - 2996 = 4908 bytes of text to be counted.
        doc.resize(doc.size() - 3000);
      } else {
        doc += text("after");
      }
      ReaderHarness h;
      h.start(doc);
      std::vector<Seen> seen = h.significant(doc);
      std::vector<int16_t> events;
      size_t body_bytes = 0;
      bool in_body = false;
      for (const Seen& s : seen) {
        // Long text may arrive in several events, so equal neighbours are folded into one before
        // the order is compared. The body's bytes are summed separately, which catches text lost
        // or repeated between the pieces.
        if (events.empty() || events.back() != s.event) events.push_back(s.event);
        if (s.event == ev::header_footer_begin) in_body = true;
        if (s.event == ev::header_footer_end) in_body = false;
        if (in_body && s.event == ev::text) body_bytes += s.text.size();
      }
      if (cut) {
        EXPECT_EQ(events, (std::vector<int16_t>{ev::text, ev::header_footer_begin, ev::text}));
        EXPECT_EQ(body_bytes, body.size() - 2996);
      } else {
        EXPECT_EQ(events, (std::vector<int16_t>{ev::text, ev::header_footer_begin, ev::text,
                                                ev::header_footer_end, ev::text}));
        EXPECT_EQ(body_bytes, body.size());
        EXPECT_EQ(seen.back().text, "after");
      }
    }
  }
}

TEST(VariableCodes, Comments) {
  struct Case {
    std::string text;
    bool kept;
  };
  // Dropped comments are notices recognised by their wording. A single < is not enough, the r may
  // be in either case, and the last two rows show that the long notice must match including its
  // line break and final full stop.
  const Case cases[] = {
      {"A remark", true},
      {"r:<<B = Bold", false},
      {"R:<<x", false},
      {"<<anything", false},
      {"< not a notice", true},
      {"the following qlx style fonts need to be defined: B", false},
      {"Check the end of the WordPerfect document for information about undefined\nfonts.", false},
      {"Check the end of the WordPerfect document for information about undefined fonts", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Seen s = first_event(comment(c.text) + text("x"));
    if (c.kept) {
      EXPECT_EQ(s.event, ev::comment);
      // The record's text includes the terminating NUL, so the expected string is one character
      // longer than the comment.
      EXPECT_EQ(s.text, c.text + std::string(1, '\0'));
    } else {
      EXPECT_EQ(s.event, ev::text);
    }
  }
}

TEST(VariableCodes, CodeTextIsKeptInsideTheWindow) {
  // A comment and a generated text whose length words claim more than the file holds.
  for (uint8_t sub : {0x02, 0x09}) {
    uint8_t group = sub == 0x02 ? 0xD9 : 0xD7;
    ReaderHarness h;
    h.start(VariableCode(group, sub, 40).text(7, "short").declared_length(50000).build());
    const wpread::EventRecord& r = h.next();
    EXPECT_LE(r.text_length, 40 - 7);
    EXPECT_GE(r.text_length, 0);
    ReaderHarness tiny;
    // Eight bytes leave no room for text between offset 7 and the closing bytes. The length must
    // then be 0, where a plain subtraction would go below zero.
    tiny.start(VariableCode(group, sub, 8).build());
    EXPECT_EQ(tiny.next().text_length, 0);
  }
}

TEST(VariableCodes, GenerateTextAndTableOfAuthority) {
  // The length follows from the size of the code and not from the first NUL, so the padding after
  // Gen is part of the text. The table of authority entry below ends at its NUL instead and gives
  // just Smith.
  Seen g = first_event(VariableCode(0xD7, 0x09, 7 + 6 + 4).text(7, "Gen").build());
  EXPECT_EQ(g.event, ev::generate_text);
  EXPECT_EQ(g.text, std::string("Gen\0\0", 5));
  Seen t = first_event(VariableCode(0xD7, 0x04, 30).text(9, "Smith").build());
  EXPECT_EQ(t.event, ev::table_of_authority);
  EXPECT_EQ(t.text, "Smith");
}

TEST(VariableCodes, PrinterCommand) {
  ReaderHarness h;
  h.start(VariableCode(0xD9, 0x00, 12).data(5, {27, 0xFF, 'E'}).build() +
          VariableCode(0xD9, 0x00, 12).byte(4, 1).build() + text("x"));
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.event, ev::printer_command);
  // Here n is the stored length, the code's 12 bytes less the first four, so 8 - 5 = 3. The
  // command bytes are widened as signed values, which turns 0xFF into -1.
  EXPECT_EQ(r.text_length, 3);  // n - 5
  EXPECT_EQ(r.value[0], 27);
  EXPECT_EQ(r.value[1], -1);
  EXPECT_EQ(r.value[2], 'E');
  EXPECT_EQ(h.next().event, ev::no_event);  // byte 4 not 0
  Seen c = first_event(VariableCode(0xD9, 0x01, 10).byte(4, 6).build());
  EXPECT_EQ(c.value0, 6);
}

TEST(VariableCodes, Styles) {
  std::vector<Seen> seen = ReaderHarness().significant(
      style_on("Heading") + text("h") + style_off("Heading") +
      style_on("A-very-long-style-name-here") + global_style("Body") + text("x"));
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].event, ev::style_begin);
  EXPECT_EQ(seen[0].text, "Heading");
  EXPECT_EQ(seen[2].event, ev::style_end);
  EXPECT_EQ(seen[2].text, "Heading");
  EXPECT_EQ(seen[3].text, "A-very-long-style-nam");  // at most 21 characters
  EXPECT_EQ(seen[4].event, ev::global_style);
}

TEST(VariableCodes, QuillexFontStyles) {
  struct Case {
    const char* name;
    Bytes body;
    int16_t event, value0;
    uint64_t consumed;  // bytes of the first event
  };
  Bytes on = style_on("QLX-B");
  Bytes off = style_off("QLX-B");
  // An attribute or font code right behind the style is read along with it. Attribute 12 replaces
  // the letter as the value; 20 is consumed too, but the value falls back to B. An off style
  // followed by an attribute on does not match, so that code stays unread. A font or colour code
  // gives the event its own type.
  const Case cases[] = {
      {"on with attribute", on + attribute_on(12), ev::style_font_on, 12, on.size() + 3},
      {"on alone", on + text("x"), ev::style_font_on, 'B', on.size()},
      {"on with a big attribute", on + attribute_on(20), ev::style_font_on, 'B', on.size() + 3},
      {"off with attribute", off + attribute_off(8), ev::style_font_off, 8, off.size() + 3},
      {"off with an attribute on", off + attribute_on(8), ev::style_font_off, 'B', off.size()},
      {"on with a font code", on + font_change(0, 1), ev::font_change, 0, on.size() + 39},
      {"on with a colour code", on + VariableCode(0xD1, 0x00, 20).build(), ev::font_color, 0,
       on.size() + 20},
      {"global", global_style("QLX-C"), ev::style_global_font, 'C', 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHarness h;
    h.start(c.body + text("x"));
    const wpread::EventRecord& r = h.next();
    EXPECT_EQ(r.event, c.event);
    EXPECT_EQ(r.value[0], c.value0);
    // Measured from the start of the style code, so a following code that was read along shows up
    // as extra bytes: 3 for an attribute, 39 for the font change and 20 for the colour.
    EXPECT_EQ(h.reader().read_offset() - h.reader().event_offset(), c.consumed);
  }
}

}  // namespace
}  // namespace wpread_test
