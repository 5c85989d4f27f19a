// Rulers, font characters, headers and notes, tabs and layout lines, the
// untranslatable-feature notes, and the writer's fixed buffers under floods
// of events.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "writer_harness.h"

namespace {

using namespace qlxtest;

// The ruler template: Ctrl-K and 206 filler columns.
std::string ruler_template() {
  // The byte 0Bh sits at index 0, so an index into this string is also a ruler column: the first
  // "+" is at 5 and the "1" at 10. No offset has to be shifted.
  std::string r = "\x0b----+----1----+----2---------3----+----4----+----5----+----6---------7----+";
  // Pads the literal with dashes to 207 bytes, one control byte and 206 columns, so a letter can
  // be set at an offset up to 206.
  r.resize(207, '-');
  return r;
}

// A ruler as written: the letters at their offsets, the right-margin letter
// last, and the pitch mark in the first four columns without a letter.
std::string ruler(std::vector<std::pair<int, char>> letters, int mark_at = 2) {
  // Works on a full-length copy and cuts it down afterwards, so the digits and "+" marks between
  // the letters stay in place.
  std::string r = ruler_template();
  int end = 0;
  // Pairs must come in rising offset order, because the last one decides where the ruler ends.
  for (auto [offset, letter] : letters) {
    r[offset] = letter;
    end = offset;
  }
  // Drops the template after the last letter: with J at 65 the ruler is 66 bytes long, control
  // byte included.
  r.resize(end + 1);
  // The mark is laid over four columns after the letters are set, so a letter in that range would
  // be lost. The default 2 covers columns 2 to 5, which is free when letters stand at 1 and 6; a
  // ruler with nothing at column 1 needs mark_at 1.
  r.replace(mark_at, 4, "@10i");
  return r + "\r\n";
}

// Replaces a whole row of the font table. The row is zeroed first, so nothing of a longer old text
// remains behind the new one. The text must be shorter than the row, since memcpy copies no
// terminating NUL and checks no bound.
void set_row(fonts::FontTable& table, int row, const char* text) {
  table.rows[row].fill(0);
  std::memcpy(table.rows[row].data(), text, std::strlen(text));
}

// Ties the helper above to the harness constant, so tests that use either one expect the same
// bytes.
TEST(WriterRulers, DefaultRulerMatchesTheTemplate) {
  EXPECT_EQ(ruler({{1, 'L'}, {65, 'J'}}), kDefaultRuler);
}

// Ruler offsets count from the left margin in column 10, which is offset 1: the stop at 20 goes to
// 20 - 10 + 1 = 11 and the one at 30 to 21. Kind 3 gives the decimal letter D, kind 0 a plain T.
TEST(WriterRulers, TabSetPlacesDecimalAndOrdinaryStops) {
  Harness h;
  // Stops 1 column right of the margin are ignored, one at the right margin
  // ends the set.
  h.prologue().with_text(ev::tab_set, std::string(5, ' '), {11, 20, 30, 75, 40}, {0, 3, 0, 0, 7});
  // The ruler comes out only with text, so this letter is needed to see it. The stop at 40 is
  // listed after the one at 75, which ends the set, and so leaves no letter.
  h.text("a");
  EXPECT_EQ(h.finish(), ruler({{1, 'L'}, {11, 'D'}, {21, 'T'}, {65, 'J'}}) + dot("XI:10") +
                            dot("XJ:10") + kMargins + "a\r\n");
}

// A first stop left of the margin moves the start of the ruler to column 5. P stands at offset 1,
// the margin L at 10 - 5 + 1 = 6, and J at 85 - 5 - 10 = 70 on a page 85 columns wide.
TEST(WriterRulers, ParagraphColumnLeftOfTheMarginHangsTheFirstLine) {
  Harness h;
  // The text holds one blank for each stop in the list; the blanks themselves do not reach the
  // output.
  h.prologue().with_text(ev::tab_set, std::string(2, ' '), {5, 30}, {0, 0});
  // Both lines are padded by the five columns between P and L, so the padding is not tied to the
  // first line alone.
  h.text("a").event(ev::line_end).text("b");
  EXPECT_EQ(h.finish(), ruler({{1, 'P'}, {6, 'L'}, {70, 'J'}}) + dot("XI:5") + dot("XJ:10") +
                            kMargins + "     a\r\n     b\r\n");
}

// A ruler applies to whole lines, so "ab" stays together under the old one. The new right margin
// letter is at 85 - 20 - 15 = 50.
TEST(WriterRulers, MarginChangeInALineWaitsForTheNextLineWithText) {
  Harness h;
  h.prologue().text("a").event(ev::margins, {20, 15}).text("b").event(ev::line_end).text("c");
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "ab\r\n" + ruler({{1, 'L'}, {50, 'J'}}) +
                            dot("XI:20") + dot("XJ:15") + "c\r\n");
}

// Margins equal to those in force and a justification event that leaves the ruler letters alone
// must not bring a second ruler, even though both are events that can change it.
TEST(WriterRulers, UnchangedRulerIsNotWrittenAgain) {
  Harness h;
  h.prologue().text("a").event(ev::line_end).event(ev::margins, {10, 10}).text("b");
  h.event(ev::justification, {4}).event(ev::line_end).text("c");
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "a\r\nb\r\nc\r\n");
}

