// read_event: text runs, control bytes, returns and their look-ahead, the
// single-indent check, single-byte codes, unknown codes and the window edge.
#include <algorithm>

#include "reader_harness.h"

namespace wpread_test {
namespace {

using namespace wpbuild;
namespace ev = wpread::ev;

std::vector<int16_t> event_numbers(const std::vector<Seen>& seen) {
  std::vector<int16_t> out;
  for (const Seen& s : seen) out.push_back(s.event);
  return out;
}

TEST(Events, EmptyDocumentAreaEndsAtOnce) {
  ReaderHarness h;
  h.start({});
  EXPECT_EQ(h.next().event, ev::end_of_document);
  EXPECT_EQ(h.next().event, ev::end_of_document);
  EXPECT_EQ(h.next().event, ev::end_of_document);
}

// A text, an attribute switch, a hyphen and the line end of a soft return
// have no values (the line end but its value[0]) and leave the record's as
// they are; the event after them starts from cleared values again, not from
// those of the event before.
TEST(Events, EventAfterEventsWithoutValuesHasNoValuesOfTheEventBeforeThem) {
  ReaderHarness h;
  h.start(tab_code(0x10, 1200) + text("a") + bytes({0x0D, 0xC3, 0x01, 0xC3, 0x2D, 0x0B}));
  const wpread::EventRecord& tab = h.next();
  ASSERT_EQ(tab.event, ev::tab_left);
  ASSERT_EQ(tab.value[0], 10);
  ASSERT_EQ(tab.kind[0], 1);
  ASSERT_EQ(h.next().event, ev::text);
  const wpread::EventRecord& line_end = h.next();
  ASSERT_EQ(line_end.event, ev::line_end);
  EXPECT_EQ(line_end.value[0], 0);  // no font code after the return
  ASSERT_EQ(h.next().event, ev::attribute_on + 1);
  ASSERT_EQ(h.next().event, ev::hyphen);
  const wpread::EventRecord& page = h.next();
  EXPECT_EQ(page.event, ev::soft_page);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(page.value[i], 0) << i;
    EXPECT_EQ(page.kind[i], 0) << i;
  }
}

TEST(Events, HyphenSplitsTextRuns) {
  ReaderHarness h;
  std::vector<Seen> seen = h.significant(text("ab-cd"));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].event, ev::text);
  EXPECT_EQ(seen[0].text, "ab");
  EXPECT_EQ(seen[1].event, ev::hyphen);
  EXPECT_EQ(seen[2].event, ev::text);
  EXPECT_EQ(seen[2].text, "cd");
}

TEST(Events, HardHyphenStaysInTheRunAsAPlainHyphen) {
  ReaderHarness h;
  std::vector<Seen> seen = h.significant(text("well") + bytes({0xA9}) + text("known"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "well-known");
}

// The reader's record promises the writer texts without a NUL byte, which
// lets the writer take their bytes as they are: NUL and other control bytes
// between letters, and characters written by a fallback of several letters,
// never reach a text event.
TEST(Events, TextsOfTheReaderHoldNoNul) {
  ReaderHarness h;
  h.start(text("ab") + bytes({0x00, 0x01, 0x7F}) + text("cd") + bytes({0x00}) +
          extended_character(4, 56) + extended_character(1, 166) + bytes({0x00}) + text("e") +
          hard_return());
  EXPECT_TRUE(h.reader().record().texts_without_nul);
  std::string letters;
  for (const Seen& e : h.events()) {
    if (e.event != ev::text) continue;
    EXPECT_EQ(e.text.find('\0'), std::string::npos) << e.text;
    letters += e.text;
  }
  EXPECT_NE(letters.find("ab"), std::string::npos) << letters;
  EXPECT_NE(letters.find("cd"), std::string::npos) << letters;
  EXPECT_NE(letters.find("...OE"), std::string::npos) << letters;  // ellipsis, ligature
}

TEST(Events, TextRunEndsAtControlAndHighBytes) {
  ReaderHarness h;
  std::vector<Seen> seen =
      h.significant(text("a~") + bytes({0x7F, 0x80}) + text("b") + bytes({0x09}) + text("c"));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, "a~\x7F");
  EXPECT_EQ(seen[1].text, "b");
  EXPECT_EQ(seen[2].text, "c");
}

// Text runs are scanned sixteen bytes at a time, in groups of four steps
// while 64 bytes are left: every byte value ends the run or is taken, at
// every place within and across those steps and groups.
bool is_text_byte(int b) {
  return b >= 0x20 && b <= 0x7F && b != 0x2D;
}

