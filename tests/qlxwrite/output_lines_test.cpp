// The writer's line discipline on synthetic events: where pending lines land
// while a text line is open, paragraph ends, padding, held runs, the line
// for unknown codes and write failures.
#include <gtest/gtest.h>

#include "writer_harness.h"
#include "support/fatal_report.h"

namespace {

using namespace qlxtest;

TEST(WriterLines, FirstTextIsPrecededByRulerOffsetsAndDefaultMargins) {
  Harness h;
  h.prologue().text("Hi").event(ev::hard_return);
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "Hi\x14\r\n");
}

TEST(WriterLines, LinesMadeWhileALineIsOpenFollowItsLineEnd) {
  Harness h;
  h.prologue().text("ab").event(ev::kerning).text("cd").event(ev::line_end);
  // At the start of a line the note goes out at once.
  h.event(ev::kerning).text("ef").event(ev::hard_return);
  const std::string kern = note("Untranslatable feature: Set kerning");
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "abcd\r\n" + kern + kern + "ef\x14\r\n");
}

TEST(WriterLines, UnmappedCharacterStillOpensTheLine) {
  Harness h;
  h.prologue().text("x").event(ev::line_end);
  h.event(ev::extended_character, {0}).event(ev::kerning).text("a").event(ev::line_end);
  EXPECT_EQ(h.finish(),
            kRulerLines + kMargins + "x\r\na\r\n" + note("Untranslatable feature: Set kerning"));
}

TEST(WriterLines, ParagraphEndOnlyAfterTextOutsideNotes) {
  Harness h;
  h.prologue().text("a").event(ev::hard_return).event(ev::hard_return);
  h.text("x").event(ev::footnote_begin, {1}, {0}).text("n");
  // The hard return right after the note belongs to it: swallowed, and the
  // next line, which ends softly, gets no paragraph end from it.
  h.event(ev::note_end).event(ev::hard_return).text("b").event(ev::line_end);
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "a\x14\r\n" + "\r\n" + "x\r\n" + dot("DB") +
                            "n\r\n" + dot("DQ") + note("R:<<00>>") + "b\r\n");
}

TEST(WriterLines, NegativePaddingWritesNothingAndLowersTheColumn) {
  Harness h;
  // Flush right to column 12 (2 past the ruler's left margin) with four
  // letters: the gap is 2 - 4, so no spaces and the column ends at 2.
  h.prologue().event(ev::flush_right, {12}).text("abcd");
  EXPECT_EQ(h.state().column, 2);
  // A tab to column 20 (10 from the margin) then pads from column 2.
  h.event(ev::tab_left, {20}).text("x");
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "abcd" + std::string(8, ' ') + "\x0ex\r\n");

  Harness direct;
  direct.writer().pad_spaces(-3);
  EXPECT_EQ(direct.state().column, -3);
  EXPECT_EQ(direct.contents(), "");
}

TEST(WriterLines, HeldRunsAreWrittenOutAtEndOfInputAndAtTheirEnd) {
  Harness centred;
  centred.prologue().event(ev::center_on_margins, {50}).event(ev::attribute_on + 12).text("Title");
  // The attribute writes the default margins before the ruler.
  EXPECT_EQ(centred.finish(), kMargins + kRulerLines + "\x02Title\r\n");

  // A tab-stop run to column 30 (20 from the margin): the text ends just
  // before the stop, the marker follows it.
  Harness stop;
  stop.prologue().event(ev::tab_center, {30}).text("abc").event(ev::end_of_aligned_text);
  stop.text("d");
  EXPECT_EQ(stop.finish(), kRulerLines + kMargins + std::string(18, ' ') + "abc\x0e" + "d\r\n");

  // A run that no end code closes before the line end: its text is written
  // in its own line, not held for a later run's end.
  Harness open;
  open.prologue().event(ev::tab_center, {30}).text("abc").event(ev::line_end);
  open.text("next").event(ev::tab_center, {30}).text("more").event(ev::end_of_aligned_text);
  EXPECT_EQ(open.finish(), kRulerLines + kMargins + "abc\r\nnext" + std::string(13, ' ') +
                               "more\x0e\r\n");
}

// A flush-right or centring code last in its line leaves nothing waiting for
// the next line: that line's text starts at its margin.
TEST(WriterLines, AlignmentCodeLastInItsLineDoesNotMoveTheNextLine) {
  const int16_t codes[] = {ev::flush_right, ev::center_on_position};
  for (const int16_t code : codes) {
    SCOPED_TRACE(code);
    Harness h;
    h.prologue().text("left").event(code, {60}).event(ev::line_end);
    h.text("next").event(ev::line_end);
    EXPECT_EQ(h.finish(), kRulerLines + kMargins + "left\r\nnext\r\n");
  }
}

TEST(WriterLines, UnknownCodeFirstInDocumentKeepsItsLineWhole) {
  Harness h;
  h.prologue().with_text(ev::unknown_code, std::string("200 3 200 \0", 11)).text("a");
  EXPECT_EQ(h.finish(), dot("UNKNOWN 200 3 200 ") + kMargins + kRulerLines + "a\r\n");
}