// A line start remembers that the ruler equals the last one written; every
// event that changes the ruler must bring it out again at the next line start.
TEST(WriterRulers, ChangedRulerIsWrittenAfterAnUnchangedLineStart) {
  // Each entry must end with the line closed, because the text that follows has to begin a new
  // line. The lambdas capture nothing, which lets them convert to plain function pointers.
  const std::vector<std::pair<const char*, void (*)(Harness&)>> changes = {
      {"margins",
       [](Harness& h) {
         h.event(ev::line_end).event(ev::margins, {20, 10});
       }},
      {"justification", [](Harness& h) { h.event(ev::line_end).event(ev::justify_off); }},
      {"indent", [](Harness& h) { h.event(ev::line_end).event(ev::indent, {15}); }},
      {"indent both sides",
       [](Harness& h) { h.event(ev::line_end).event(ev::indent_left_right, {15}); }},
      {"single indent",
       [](Harness& h) { h.event(ev::line_end).event(ev::single_indent_line, {15}); }},
      {"right tab after indent",
       [](Harness& h) { h.event(ev::indent, {15}).event(ev::tab_right).event(ev::line_end); }},
  };
  // Every change gets a fresh harness, so a ruler remembered from one case cannot hide a missing
  // one in the next.
  for (const auto& [name, change] : changes) {
    Harness h;
    // The second line start finds the ruler unchanged.
    h.prologue().text("a").event(ev::line_end).text("b");
    change(h);
    h.text("c");
    const std::string out = h.finish();
    // Starts the count at the body letter "b", which leaves out the ruler written before the first
    // line. The assertion below has to stop the test if it is missing, as substr() throws for a
    // position past the end.
    const size_t b = out.find("b");
    ASSERT_NE(b, std::string::npos) << name;
    int rulers = 0;
    // Rulers and dot lines both begin with 0Bh; a dot as the second byte marks the latter. Exactly
    // one ruler is wanted: none would mean the change was missed, two that it was written twice.
    for (const std::string& line : lines_of(out.substr(b)))
      if (line.size() > 1 && line[0] == '\x0b' && line[1] != '.') ++rulers;
    EXPECT_EQ(rulers, 1) << name << ": " << out;
  }
}

// Column 15 becomes ruler offset 15 - 10 + 1 = 6, which leaves five spaces of padding before "a".
// When the default ruler returns, .XI: and .XJ: are not repeated, because the margins themselves
// have not changed.
TEST(WriterRulers, IndentMovesTheLeftMarginAndPadsTheText) {
  Harness h;
  h.prologue().event(ev::indent, {15}).text("a").event(ev::end_of_indent).event(ev::hard_return);
  h.text("b");
  // The ruler is built at the indent and its text padded to it; after the
  // end of the indent the default ruler comes back.
  // The pitch mark takes the first four columns without a letter.
  EXPECT_EQ(h.finish(), ruler({{6, 'L'}, {65, 'J'}}, 1) + dot("XI:10") + dot("XJ:10") + kMargins +
                            "     a\x14\r\n" + kDefaultRuler + "b\r\n");
}

// Column 5 would give offset 5 - 10 + 1 = -4, in front of the control byte. It is raised to 1, and
// the text then needs no padding. The left margin letter is E here instead of L.
TEST(WriterRulers, SingleIndentLeftOfTheMarginIsClampedToTheFirstColumn) {
  Harness h;
  h.prologue().event(ev::single_indent_line, {5}).text("a");
  EXPECT_EQ(h.finish(),
            ruler({{1, 'E'}, {65, 'J'}}) + dot("XI:10") + dot("XJ:10") + kMargins + "a\r\n");
}

// The pairs 10-40 and 50-70 give widths 30 and 20. Counted from the page edge, the right margins
// are 85 - 30 = 55 and 85 - 20 = 65. The third page returns to the first column, so the column
// number wraps.
TEST(WriterRulers, ColumnsMoveToTheNextColumnAtEveryPageBreak) {
  Harness h;
  // Two columns, 30 and 20 columns wide, each laid out from the page edge.
  h.prologue().event(ev::column_definition, {2}, {10, 40, 50, 70}).event(ev::columns_on);
  h.text("a").event(ev::soft_page).text("b").event(ev::soft_page).text("c");
  const std::string first = ruler({{1, 'L'}, {30, 'J'}});
  const std::string second = ruler({{1, 'L'}, {20, 'J'}});
  EXPECT_EQ(h.finish(), note("Untranslatable feature: Newspaper columns") +
                            note("Columns begin here") + first + dot("XJ:55") + kMargins +
                            "a\r\n\x0c\r\n" + second + dot("XJ:65") + "b\r\n\x0c\r\n" + first +
                            dot("XJ:55") + "c\r\n");
}

// Feeds margins, stops and indents far outside the page, in both directions, and checks only that
// no ruler grows too long. The exact letters are left open.
TEST(WriterRulers, OffsetsOutsideTheBufferAreClamped) {
  Harness h;
  // A width of 10200 makes 85 columns in the layout test below, 120 units to a column; at that
  // rate 30000 is 250 columns.
  h.prologue().event(ev::paper_size, {0, 30000}, {1});
  h.event(ev::margins, {-300, -20000});
  h.with_text(ev::tab_set, std::string(300, ' '), {-250, 2, 100, 240, 260, 30000}, {3, 3, 3});
  // Each of the three indents is followed by text, since a ruler is built only when a line with
  // text starts.
  h.event(ev::single_indent_line, {-30000}).text("a").event(ev::line_end);
  h.event(ev::indent, {32000}).text("b").event(ev::indent_left_right, {32000}).text("c");
  for (const std::string& line : lines_of(h.finish())) {
    // For a line that is the single byte 0Bh, line[1] is the string's terminating NUL, so the test
    // stays within bounds.
    if (!line.empty() && line[0] == '\x0b' && line[1] != '.') {
      EXPECT_LE(line.size(), 255u) << line;
    }
  }
}