TEST(Events, EveryByteValueEndsTheRunOrIsTakenWhereverItStands) {
  ReaderHarness h;
  const std::vector<int> some = {0x00, 0x0A, 0x1F, 0x20, 0x2C, 0x2D,
                                 0x2E, 0x7F, 0x80, 0xA9, 0xAD, 0xFF};
  for (int at = 1; at <= 70; ++at) {
    for (int b = 0; b < 256; ++b) {
      if (at != 11 && std::find(some.begin(), some.end(), b) == some.end()) continue;
      SCOPED_TRACE(testing::Message() << "byte " << b << " after " << at << " letters");
      const std::string before(static_cast<size_t>(at), 'a');
      h.start(text(before) + bytes({static_cast<uint8_t>(b)}) + repeat('z', 80));
      const Seen first = h.events(1).at(0);
      EXPECT_EQ(first.event, ev::text);
      if (is_text_byte(b)) {
        EXPECT_EQ(first.text, before + char(b) + std::string(80, 'z'));
      } else if (b == 0xA9) {
        EXPECT_EQ(first.text, before + "-" + std::string(80, 'z'));
      } else {
        EXPECT_EQ(first.text, before);
      }
    }
  }
}

// Whatever byte starts an event, first in the document or after a return or
// a code, every text the reader makes holds bytes 20h-7Fh only (the harness
// checks that its pointer is set and its length 1 or more); a text byte or a
// hard hyphen there starts one.
TEST(Events, EveryTextHoldsTextBytesWhateverByteStartsIt) {
  ReaderHarness h;
  const std::vector<Bytes> befores = {{}, bytes({0x0D}), bytes({0x0A}), bytes({0xC3, 0x01, 0xC3})};
  for (const Bytes& before : befores) {
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE(testing::Message() << "byte " << b << " after " << before.size() << " bytes");
      // The byte again after the text ends what it starts there, an
      // undefined fixed-length code among them.
      const Bytes one = bytes({static_cast<uint8_t>(b)});
      h.start(before + one + text("zz") + one);
      std::string texts;
      for (const Seen& s : h.events()) {
        if (s.event == ev::text) texts += s.text;
      }
      for (char c : texts) EXPECT_TRUE(c >= 0x20 && c <= 0x7F) << int(c);
      if (is_text_byte(b)) {
        EXPECT_EQ(texts, std::string(1, char(b)) + "zz" + char(b));
      } else if (b == 0xA9) {
        EXPECT_EQ(texts, "-zz-");
      }
    }
  }
}

TEST(Events, SingleIndentWalkStopsOnlyAtTheLineEndBytes) {
  ReaderHarness h;
  for (int at = 0; at <= 17; ++at) {
    for (int b = 0; b < 0xD0; ++b) {
      if (b >= 0xC0 && b <= 0xC6) continue;  // codes, stepped over whole
      SCOPED_TRACE(testing::Message() << "byte " << b << " after " << at << " letters");
      const bool line_end = b == 0x0A || b == 0x0D || (b >= 0xAA && b <= 0xAE);
      h.start(text("x") + soft_return() + repeat('a', static_cast<size_t>(at)) +
              bytes({static_cast<uint8_t>(b)}) + text("zz") + indent_code(0, 600) + text("a"));
      h.next();
      EXPECT_EQ(h.next().event == ev::single_indent_line, !line_end);
    }
  }
}

TEST(Events, ControlBytes) {
  ReaderHarness h;
  h.start(bytes({0x02, 0x0B, 0x0C, 0x00, 0x01, 0x09, 0x1F}));
  EXPECT_EQ(event_numbers(h.events()),
            (std::vector<int16_t>{ev::page_number, ev::soft_page, ev::hard_page, 0, 0, 0, 0}));
}