TEST(WriterLines, UnknownCodeEndsTheOpenLineAndKeepsItsFontsForTheNext) {
  Harness h;
  h.prologue().event(ev::attribute_on + 12).text("a");
  h.with_text(ev::unknown_code, std::string("229 0 \0", 7)).text("b");
  EXPECT_EQ(h.finish(), kMargins + kRulerLines +
                            "\x02"
                            "a\r\n" +
                            dot("UNKNOWN 229 0 ") +
                            "\x02"
                            "b\r\n");
}

TEST(WriterLines, NoNulByteReachesTheFile) {
  Harness h;
  // A WordPerfect comment counts its terminating NUL in its length.
  h.prologue().with_text(ev::comment, std::string("Hello\0", 6));
  h.with_text(ev::generate_text, std::string("gen\0x", 5));
  h.text("t");
  const std::string out = h.finish();
  EXPECT_EQ(out.find('\0'), std::string::npos);
  EXPECT_EQ(out, note("Hello") + dot("T:gen") + kRulerLines + kMargins + "t\r\n");
}

// A comment's returns break it into comment lines, one per line of its text
// (a CR LF pair, a lone LF or a lone CR each end one; the return that ends
// the text opens no empty line); no return byte is left inside a line.
TEST(WriterLines, CommentTextWithReturnsBecomesOneCommentLinePerLine) {
  struct Case {
    std::string comment;
    std::string lines;
  };
  const Case cases[] = {
      {std::string("one of\nthe lines\0", 17), note("one of") + note("the lines")},
      {"a\r\nb\rc\n\nd", note("a") + note("b") + note("c") + note("") + note("d")},
      {"last\n", note("last")},
      {"plain", note("plain")},
  };
  for (const Case& c : cases) {
    Harness h;
    h.prologue().with_text(ev::comment, c.comment).text("t");
    EXPECT_EQ(h.finish(), c.lines + kRulerLines + kMargins + "t\r\n") << c.comment;
  }
}

// A dot-command line goes to the file at the start of a line: a footnote in
// the middle of a text line ends that line before its .DB line, and a
// centred run after text of its line, under margins changed in that line,
// writes no ruler inside the line.
TEST(WriterLines, DotAndRulerLinesStartALine) {
  Harness h;
  h.prologue().text("footnote:").event(ev::footnote_begin, {1}, {0}).text("n");
  h.event(ev::note_end).text("after").event(ev::line_end);
  h.text("ab").event(ev::margins, {20, 20}).event(ev::center_on_margins, {30});
  h.text("c").event(ev::end_of_aligned_text).event(ev::line_end);
  const std::string out = h.finish();
  for (const std::string& line : lines_of(out)) {
    const size_t k = line.find('\x0b');
    EXPECT_TRUE(k == std::string::npos || k == 0) << line;
  }
  EXPECT_NE(out.find("footnote:\r\n" + dot("DB")), std::string::npos) << out;
}

// The reader's text runs hold no NUL; a text that one of the rare states turns
// aside (here the first text, which writes the margins before it) is still
// written without one, in the pieces between them.
TEST(WriterLines, NulBytesInsideTextAreLeftOutBetweenThePieces) {
  Harness h;
  h.prologue().text(std::string("\0a\0bc\0\0d\0", 9));
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "abcd\r\n");
}

// The check for NUL bytes reads a text in words of different widths by its
// length: a NUL at any place of a text of any length up to 40 is found.
TEST(WriterLines, NulAtEveryPlaceOfShortAndLongTextsIsLeftOut) {
  for (size_t length = 1; length <= 40; ++length) {
    for (size_t nul = 0; nul <= length; ++nul) {
      std::string t;
      for (size_t i = 0; i < length; ++i) t.push_back(static_cast<char>('a' + (i + nul) % 26));
      if (nul < length) t[nul] = '\0';
      std::string expected;
      for (char c : t) {
        if (c != '\0') expected.push_back(c);
      }
      Harness h;
      h.prologue().text(t);
      EXPECT_EQ(h.finish(), kRulerLines + kMargins + expected + "\r\n") << length << " " << nul;
    }
  }
}

TEST(WriterLines, HardHyphenFirstInALineOpensItLikeText) {
  Harness h;
  h.prologue().event(ev::hyphen).text("item").event(ev::hard_return);
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "\xf6item\x14\r\n");
}

TEST(WriterLines, HardHyphenLineEndInHeaderGoesStraightToTheFile) {
  Harness h;
  h.prologue().event(ev::header_footer_begin, {0}, {1}).text("Top");
  h.event(ev::hard_hyphen_line_end).event(ev::header_footer_end);
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "-" + dot("H:Top") + dot("H:"));
}

TEST(WriterLines, PageBreaksAreLinesOfTheirOwn) {
  Harness h;
  h.prologue().text("a").event(ev::hard_page).text("b").event(ev::soft_page);
  EXPECT_EQ(h.finish(), kRulerLines + kMargins + "a\r\n\x0c\x0f\r\nb\r\n\x0c\r\n");
}

TEST(WriterLines, WriteFailureIsFatal) {
  Harness h("/dev/full");
  h.prologue().text("a").event(ev::hard_return);
  EXPECT_THROW(testsupport::reported(h.reporter(), [&] { h.finish(); }), shell::FatalError);
  EXPECT_NE(h.messages().find("Error writing to output (QLX) file"), std::string::npos);
}

}  // namespace