// A line end closes an attribute without a byte of its own: the first line has one 02h in front
// and none behind. The attribute is still on, so the next line starts with a new 02h until the off
// event comes.
TEST(WriterFonts, AttributesCloseAndReopenAcrossLineEnds) {
  Harness h;
  h.prologue().event(ev::attribute_on + 12).text("a").event(ev::line_end).text("b");
  h.event(ev::attribute_off + 12).text("c").event(ev::line_end).text("d");
  // The literals are split after the control bytes on purpose. A hex escape takes in every hex
  // digit that follows, so "\x02a" would be the one byte 2Ah and not 02h and "a".
  EXPECT_EQ(h.finish(), kMargins + kRulerLines +
                            "\x02"
                            "a\r\n\x02"
                            "b\x02"
                            "c\r\nd\r\n");
}

// The letters map to control bytes whose order differs from the letters' own: B is 02h, C 06h, D
// 10h and M 07h. The reopened sequence 02 06 10 07 therefore shows sorting by letter, not by byte.
TEST(WriterFonts, EveryLetterThatIsOnIsClosedAndReopenedInLetterOrder) {
  Harness h;
  // Style letter M, font change D, attributes C (Small) and B (Bold), in
  // that order; the line end handles them by letter.
  h.prologue().text("a").event(ev::style_font_on, {'M'}).event(ev::font_change, {'D'}, {1});
  // Attribute 3 comes before attribute 12, so C is opened before B on this line; the next line
  // opens them the other way round.
  h.event(ev::attribute_on + 3).event(ev::attribute_on + 12).text("b").event(ev::line_end);
  h.text("c");
  // Closed: the font change letter D; .R: lines for D and M; reopened: B C D M.
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "a\x07\x10\x06\x02" + "b\x10\r\n" + dot("R:d") +
                            dot("R:m") + "\x02\x06\x10\x07" + "c\r\n");
}

// Switching off attribute 4 closes what attribute 3 opened, since the state is kept for the letter
// and not for the attribute. The second line has no 06h, so nothing is left on.
TEST(WriterFonts, AttributesSharingALetterShareItsFlag) {
  Harness h;
  // Small (3) and Fine (4) both stand for C.
  h.prologue().event(ev::attribute_on + 3).text("a").event(ev::attribute_off + 4).text("b");
  h.event(ev::line_end).text("c");
  EXPECT_EQ(h.finish(), kMargins + kRulerLines +
                            "\x06"
                            "a\x06"
                            "b\r\nc\r\n");
}

// The row is changed after output has begun. Bold then gives 0Fh for Z where it gives 02h for B in
// the other tests, so a letter looked up once at the start would fail here.
TEST(WriterFonts, AttributeLetterIsReadFromItsRowEveryTime) {
  Harness h;
  h.prologue().text("a");
  set_row(h.fonts().table, 0, "Z = Bold");
  h.event(ev::attribute_on + 12).text("b");
  EXPECT_EQ(h.finish(), kRulerLines + kMargins +
                            "a\x0f"
                            "b\r\n");
}

// A change within a line closes the old font with its own byte and opens the new one: 10h closes
// D, then 02h opens B. The line end closes B with a second 02h.
TEST(WriterFonts, FontChangesInALineAndBetweenLines) {
  Harness h;
  h.prologue().text("x").event(ev::font_change, {'D'}, {1}).text("y");
  h.event(ev::font_change, {'B'}, {2}).text("z").event(ev::line_end);
  // Between lines the change is a .R: line; the font that was on is reopened.
  h.event(ev::font_change, {'B'}, {2}).text("w").event(ev::line_end);
  // A font without a letter: its reference in the text, a comment at the end.
  h.text("p").event(ev::font_change, {0}, {7}).text("q").event(ev::line_end);
  // In .R:b the small letter turns the font off, and in .R:B the capital turns it on. Font 7 has
  // no letter, so its number appears as <<07>> in the text and again in a note after the line.
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "x\x10y\x10\x02z\x02\r\n" + dot("R:b") +
                            dot("R:B") + "\x02w\r\n" + "p<<07>>q\r\n" + note("R:<<07>>"));
}

// Two changes to B leave a single 02h in the text, and the line ends with neither another 02h nor
// a .R: line.
TEST(WriterFonts, FontChangeToTheSelectedLetterDeselectsIt) {
  Harness h;
  h.prologue().text("x").event(ev::font_change, {'B'}, {2}).event(ev::font_change, {'B'}, {2});
  h.text("y").event(ev::line_end, {1});
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "x\x02y\r\n");
}

// A style font is opened and closed by the same byte, 07h for M. The global style fonts leave 11h
// and 08h in the open line, while the .Q: line has to wait until that line has ended.
TEST(WriterFonts, StyleFontsAndGlobalStyles) {
  Harness h;
  h.prologue().text("a").event(ev::style_font_on, {'M'}).text("b").event(ev::style_font_off, {'M'});
  h.text("c").event(ev::style_global_font, {'N'}).event(ev::style_global_font, {'J'});
  h.event(ev::style_global_font, {'B'}).text("d").event(ev::line_end);
  EXPECT_EQ(h.finish(), kRulerLines + kMargins +
                            "a\x07"
                            "b\x07"
                            "c\x11\x08"
                            "d\r\n" +
                            dot("Q:M"));
}