TEST(Events, SingleByteCodes) {
  struct Row {
    uint8_t byte;
    int16_t event;
  };
  const Row rows[] = {
      {0x81, ev::justify_on},
      {0x82, ev::justify_off},
      {0x83, ev::end_of_aligned_text},
      {0x87, ev::columns_on},
      {0x88, ev::columns_off},
      {0x8A, ev::widow_orphan_on},
      {0x8B, ev::widow_orphan_off},
      {0x8C, ev::hard_return_soft_page},
      {0x94, ev::soft_hyphen},
      {0xAC, ev::soft_hyphen},
      {0x95, ev::soft_page},
      {0xA0, ev::hard_space},
      {0xAA, ev::hard_hyphen_line_end},
      {0xAB, ev::hard_hyphen_page_end},
      {0xAD, ev::soft_hyphen_line_end},
      {0xAE, ev::soft_hyphen_page_end},
      {0x80, 0},
      {0x84, 0},
      {0x86, 0},
      {0x89, 0},
      {0x8D, 0},
      {0x93, 0},
      {0x96, 0},
      {0x9F, 0},
      {0xA1, 0},
      {0xA8, 0},
      {0xAF, 0},
      {0xBF, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.byte));
    ReaderHarness h;
    h.start(bytes({r.byte}) + text("x"));
    EXPECT_EQ(h.next().event, r.event);
    EXPECT_EQ(h.reader().read_offset(), h.reader().event_offset() + 1);
    EXPECT_EQ(h.next().event, ev::text);
  }
}

TEST(Events, EndOfAlignedTextTellsAFlushRightAfterIt) {
  for (uint8_t flags : {0x60, 0x68, 0x40, 0xE0}) {
    ReaderHarness h;
    h.start(bytes({0x83}) + tab_code(flags, 1200));
    EXPECT_EQ(h.next().kind[1], (flags & 0xE0) == 0x60 ? 1 : 0) << int{flags};
  }
}

struct ReturnCase {
  const char* name;
  Bytes after;  // the bytes after the return
  int16_t event;
};

TEST(Events, HardReturnLooksAheadForText) {
  const ReturnCase cases[] = {
      {"another return", hard_return(), ev::line_end},
      {"a letter", text("a"), ev::hard_return},
      {"a digit", text("7"), ev::hard_return},
      {"a space", text(" a"), ev::line_end},
      {"a tab code", tab_code(0, 1200) + text("a"), ev::line_end},
      {"an indent code", indent_code(0, 600) + indent_code(0, 600) + text("a"), ev::line_end},
      {"bold, then a letter", attribute_on(12) + text("a"), ev::hard_return},
      {"punctuation, then a return", text("(.") + hard_return() + text("a"), ev::line_end},
      {"nothing", {}, ev::line_end},
      {"a code holding a letter", margins(0x4141, 0x4141), ev::hard_return},
  };
  for (const ReturnCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHarness h;
    h.start(hard_return() + c.after);
    EXPECT_EQ(h.next().event, c.event);
  }
}

TEST(Events, ReturnsTellAFontCodeAfterThem) {
  for (Bytes r : {hard_return(), soft_return()}) {
    ReaderHarness h;
    h.start(r + font_change(0, 1) + text("a") + r + text("b"));
    EXPECT_EQ(h.next().value[0], 1);
    h.next();  // the font change
    h.next();  // a
    EXPECT_EQ(h.next().value[0], 0);
  }
}

TEST(Events, SoftReturnIsALineEnd) {
  ReaderHarness h;
  h.start(text("a") + soft_return() + text("b"));
  EXPECT_EQ(h.next().event, ev::text);
  EXPECT_EQ(h.next().event, ev::line_end);
}

TEST(Events, ReturnsCountLinesOnTheProgressLine) {
  ReaderHarness h;
  h.start(text("a") + hard_return() + text("b") + soft_return() + hard_return());
  h.events();
  EXPECT_EQ(h.reader().line_count(), 3);
  // Without a terminal: the "Converting" line with the final count.
  EXPECT_EQ(h.output(), "Converting  to      3 Lines processed\n");
  EXPECT_EQ(h.console().text(), "");
}

TEST(Events, SingleIndentLineAfterAReturn) {
  // Margins 10/10 and page width 85: the text centre is at column 42.
  ReaderHarness h;
  h.start(text("x") + hard_return() + indent_code(0, 600) + text("Para") + hard_return());
  EXPECT_EQ(h.next().event, ev::text);
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.event, ev::single_indent_line);
  EXPECT_EQ(r.value[0], 5);
  uint64_t at_indent = h.reader().read_offset();
  EXPECT_EQ(h.next().event, ev::line_end);
  EXPECT_EQ(h.reader().read_offset(), at_indent);  // the pending return consumes nothing
  EXPECT_EQ(h.next().event, ev::indent);
  EXPECT_EQ(h.reader().line_count(), 1);
}

