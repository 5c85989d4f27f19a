// Header and footer lines: page selection, the part markers, the page number
// and date, continuation lines and the end of a header.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "reader_fixture.h"

namespace qlxread_test {
namespace {

using namespace qlxread;

const std::string K = "\x0B";
const std::string CRLF = "\r\n";

struct Case {
  const char* name;
  std::string input;
  std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Header : public ReaderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Header, States) {
  open(GetParam().input);
  EXPECT_EQ(describe(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Header,
    ::testing::Values(
        Case{"RightPagesWithColon", K + ".HR:Title" + CRLF + "body" + CRLF,
             "HEADER_BEGIN \"Title\" HARD_RETURN HF_END \"body\" HARD_RETURN END"},
        // Without the colon the byte after R and blanks is stepped over.
        Case{"RightPagesWithoutColon", K + ".HR Title" + CRLF + "body" + CRLF,
             "HEADER_BEGIN \"itle\" HARD_RETURN HF_END \"body\" HARD_RETURN END"},
        Case{"LeftAndRightParts", K + ".H:Left...Right" + CRLF + "body" + CRLF,
             "HEADER_BEGIN \"Left\" HF_PART_END HF_RIGHT \"Right\" HF_PART_END HARD_RETURN "
             "HF_END \"body\" HARD_RETURN END"},
        Case{"ThreeParts", K + ".F:L...C+++R" + CRLF,
             "FOOTER_BEGIN \"L\" HF_CENTRE \"C\" HF_PART_END HF_RIGHT \"R\" HF_PART_END "
             "HARD_RETURN END"},
        Case{"CentredPageNumber", K + ".H:+++$$$+++" + CRLF + "b" + CRLF,
             "HEADER_BEGIN HF_CENTRE \"\\x02\" HF_PART_END HARD_RETURN HF_END \"b\" HARD_RETURN "
             "END"},
        Case{"MarkerWithNothingAfterIt", K + ".H:Left...   " + CRLF + "b" + CRLF,
             "HEADER_BEGIN \"Left\" HARD_RETURN HF_END \"b\" HARD_RETURN END"},
        Case{"PageNumberInText", K + ".H:Page $$$ of" + CRLF + "b" + CRLF,
             "HEADER_BEGIN \"Page \\x02\" \" of\" HARD_RETURN HF_END \"b\" HARD_RETURN END"},
        Case{"Date", K + ".F:Date $$today$$ end" + CRLF + "b" + CRLF,
             "FOOTER_BEGIN \"Date \" DATE \" end\" HARD_RETURN HF_END \"b\" HARD_RETURN END"},
        Case{"SingleDollarIsText", K + ".H:Cost $5" + CRLF + "b" + CRLF,
             "HEADER_BEGIN \"Cost $5\" HARD_RETURN HF_END \"b\" HARD_RETURN END"},
        Case{"UnclosedDateDropsItsText", K + ".H:a $$b" + CRLF + "c" + CRLF,
             "HEADER_BEGIN \"a \" \"\" HARD_RETURN HF_END \"c\" HARD_RETURN END"},
        Case{"OutsideAHeaderDollarsAreText", "$$$ $$x$$" + CRLF, "\"$$$ $$x$$\" HARD_RETURN END"},
        // Font references in header text, first and after text; any other
        // "<" is text.
        Case{"FontReferences", K + ".H:<<00>>Left <<01>>x <y" + CRLF + "b" + CRLF,
             "HEADER_BEGIN FONT_REFERENCE(0) \"Left \" FONT_REFERENCE(1) \"x <y\" HARD_RETURN "
             "HF_END \"b\" HARD_RETURN END"}));

INSTANTIATE_TEST_SUITE_P(
    Continuation, Header,
    ::testing::Values(
        Case{"TwoLinesOneHeader", K + ".H:One" + CRLF + K + ".H:Two" + CRLF + "b" + CRLF,
             "HEADER_BEGIN \"One\" HARD_RETURN \"Two\" HARD_RETURN HF_END \"b\" HARD_RETURN END"},
        Case{"RightLineEndsEveryPageHeader", K + ".H:One" + CRLF + K + ".HR:Two" + CRLF,
             "HEADER_BEGIN \"One\" HARD_RETURN HF_END HEADER_BEGIN \"Two\" HARD_RETURN END"},
        Case{"EveryPageLineContinuesRightHeader",
             K + ".HR:One" + CRLF + K + ".H:Two" + CRLF + K + ".HR:Three" + CRLF + "b" + CRLF,
             "HEADER_BEGIN \"One\" HARD_RETURN \"Two\" HARD_RETURN \"Three\" HARD_RETURN HF_END "
             "\"b\" HARD_RETURN END"},
        Case{"OffLineEndsHeader", K + ".H:One" + CRLF + K + ".HN" + CRLF,
             "HEADER_BEGIN \"One\" HARD_RETURN HF_END HEADER_OFF END"},
        Case{"FooterLineEndsHeader", K + ".H:One" + CRLF + K + ".F:Two" + CRLF,
             "HEADER_BEGIN \"One\" HARD_RETURN HF_END FOOTER_BEGIN \"Two\" HARD_RETURN END"},
        Case{"EmptyHeaderEndsAtOnce", K + ".H:" + CRLF + "body" + CRLF,
             "HEADER_BEGIN HF_END \"body\" HARD_RETURN END"},
        Case{"EmptyFirstLineBeforeAnotherHeaderLine", K + ".H:" + CRLF + K + ".H:Two" + CRLF,
             "HEADER_BEGIN HARD_RETURN \"Two\" HARD_RETURN END"},
        Case{"DiscontinueFooter", K + ".FQ" + CRLF + "b" + CRLF,
             "FOOTER_BEGIN HARD_RETURN HF_END \"b\" HARD_RETURN END"},
        Case{"FontsInsideParts",
             K +
                 ".H:\x02"
                 "B\x02...x" +
                 CRLF,
             "HEADER_BEGIN FONT_ON(B) \"B\" FONT_OFF(B) HF_PART_END HF_RIGHT \"x\" HF_PART_END "
             "HARD_RETURN END"}));

TEST_F(ReaderTest, HeaderPageSelections) {
  open(K + ".H:a" + CRLF + K + ".HL:b" + CRLF + K + ".HQ" + CRLF + K + ".HN" + CRLF + K + ".H x" +
       CRLF);
  std::vector<int16_t> selections;
  for (const Step& s : run())
    if (s.state == ST_HEADER_BEGIN) selections.push_back(s.value);
  // .H with another byte keeps the selection the last command left (-1 after .HN).
  EXPECT_EQ(selections, (std::vector<int16_t>{1, 4, 0, -1}));
}

TEST_F(ReaderTest, BlankFirstFooterLineMarksItsLineEnd) {
  open(K + ".F:   " + CRLF + K + ".F:Page" + CRLF);
  run();
  EXPECT_TRUE(reader_->header_footer().footer_return_skip);
  reader_->reset();
  open(K + ".F:Page" + CRLF);
  run();
  EXPECT_FALSE(reader_->header_footer().footer_return_skip);
}

TEST_F(ReaderTest, HeaderWithoutLineEndAtTheEndOfTheFile) {
  open(K + ".H:abc...def");
  EXPECT_EQ(describe(), "HEADER_BEGIN \"abc\" HF_PART_END HF_RIGHT \"def\" END");
}

// The window moves while a header line is read: the part markers and the
// cut must follow the bytes.
TEST_F(ReaderTest, HeaderPartsAcrossAWindowMove) {
  const std::string line(48, 'x');
  // The first reads fill the buffer; the bytes move once fewer than a
  // window's worth of them are left ahead of the position.
  const size_t move_at = qlxread::kBufferBytes - qlxread::kWindowBytes;
  for (size_t pad = move_at - 46; pad < move_at + 4; ++pad) {
    std::string doc;
    while (doc.size() + line.size() + 2 < pad) doc += line + CRLF;
    doc += std::string(pad - doc.size(), 'y') + CRLF;
    doc += K + ".H:Left...Centre...Right" + CRLF + "body" + CRLF;
    while (doc.size() < qlxread::kBufferBytes + 16000) doc += line + CRLF;
    reader_->reset();
    open(doc);
    const auto steps = run();
    std::string tail;
    bool in_header = false;
    for (const Step& s : steps) {
      if (s.state == ST_HEADER_BEGIN) in_header = true;
      if (in_header && s.state != ST_NONE) tail += describe({s}) + " ";
      if (s.state == ST_HF_END) break;
    }
    EXPECT_EQ(tail,
              "HEADER_BEGIN \"Left\" HF_CENTRE \"Centre\" HF_PART_END HF_RIGHT \"Right\" "
              "HF_PART_END HARD_RETURN HF_END ")
        << "padding " << pad;
  }
}

// Runs of ten or more equal bytes written as {byte*count}.
std::string squeeze(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    size_t j = i;
    while (j < s.size() && s[j] == s[i]) ++j;
    if (j - i >= 10) {
      out += "{" + std::string(1, s[i]) + "*" + std::to_string(j - i) + "}";
    } else {
      out.append(s, i, j - i);
    }
    i = j;
  }
  return out;
}

// A header line longer than the window keeps, in the header, what one window
// holds from the start of its text (8191 bytes, the last one making room for
// the cut); the rest of that line is dropped and the document goes on after it.
TEST_F(ReaderTest, HeaderLineLongerThanTheWindow) {
  const Case cases[] = {
      {"OnePart", K + ".H:" + std::string(10000, 'a') + CRLF + "body" + CRLF,
       "HEADER_BEGIN \"{a*8191}\" HARD_RETURN HF_END \"body\" HARD_RETURN END"},
      // Longer than the whole input buffer: dropped over several refills.
      {"LongerThanTheBuffer",
       K + ".H:" + std::string(3 * qlxread::kBufferBytes, 'a') + CRLF + "body" + CRLF,
       "HEADER_BEGIN \"{a*8191}\" HARD_RETURN HF_END \"body\" HARD_RETURN END"},
      // The right part runs past the window; the next footer line continues.
      {"RightPartAndContinuation",
       K + ".F:Left...Right" + std::string(10000, 'r') + CRLF + K + ".F:Two" + CRLF + "body" + CRLF,
       "FOOTER_BEGIN \"Left\" HF_PART_END HF_RIGHT \"Right{r*8179}\" HF_PART_END HARD_RETURN "
       "\"Two\" HARD_RETURN HF_END \"body\" HARD_RETURN END"},
      // A marker beyond the window is not seen: the line is one part.
      {"MarkerBeyondTheWindow", K + ".H:" + std::string(9000, 'a') + "...b" + CRLF + "c" + CRLF,
       "HEADER_BEGIN \"{a*8191}\" HARD_RETURN HF_END \"c\" HARD_RETURN END"},
      {"LastLineWithoutLineEnd", K + ".H:" + std::string(20000, 'a'),
       "HEADER_BEGIN \"{a*8191}\" HARD_RETURN END"},
      // Exactly what the window holds, CR LF just behind it: nothing is lost.
      {"LineFillingTheWindow", K + ".H:" + std::string(8191, 'a') + CRLF + "body" + CRLF,
       "HEADER_BEGIN \"{a*8191}\" HARD_RETURN HF_END \"body\" HARD_RETURN END"},
  };
  for (const Case& c : cases) {
    reader_->reset();
    open(c.input);
    EXPECT_EQ(squeeze(describe()), c.expected) << c.name;
  }
}

// A fuzz-grown document whose header line reaches its centre part only after
// other lines (an .EK line, a tab-marker line) have refilled the buffer: the
// compaction leaves the part's first marker before the buffer start. The
// position stays where it is; it used to jump to the window's end, and the
// 8 KB that followed were lost, with 3 of the file's 10 "phOeerations".
// The file was grown against a buffer of four windows; plain lines in front
// of it bring its bytes to the same place in a buffer of any size.
TEST_F(ReaderTest, HeaderMarkerLeftBehindByTheCompactionMovesNothing) {
  std::ifstream file(std::string(WPQLX_SOURCE_DIR) +
                         "/fuzz/regressions/fuzz_qlx2wp/header-centre-marker-behind-compaction",
                     std::ios::binary);
  const std::string grown{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  constexpr size_t kGrownBuffer = 4 * qlxread::kWindowBytes;
  ASSERT_GT(grown.size(), kGrownBuffer);
  std::string input;
  while (input.size() + kGrownBuffer < qlxread::kBufferBytes) {
    const size_t left = qlxread::kBufferBytes - kGrownBuffer - input.size();
    input += std::string(std::min<size_t>(48, left - 2), 'w') + CRLF;
  }
  ASSERT_EQ(input.size() + kGrownBuffer, qlxread::kBufferBytes);
  input += grown;
  auto count = [](const std::string& s) {
    size_t n = 0;
    for (size_t at = s.find("phOeerations"); at != std::string::npos;
         at = s.find("phOeerations", at + 1))
      ++n;
    return n;
  };
  ASSERT_EQ(count(input), 10u);
  open(input);
  EXPECT_EQ(count(describe()), 10u);
}

}  // namespace
}  // namespace qlxread_test