// A row that starts with "?" has no letter. Fonts 2 and 9 point at such rows and are listed under
// their numbers; font 3 has the letter F and is left out.
TEST(WriterFonts, FontListNamesTheFontsWithoutALetter) {
  Harness h;
  auto& f = h.fonts();
  set_row(f.table, 16, "? = Arial 10pt");
  set_row(f.table, 17, "F = Courier 10cpi");
  set_row(f.table, 18, "? = Times 12pt");
  const char* names[] = {"Arial 10pt", "Courier 10cpi", "Times 12pt"};
  const int numbers[] = {2, 3, 9};
  for (int i = 0; i < 3; ++i) {
    // A document font refers to its row in the table by index, so rows 16 to 18 filled above must
    // match these three numbers.
    f.document.fonts[numbers[i]].row = static_cast<int16_t>(16 + i);
    std::strcpy(f.document.fonts[numbers[i]].display_name.data(), names[i]);
  }
  // The count is one more than the highest number in use, 9, so the last font falls inside the
  // list.
  f.document.font_count = 10;
  h.prologue();
  EXPECT_EQ(h.finish(), note("<<02>> = Arial 10pt") + note("<<09>> = Times 12pt"));
}

// Header lines are separate dot lines, so bold has to start again on each of them, even on the
// closing one that holds no text.
TEST(WriterHeaders, HeaderLinesCarryTheFontsThatAreOn) {
  Harness h;
  h.prologue().event(ev::header_footer_begin, {0}, {1}).event(ev::attribute_on + 12).text("T");
  h.event(ev::hard_return).text("U").event(ev::header_footer_end);
  EXPECT_EQ(h.finish(),
            kRulerLines + kMargins + dot("H:\x02T") + dot("H:\x02U\x02") + dot("H:\x02"));
}

// A header is followed by one empty line after its text, while a footer has the empty line in
// front. The two hard returns in a row give an empty .H: line of their own.
TEST(WriterHeaders, EmptyHeaderLinesAndFootersOnOddPages) {
  Harness h;
  h.prologue().event(ev::header_footer_begin, {1}, {1}).text("a").event(ev::hard_return);
  h.event(ev::hard_return).text("b").event(ev::header_footer_end);
  h.event(ev::header_footer_begin, {2}, {2}).event(ev::page_number).event(ev::header_footer_end);
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + dot("H:a") + dot("H:") + dot("H:b") + dot("H:") +
                            dot("FR:") + dot("FR:$$$"));
}

// Covers positions at the top and at the bottom of the page. Six positions lead to seven lines, so
// positions and lines do not pair one to one.
TEST(WriterHeaders, PageNumberPositionsAndSettings) {
  Harness h;
  h.prologue();
  for (int position : {2, 3, 4, 7, 8, 9}) h.event(ev::page_number_position, {}, {position});
  // The same value gives .N:5 before any text and .N:6 once the page holds some. The open line "a"
  // is ended first, because a dot line cannot stand inside it.
  h.event(ev::page_number_set, {5}).text("a").event(ev::page_number_set, {5});
  h.event(ev::suppress_page_format, {1, 1, 1}).event(ev::header_footer_off, {3});
  EXPECT_EQ(h.finish(), dot("H:+++$$$+++") + dot("H:...$$$") + dot("HR:$$$") + dot("HL:$$$") +
                            dot("F:+++$$$") + dot("FR:$$$") + dot("FL:$$$") + dot("N:5") +
                            kRulerLines + kMargins + "a\r\n" + dot("N:6") + dot("HN") + dot("FN") +
                            dot("FQ"));
}

// Within a footer, centring and flush right become +++ separators and the date becomes a $$ field.
// The last date event comes after the footer has ended, where only a note is possible.
TEST(WriterHeaders, DateAndCentringInAFooter) {
  Harness h;
  h.prologue().event(ev::header_footer_begin, {2}, {1}).event(ev::center_on_position, {40});
  h.event(ev::date_format).event(ev::end_of_aligned_text).event(ev::flush_right, {70});
  h.event(ev::page_number).event(ev::header_footer_end).event(ev::date_format);
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + dot("F:") +
                            dot("F:+++$$Month D, YEAR$$++++++$$$") +
                            note("Untranslatable feature: Set date format"));
}

// A note cannot stand inside a body line, so the open line is ended before .DB or .DE and the body
// goes on in a new one. The .DH: line appears once, ahead of the first footnote. Font 0 has no
// letter, so its return is written as a note.
TEST(WriterNotes, FirstFootnoteGetsTheSeparatorLine) {
  Harness h;
  h.prologue().text("a").event(ev::footnote_begin, {1}, {1}).text("n").event(ev::note_end);
  h.text("b").event(ev::footnote_begin, {2}, {0}).text("m").event(ev::note_end).text("c");
  h.event(ev::endnote_begin, {1}, {1}).text("e").event(ev::note_end);
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "a\r\n" + dot("DH:----------------------------") +
                            dot("DB") + "n\r\n" + dot("DQ") + note("R:<<00>>") + "b\r\n" +
                            dot("DB") + "m\r\n" + dot("DQ") + note("R:<<00>>") + "c\r\n" +
                            dot("DE") + "e\r\n" + dot("DQ") + note("R:<<00>>"));
}