TEST(Events, SingleIndentCheckCases) {
  struct Case {
    const char* name;
    Bytes line;
    bool fires;
  };
  const Case cases[] = {
      {"indent at column 5", indent_code(0, 600) + text("a"), true},
      {"two indents", indent_code(0, 600) + indent_code(0, 600) + text("a"), false},
      {"indent followed by a tab", indent_code(0, 600) + tab_code(0, 2400) + text("a"), false},
      {"indent at column 0", indent_code(0, 100) + text("a"), false},
      {"indent right of the centre", indent_code(0, 42 * 120) + text("a"), false},
      {"indent just left of the centre", indent_code(0, 41 * 120) + text("a"), true},
      {"indent after codes", attribute_on(12) + font_change(0, 1) + indent_code(0, 1200), true},
      {"indent on the next line", text("a") + hard_return() + indent_code(0, 600), false},
      {"indent after a soft hyphen end", text("a") + bytes({0xAD}) + indent_code(0, 600), false},
      {"no indent", text("plain"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHarness h;
    h.start(text("x") + soft_return() + c.line);
    h.next();
    EXPECT_EQ(h.next().event == ev::single_indent_line, c.fires);
  }
}

// Lines of many lengths over several buffer refills and compactions: every
// single-indent line is found, wherever its indent falls, and neither a line
// with two indents nor C2h bytes inside other codes' data make one.
TEST(Events, SingleIndentLinesAreFoundAcrossTheWholeBuffer) {
  Bytes body = text("x");
  int planted = 0;
  for (int i = 0; body.size() <= 3 * wpread::kBufferSize; ++i) {
    body += soft_return();
    if (i % 7 == 3) {
      body += repeat('a', static_cast<size_t>(i % 13)) + indent_code(0, 600) + text("indented");
      ++planted;
    } else if (i % 11 == 5) {
      body += indent_code(0, 600) + indent_code(0, 600) + text("twice");
    } else if (i % 5 == 1) {
      body += tab_code(0, 0xC2C2) + text("tab");  // C2h bytes that are no indent code
    } else {
      body += repeat('b', static_cast<size_t>(20 + (i * 37) % 150));
    }
  }
  ReaderHarness h;
  h.start(body);
  int found = 0;
  for (const Seen& s : h.events()) found += s.event == ev::single_indent_line ? 1 : 0;
  EXPECT_EQ(found, planted);
}

// A code that runs past the bytes the buffer holds (the longest a length
// word allows, near the buffer's end) is skipped by reading the file again
// from its end: the bytes read in its place are searched afresh for indents.
TEST(Events, SingleIndentLineAfterACodeSkippedPastTheBuffer) {
  ReaderHarness h;
  h.start(text("x") + soft_return() + text("plain") + soft_return() +
          repeat('a', wpread::kBufferSize - 10000) + soft_return() +
          VariableCode(0xDE, 0x7F, 65539).build() + text("y") + soft_return() +
          indent_code(0, 600) + text("indented") + soft_return());
  int found = 0;
  for (const Seen& s : h.events()) found += s.event == ev::single_indent_line ? 1 : 0;
  EXPECT_EQ(found, 1);
}

TEST(Events, SingleIndentCheckUsesTheMarginsOfTheDocument) {
  ReaderHarness h;
  // Left margin 30 columns, right 10: centre 30 + (85 - 40) / 2 = 52.
  h.start(margins(3600, 1200) + text("x") + hard_return() + indent_code(0, 50 * 120) + text("a"));
  h.next();
  h.next();
  EXPECT_EQ(h.next().event, ev::single_indent_line);
}

TEST(Events, FirstLineOfTheDocumentIsChecked) {
  ReaderHarness h;
  h.start(text("Start") + indent_code(0, 1200) + text("more") + hard_return() + text("b"));
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.event, ev::single_indent_line);
  EXPECT_EQ(r.value[0], 10);
  const wpread::EventRecord& t = h.next();  // no return precedes the first line
  EXPECT_EQ(t.event, ev::text);
  EXPECT_EQ(t.text_length, 5);
  EXPECT_EQ(h.next().event, ev::indent);
  EXPECT_EQ(h.next().event, ev::text);
  EXPECT_EQ(h.next().event, ev::hard_return);
  EXPECT_EQ(h.reader().line_count(), 1);
}

TEST(Events, OnlyTheFirstTextRunIsChecked) {
  ReaderHarness h;
  // A page break is no return: from "a" the check sees two indents, from "b"
  // it would see one.
  h.start(text("a") + indent_code(0, 1200) + hard_page() + text("b") + indent_code(0, 1200));
  EXPECT_EQ(event_numbers(h.events()),
            (std::vector<int16_t>{ev::text, ev::indent, ev::hard_page, ev::text, ev::indent}));
}

TEST(Events, LongTextArrivesInWindowSizedRuns) {
  ReaderHarness h;
  Bytes body = repeat('a', 10000) + text("-") + repeat('b', 70000);
  h.start(body);
  std::vector<Seen> seen = h.events();
  size_t a = 0, b = 0;
  for (const Seen& s : seen) {
    if (s.event != ev::text) continue;
    EXPECT_LE(s.text.size(), wpread::kWindowSize);
    for (char c : s.text) (c == 'a' ? a : b)++;
  }
  EXPECT_EQ(a, 10000u);
  EXPECT_EQ(b, 70000u);
  EXPECT_GE(seen.size(), 2u + 1u + 9u);
  EXPECT_EQ(seen[0].text.size(), wpread::kWindowSize);
}

TEST(Events, UnknownVariableCodeIsRenderedAndSkipped) {
  ReaderHarness h;
  h.start(VariableCode(0xE5, 0x00, 10).build() + text("x"));
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.event, ev::unknown_code);
  EXPECT_STREQ(reinterpret_cast<const char*>(r.text), "229 0 6 0 0 0 6 0 0 229 ");
  EXPECT_EQ(h.output(), "\nUnknown WordPerfect variable-length code encountered.\n");
  EXPECT_EQ(h.next().event, ev::text);
}

