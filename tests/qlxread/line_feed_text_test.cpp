// Text whose lines end in LF alone, as text files on Linux do: the reader
// hands on the same states as for the same text with CR LF line ends, while
// a file that shows a CR in its first window keeps the rule that a lone LF
// ends no line.
#include <gtest/gtest.h>

#include <string>

#include "reader_fixture.h"

namespace qlxread_test {
namespace {

const std::string K = "\x0B";  // Ctrl-K

// The text with CR in front of every LF that does not follow a CR.
std::string with_crlf(const std::string& lf_text) {
  std::string out;
  for (size_t i = 0; i < lf_text.size(); ++i) {
    if (lf_text[i] == '\n' && (i == 0 || lf_text[i - 1] != '\r')) out += '\r';
    out += lf_text[i];
  }
  return out;
}

// Lines of words of varying lengths up to `size` bytes, each ended by LF.
std::string lf_lines(size_t size) {
  std::string out;
  for (int line = 0; out.size() < size; ++line) {
    out += std::string(1 + line % 7, ' ' + 1 + line % 90) + " words of line " +
           std::to_string(line) + (line % 5 == 4 ? "\n\n" : "\n");
  }
  out.resize(size);
  return out;
}

// `shift` bytes, then 60 KB of three-byte lines ended by CR LF.
std::string crlf_lines(size_t shift) {
  std::string out(shift, 'y');
  while (out.size() < 60000) out += "x\r\n";
  return out;
}

struct LfCase {
  const char* name;
  std::string text;
};

void PrintTo(const LfCase& c, std::ostream* os) {
  *os << c.name;
}

class LineFeedText : public ReaderTest, public ::testing::WithParamInterface<LfCase> {
 protected:
  std::string states_of(const std::string& bytes) {
    open(bytes);
    return describe();
  }
};

TEST_P(LineFeedText, GivesTheStatesOfTheSameTextWithCrLf) {
  const std::string& text = GetParam().text;
  const std::string expected = states_of(with_crlf(text));
  ASSERT_NE(expected.find("_RETURN"), std::string::npos) << expected.substr(0, 200);
  EXPECT_EQ(states_of(text), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LineFeedText,
    ::testing::Values(LfCase{"Paragraphs", "one\ntwo\nthree\n\nnext paragraph\nlast line"},
                      LfCase{"RulerDotCommandsAndHeader", K + "L----N-----R\n" + K +
                                                              ".H:Page head\nfirst\nsecond\n" + K +
                                                              ".+\na\nb\n"},
                      LfCase{"TabStopMarkers", "name\x0E  value\x0E\nnext\n"},
                      // Far longer than the buffer: the line feeds of every refill get their CRs.
                      LfCase{"LongerThanTheBuffer", lf_lines(3 * qlxread::kBufferBytes)},
                      // A CR LF further on, after the first window, stays one line end.
                      LfCase{"CrLfAfterTheFirstWindow", lf_lines(9000) + "x\r\ny\nz\n"},
                      // After the first window every line ends in CR LF; over the three
                      // shifts, one read of the file ends between a CR and its LF.
                      LfCase{"CrLfLinesShift0", lf_lines(8192) + crlf_lines(0)},
                      LfCase{"CrLfLinesShift1", lf_lines(8192) + crlf_lines(1)},
                      LfCase{"CrLfLinesShift2", lf_lines(8192) + crlf_lines(2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, ACrInTheFirstWindowKeepsLoneLfsIgnored) {
  open("a\nb\nc\x0D");
  EXPECT_EQ(describe(), "\"a\" \"b\" \"c\" FONT_ON(X) END");
}

}  // namespace
}  // namespace qlxread_test