// Font F has a letter, so after .DQ it comes back as a real .R:F line, not as the note used for
// font 0. The first .R:F stands before the ruler because no line was open at the change.
TEST(WriterNotes, FootnoteRestoresTheFontOfTheBody) {
  Harness h;
  h.prologue().event(ev::font_change, {'F'}, {3}).text("a");
  h.event(ev::footnote_begin, {1}, {0}).text("n").event(ev::note_end).text("b");
  EXPECT_EQ(h.finish(), kMargins + dot("R:F") + kRulerLines + "a\r\n" + dot("DB") + "n\r\n" +
                            dot("DQ") + dot("R:F") + "b\r\n");
}

// Option lines go out as their events arrive, before the note. The footnote has no text and still
// gets a line of its own between .DB and .DQ.
TEST(WriterNotes, NoteOptions) {
  Harness h;
  h.prologue().event(ev::footnote_options, {3, 0, 10});
  h.event(ev::footnote_begin, {1}, {1}).event(ev::note_end);
  h.event(ev::endnote_options, {0, 0, 40}).event(ev::endnote_placement);
  // The note's line end is the first line end of the page: the default
  // margins come with it.
  EXPECT_EQ(h.finish(), dot("DM:3") + dot("DS:6") + dot("DB") + kMargins + "\r\n" + dot("DQ") +
                            note("R:<<00>>") + dot("DH:") + dot("DI") + "\r\n" + dot("DJ") +
                            "\r\n");
}

// The entry text is collected apart from the body, so "see " and "here" join up. Its lines wait
// until the body line has ended, and .IF: with the name from the prologue comes once, before the
// first entry.
TEST(WriterMarks, IndexEntriesStayOutOfTheBody) {
  Harness h;
  h.prologue("memo").text("see ").event(ev::index_entry, {}, {1}).text("word");
  h.event(ev::index_entry_end).text("here").event(ev::hard_return);
  h.event(ev::index_entry, {}, {0}).text("two").event(ev::index_entry_end);
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "see here\x14\r\n" + dot("IF:memo.IND") +
                            dot("I:word") + dot("I:two"));
}

// Unlike an index entry, marked text stays in the body and is also repeated in a line after it, as
// .K: for contents and as a note for a list.
TEST(WriterMarks, ContentsAndListMarksAreWrittenTwice) {
  Harness h;
  h.prologue("memo").event(ev::toc_mark_begin, {1}, {1}).text("Intro").event(ev::toc_mark_end);
  h.event(ev::hard_return).event(ev::list_mark_begin, {}, {0}).text("Item");
  h.event(ev::list_mark_end).event(ev::hard_return);
  // The list note goes out at once; the marked text's comment line waits.
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "Intro\x14\r\n" + dot("KF:memo.KON") +
                            dot("K:Intro") + note("Untranslatable feature: List") + "Item\x14\r\n" +
                            note("Item"));
}

// Text starts in column 10. After "abc" column 13 is reached, so a tab to 30 needs 17 spaces.
// Flush right at 50 subtracts the text: 50 - 10 - 3 = 37. Centring on 40 simply starts the text
// there, after 30 spaces.
TEST(WriterTabs, TabsFlushRightAndCentringPadWithSpaces) {
  Harness h;
  h.prologue().text("abc").event(ev::tab_left, {30}).text("d").event(ev::line_end);
  h.event(ev::tab_left, {15}).text("e").event(ev::line_end);
  h.event(ev::flush_right, {50}).text("xyz").event(ev::line_end);
  h.event(ev::center_on_position, {40}).text("mid").event(ev::line_end);
  // A single character is not subtracted from the room: it follows the full 40 spaces, where three
  // letters of text would have had 37.
  h.event(ev::flush_right, {50}).event(ev::extended_character, {0x82});
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "abc" + std::string(17, ' ') +
                            "\x0e"
                            "d\r\n" +
                            std::string(5, ' ') + "e\r\n" + std::string(37, ' ') + "xyz\r\n" +
                            std::string(30, ' ') + "mid\r\n" + std::string(40, ' ') + "\x82\r\n");
}