TEST(Events, UnknownCodeRendersAtMost127Bytes) {
  ReaderHarness h;
  h.start(VariableCode(0xF0, 0x01, 300).build() + text("x"));
  const wpread::EventRecord& r = h.next();
  std::string rendered = reinterpret_cast<const char*>(r.text);
  size_t spaces = 0;
  for (char c : rendered) spaces += c == ' ';
  EXPECT_EQ(spaces, 127u);
  EXPECT_EQ(rendered.substr(0, 9), "240 1 40 ");
  EXPECT_EQ(h.next().event, ev::text);
}

TEST(Events, LengthWordPastTheEndEndsTheDocument) {
  ReaderHarness h;
  h.start(text("a") + VariableCode(0xD3, 0x05, 12).declared_length(40000).build() + text("zz"));
  EXPECT_EQ(h.next().event, ev::text);
  EXPECT_EQ(h.next().event, ev::line_numbering);
  EXPECT_EQ(h.next().event, ev::end_of_document);
  EXPECT_EQ(h.next().event, ev::end_of_document);
}

TEST(Events, CodeLongerThanTheWindowIsSkippedInStep) {
  // Codes of 20000 bytes, well past the window, between text in a document
  // larger than the reader's read-ahead.
  Bytes body;
  for (int i = 0; i < 12; ++i) {
    body += text("t" + std::to_string(i)) + VariableCode(0xD4, 0x01, 20000).build();
  }
  body += text("end");
  ReaderHarness h;
  h.start(body);
  std::vector<std::string> texts;
  for (const Seen& s : h.events()) {
    if (s.event == ev::text) texts.push_back(s.text);
  }
  ASSERT_EQ(texts.size(), 13u);
  EXPECT_EQ(texts[11], "t11");
  EXPECT_EQ(texts[12], "end");
}

TEST(Events, TruncatedCodeAtTheEnd) {
  for (Bytes tail :
       {bytes({0xC1, 0x00}), bytes({0xD0, 0x01, 0x0C}), bytes({0xC3}), bytes({0xC2, 0x00, 0x00})}) {
    ReaderHarness h;
    h.start(text("a") + tail);
    std::vector<Seen> seen = h.events(20);
    EXPECT_LT(seen.size(), 20u);
    EXPECT_EQ(h.next().event, ev::end_of_document);
  }
}

TEST(Events, RecordClearsTheFirstTwentyWordsOnly) {
  ReaderHarness h;
  std::vector<uint16_t> positions;
  for (uint16_t i = 1; i <= 30; ++i) positions.push_back(static_cast<uint16_t>(i * 120));
  h.start(tab_set(positions, {}) + text("a"));
  ASSERT_EQ(h.next().event, ev::tab_set);
  EXPECT_EQ(h.reader().record().text_length, 30);
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.value[5], 0);
  EXPECT_EQ(r.value[25], 26);  // left from the tab set
}

}  // namespace
}  // namespace wpread_test