// A tab, indent, centring or flush-right code whose position lies at or
// before the column that text of the line has reached pads no room, but the
// words on both sides of it stay two words: one space stands between them.
// Each case goes through the step that takes it: the padding of a text
// (write_text), of a single character (write_character), the indented text
// (write_indented_text) and the held runs.
TEST(WriterTabs, PositionsBehindTheTextStillSeparateTheWords) {
  // Forty letters from column 10 reach column 50, exactly the flush-right position used below.
  const std::string forty(40, 'w');
  // The events are held in a std::function because some of the lambdas capture the long string by
  // reference. The expected line leaves out the ruler, the margins and the line end.
  struct Case {
    const char* name;
    std::function<void(Harness&)> events;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"left tab before the column",
       [](Harness& h) { h.text("abcdefghijkl").event(ev::tab_left, {15}).text("d"); },
       "abcdefghijkl \x0e"
       "d"},
      {"left tab at the column",
       [](Harness& h) { h.text("abcde").event(ev::tab_left, {15}).text("d"); },
       "abcde \x0e"
       "d"},
      {"flush right at the column",
       [&](Harness& h) { h.text(forty).event(ev::flush_right, {50}).text("xyz"); }, forty + " xyz"},
      {"flush right before a character",
       [&](Harness& h) {
         // 45 letters reach column 55, five past the position, and the single character must still
         // be kept apart.
         h.text(forty + "abcde").event(ev::flush_right, {50}).event(ev::extended_character, {0x82});
       },
       forty + "abcde \x82"},
      {"centre on a position behind the text",
       [](Harness& h) {
         // Sixteen letters reach column 26, six past the position 20, so there is nothing to pad.
         h.text("abcdefghijklmnop").event(ev::center_on_position, {20}).text("mid");
       },
       "abcdefghijklmnop mid"},
      {"indent behind the text",
       [](Harness& h) { h.text("Contains:").event(ev::indent, {12}).text("ASCII"); },
       "Contains: ASCII"},
      {"indent left of the margin",
       [](Harness& h) { h.text("Contains:").event(ev::indent, {5}).text("ASCII"); },
       "Contains: ASCII"},
      {"left and right indent left of the margin",
       [](Harness& h) { h.text("Contains:").event(ev::indent_left_right, {5}).text("ASCII"); },
       "Contains: ASCII"},
      {"right tab after text",
       [](Harness& h) { h.text("abc").event(ev::tab_right, {30}).text("d"); }, "abc d"},
      {"tab-stop run that passes its stop",
       [](Harness& h) {
         // The text has reached column 18 when the stop is at 15. The space is still written, but
         // no 0Eh.
         h.text("abcdefgh").event(ev::tab_center, {15}).text("xy").event(ev::end_of_aligned_text);
       },
       "abcdefgh xy"},
      {"tab-stop run that just reaches its stop",
       [](Harness& h) {
         // "abcd" reaches column 14, and two letters centred on 15 would start in 14 as well, so
         // no padding is left. In this case 0Eh is written, after the run.
         h.text("abcd").event(ev::tab_center, {15}).text("xy").event(ev::end_of_aligned_text);
       },
       "abcd xy\x0e"},
      {"centred run wider than its room",
       [](Harness& h) {
         h.text("abcdefghij").event(ev::center_on_margins, {20}).text("xy").text("z");
       },
       "abcdefghij xyz"},
      {"held run that a line end writes out",
       [](Harness& h) { h.text("abc").event(ev::tab_center, {60}).text("xy"); }, "abc xy"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.prologue();
    c.events(h);
    // Ends the line for every case alike. In the last one the run is still held at this point, and
    // the line end is what writes it.
    h.event(ev::line_end);
    EXPECT_EQ(h.finish(), kRulerLines + kMargins + c.line + "\r\n") << c.name;
  }
}

// A cell move is written as spaces and 0Eh. Cell 200 lies beyond the three columns: it gets the
// 0Eh but no padding. The end of the table closes the open line with a hard return.
TEST(WriterTabs, TableCellsAndTabsInsideTables) {
  Harness h;
  h.prologue().event(ev::table_definition, {1200, 2400, 1200}, {3});
  h.text("a").event(ev::table_cell, {1}).text("b").event(ev::table_cell, {2});
  h.event(ev::tab_left, {30}).text("c").event(ev::hard_return).event(ev::table_cell, {200});
  h.text("d").event(ev::table_end);
  EXPECT_EQ(h.finish(), note("Untranslatable feature: WordPerfect table") + kRulerLines + kMargins +
                            "a" + std::string(15, ' ') +
                            "\x0e"
                            "b" +
                            std::string(25, ' ') +
                            "\x0e"
                            "c\x14\r\n" +
                            "\x0e"
                            "d\x14\r\n" +
                            note("End of WordPerfect table"));
}

// Multiples of 360 keep .S:2 and put the multiple into .M:, so 1800 / 360 gives .M:5 and 720 gives
// .M:2. Zero and negative spacing fall back to .S:6 and .M:1.
TEST(WriterLayout, SpacingLines) {
  const std::pair<int, std::string> cases[] = {
      {1800, "S:2M:5"}, {1440, "S:2M:4"}, {1080, "S:2M:3"}, {720, "S:2M:2"}, {540, "S:6M:3"},
      {360, "S:2M:1"},  {240, "S:6M:2"},  {190, "S:3M:1"},  {130, "S:4M:1"}, {90, "S:6M:1"},
      {70, "S:8M:1"},   {10, "S:12M:1"},  {0, "S:6M:1"},    {-50, "S:6M:1"}};
  for (const auto& [spacing, expected] : cases) {
    Harness h;
    h.prologue().event(ev::line_spacing, {spacing});
    std::string out = h.finish();
    std::string compact;
    // Cuts off the 0Bh and the dot and joins the rest, so both lines compare as one string. Every
    // line must have at least two bytes, or substr() throws.
    for (const std::string& line : lines_of(out)) compact += line.substr(2);
    EXPECT_EQ(compact, expected) << spacing;
  }
  // Line height writes the same pair of lines as line spacing, but from a value on another scale.
  Harness height;
  height.prologue().event(ev::line_height, {12});
  EXPECT_EQ(height.finish(), dot("S:6") + dot("M:1"));
}

// Each event measures in its own unit: margins count 12 to a line, so 72 gives .XT:6, while paper
// length and advance count 200, so 13200 gives .L:66 and 2400 gives .E:12. Only one of the two
// advances leaves a line.
TEST(WriterLayout, LayoutLines) {
  Harness h;
  h.prologue().event(ev::top_bottom_margins, {72, 36}).event(ev::paper_size, {13200, 10200}, {1});
  h.event(ev::paper_size, {0, 0}, {0}).event(ev::advance, {2400}).event(ev::advance, {2400}, {1});
  h.event(ev::page_side, {1}).event(ev::page_side, {0}).event(ev::widow_orphan_on);
  h.event(ev::widow_orphan_off).event(ev::block_protect, {}, {1}).event(ev::block_protect);
  h.event(ev::conditional_end_of_page, {4}).with_text(ev::generate_text, "abc");
  // The text has one byte for each of the three codes, and the codes are written as signed decimal
  // numbers.
  h.with_text(ev::printer_command, "xxx", {27, -1, 80});
  EXPECT_EQ(h.finish(), dot("XT:6") + dot("XB:3") + dot("L:66") + dot("WP") + dot("WL") +
                            dot("E:12") + dot("PR") + dot("PL") + dot("PB") + dot("PQ") +
                            dot("EB") + dot("EQ") + dot("EK:4") + dot("T:abc") +
                            dot("TT:27,-1,80"));
  // The width has no line of its own in the output, so it is read from the format state: 10200 /
  // 120 = 85.
  EXPECT_EQ(h.format().page_width, 85);
}

// Each event is sent alone and without values, so the complete output has to be its one note: no
// ruler, margins or text may come with it.
TEST(WriterNotes, EveryUntranslatableFeatureHasItsNote) {
  const std::pair<int16_t, const char*> cases[] = {
      {ev::paragraph_number_definition, "Paragraph number"},
      {ev::decimal_align_character, "Decimal alignment character"},
      {ev::decimal_separator_character, "Decimal separation character"},
      {ev::underline_mode, "Underline mode"},
      {ev::footnote_number, "Footnote number"},
      {ev::endnote_number, "Endnote number"},
      {ev::line_numbering, "Line number"},
      {ev::hyphenation_display_character, "Hyphen character display"},
      {ev::space_width, "Space character width"},
      {ev::justification_limits, "Set justification limits"},
      {ev::language, "Set language"},
      {ev::save_page_information, "Save page information"},
      {ev::auto_reference_tag, "Auto reference tag"},
      {ev::overwrite_display, "Set overwrite display"},
      {ev::kerning, "Set kerning"},
      {ev::global_style, "Begin global style"},
      {ev::figure, "figure"},
      {ev::text_box, "Box"},
      {ev::user_box, "Box"},
      {ev::equation, "Equation"},
      {ev::horizontal_line, "Horizontal Line"},
      {ev::vertical_line, "Vertical Line"},
      {ev::auto_reference_definition, "Auto reference definition"},
      {ev::hyphenation_zone, "Hyphenation zone"},
      {ev::font_color, "Font colors"},
      {ev::drawperfect_color, "DrawPerfect colors"},
      {ev::math_columns, "Math columns"},
      {ev::linked_file_begin, "Linked file begin"},
      {ev::linked_file_end, "Linked file end"},
      {ev::outline_on, "Outline on"},
      {ev::leading_adjustment, "Set leading adjustment"},
      {ev::style_begin, "Begin style"},
      {ev::style_end, "End style"},
  };
  for (const auto& [event, text] : cases) {
    Harness h;
    h.prologue().event(event);
    EXPECT_EQ(h.finish(), note(std::string("Untranslatable feature: ") + text)) << event;
  }
  // These events must leave no trace. The style events do give notes in the table above, but
  // inside a footnote they are silent, so only the frame of the empty note remains.
  Harness silent;
  silent.prologue().event(ev::table_box).event(ev::toc_definition).event(ev::end_of_page_marker);
  silent.event(ev::footnote_begin, {1}, {0}).event(ev::style_begin).event(ev::style_end);
  silent.event(ev::note_end).event(86).event(114);
  EXPECT_EQ(silent.finish(), dot("DB") + kMargins + "\r\n" + dot("DQ") + note("R:<<00>>"));

  // The text of the entry would be lost with a plain note, so it is kept in a second one.
  Harness authority;
  authority.prologue().with_text(ev::table_of_authority, "Smith v. Jones");
  EXPECT_EQ(authority.finish(),
            note("Untranslatable feature: Table of Authority") + note("Smith v. Jones"));
}

// Notes that arrive in an open line are held until it ends. When they no longer fit they are
// dropped, and the check is that a dropped note goes as a whole.
TEST(WriterBuffers, PendingLinesNeverOverflow) {
  const std::string kern = note("Untranslatable feature: Set kerning");
  // Far more notes than pending_lines holds while one text line is open:
  // only whole lines reach the file.
  Harness open;
  open.prologue().text("a");
  for (int i = 0; i < 3000; ++i) open.event(ev::kerning);
  open.event(ev::line_end).text("b").event(ev::line_end);
  const std::vector<std::string> lines = lines_of(open.finish());
  size_t notes = 0;
  // Compares without the two line-end bytes, which lines_of() has removed. A note cut short would
  // not count here but would still be a line, and the exact line total below would then fail.
  for (const std::string& line : lines) notes += line == kern.substr(0, kern.size() - 2);
  // The lower bound shows that many notes were kept, the upper one that the limit was really
  // reached; without the latter the test would prove nothing about a full buffer.
  EXPECT_GT(notes, 500u);
  EXPECT_LT(notes, 3000u);
  EXPECT_EQ(lines.size(), 3 + 2 + 1 + notes + 1);  // ruler lines, margins, a, notes, b

  // With no line open they go to the file early and none is lost; so does a
  // header longer than the buffer.
  Harness closed;
  closed.prologue().event(ev::header_footer_begin, {0}, {1});
  for (int i = 0; i < 5000; ++i) closed.text("header text ").event(ev::hard_return);
  closed.event(ev::header_footer_end);
  for (int i = 0; i < 3000; ++i) closed.event(ev::kerning);
  const std::string out = closed.finish();
  size_t header_lines = 0, kerns = 0;
  for (const std::string& line : lines_of(out)) {
    // Only a line with its complete text counts, so one split between two writes fails, and the
    // empty line that ends the header is left out.
    header_lines += line == "\x0b.H:header text ";
    kerns += line + "\r\n" == kern;
  }
  EXPECT_EQ(header_lines, 5000u);
  EXPECT_EQ(kerns, 3000u);
}

// Drives the font changes, the held run and the counted tables past their limits. What is checked
// is that the text around them still arrives.
TEST(WriterBuffers, FontAndHeldBuffersNeverOverflow) {
  Harness fonts;
  fonts.prologue().text("a");
  // 4000 events within one open line, with no text between them that could use up the font
  // changes. How many marks survive is left open.
  for (int i = 0; i < 2000; ++i) fonts.event(ev::attribute_on + 12).event(ev::attribute_off + 8);
  fonts.text("b").event(ev::line_end);
  EXPECT_NE(fonts.finish().find("b\r\n"), std::string::npos);

  // A centred run longer than held_text holds: written out as it stands,
  // every byte in order.
  Harness held;
  held.prologue().event(ev::center_on_margins, {30000});
  std::string all;
  for (int i = 0; i < 100; ++i) {
    // The number makes every piece different, so a lost, repeated or swapped piece breaks the
    // match. The hundred pieces come to 690 bytes.
    const std::string piece = "word" + std::to_string(i) + " ";
    all += piece;
    held.text(piece);
  }
  held.event(ev::end_of_aligned_text);
  EXPECT_NE(held.finish().find(all), std::string::npos);

  // Counts beyond the tables: cells, columns, printer codes, tab stops.
  Harness counts;
  // Cell 255 and 255 columns come with only two widths, and 31 text columns with only two
  // positions, so the counts cannot be taken as the number of values supplied.
  counts.prologue().event(ev::table_definition, {1200, 1200}, {255}).event(ev::table_cell, {255});
  counts.text("x").event(ev::column_definition, {31}, {0, 10});
  counts.with_text(ev::printer_command, std::string(500, ' '), {1, 2});
  // 3000 blanks claim 3000 stops while two are listed.
  counts.with_text(ev::tab_set, std::string(3000, ' '), {20, 30});
  // The two page breaks move through the columns, which makes the writer look up positions that
  // were never given.
  counts.event(ev::columns_on).event(ev::hard_page).event(ev::hard_page).text("y");
  EXPECT_NE(counts.finish().find("y\r\n"), std::string::npos);
}

}  // namespace

namespace {

// Arbitrary events with arbitrary values, as a damaged document could make
// the reader produce: no buffer is overrun (the sanitizer build checks) and
// no NUL byte or over-long ruler reaches the file. A text run holds bytes
// 20h-7Fh only, as the reader's runs do; other events' texts hold any byte.
TEST(WriterBuffers, ArbitraryEventsKeepTheOutputSound) {
  // Fixed seeds make the sequence the same on each run, so a failure can be repeated.
  for (unsigned seed : {1234u, 99u, 7u}) {
    std::mt19937 random(seed);
    Harness h;
    h.prologue();
    std::string bytes(600, 'x');
    for (int i = 0; i < 20000; ++i) {
      // Gives -1 to 154, so a negative event number is tried as well.
      const auto event = static_cast<int16_t>(random() % 156) - 1;
      // Left out so that the rest of the 20000 events still reach an open document.
      if (event == ev::end_of_document) continue;
      std::vector<int> values(6), kinds(6);
      // About a third of the values cover the whole signed 16-bit range and the others stay within
      // 0 to 119. Extreme values alone would seldom reach the ordinary paths.
      for (int& v : values) v = static_cast<int16_t>(random() % 3 == 0 ? random() : random() % 120);
      // Kinds are unsigned, so they never go below zero; most stay within 0 to 7.
      for (int& k : kinds) k = static_cast<uint16_t>(random() % 3 == 0 ? random() : random() % 8);
      for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? random() % 256 : 'a');
      bytes.back() = '\0';
      // The length runs from 0 to 599, so empty texts occur too.
      std::string text = bytes.substr(0, random() % bytes.size());
      if (event == ev::text) {
        // The byte is made unsigned before the remainder is taken, as a negative char would give a
        // result below 20h. For example FFh is 255, 255 % 96 = 63, and 20h + 63 is 5Fh.
        for (char& c : text) c = static_cast<char>(0x20 + static_cast<uint8_t>(c) % 0x60);
      }
      h.with_text(event, text, {values[0], values[1], values[2], values[3], values[4], values[5]},
                  {kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5]});
    }
    const std::string out = h.finish();
    // Texts of other events can contain NUL bytes, so this shows that the writer keeps them out of
    // the file.
    EXPECT_EQ(out.find('\0'), std::string::npos);
    for (const std::string& line : lines_of(out)) {
      if (line.size() > 1 && line[0] == '\x0b' && line[1] != '.') {
        EXPECT_LE(line.size(), 255u);
      }
    }
  }
}

}  // namespace
