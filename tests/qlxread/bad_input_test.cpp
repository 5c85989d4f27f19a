// Malformed input: every byte value in every position of a document that
// uses most constructs, random documents built from construct fragments, and
// constructs cut off by the end of the file. The reader must reach ST_END (or
// stop with one of its fatal messages) with every state's data inside its
// limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "reader_fixture.h"

namespace qlxread_test {
namespace {

using namespace qlxread;

const std::string K = "\x0B";
const std::string CRLF = "\r\n";

// Runs the reader over the bytes; returns an empty string when it ended with
// ST_END or a fatal ruler message, else what went wrong.
class BadInput : public ReaderTest {
 protected:
  std::string check(const std::string& bytes) {
    // One file, rewritten in place and read again from its start.
    if (writer_ < 0) {
      writer_ = ::open(path_.c_str(), O_WRONLY);
      if (writer_ < 0 || !input_.open(path_)) return "cannot open";
    }
    if (::ftruncate(writer_, 0) != 0 ||
        ::pwrite(writer_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        !input_.seek(0))
      return "cannot write";
    reader_->reset();
    reader_->attach(input_);
    try {
      reader_->check_input();
      reader_->start_document();
      for (size_t n = 0; n < 4 * bytes.size() + 100; ++n) {
        const StateRecord& r = reader_->record();
        if (r.state == ST_END) return "";
        if (r.length > kWindowBytes) return "length beyond the window";
        if ((r.state == ST_TAB_STOPS || r.state == ST_DOT_TT_CODES) && r.length > 40)
          return "more than 40 values";
        if (reader_->unread_length() > kWindowBytes) return "window too large";
        reader_->next_state();
      }
      return "no ST_END";
    } catch (const shell::FatalError& e) {
      const std::string what = e.what();
      if (what == "Ruler line too long, please shorten ruler and rerun filter") return "";
      if (what == "Input file is not a Quillex or ASCII file" &&
          bytes.find('\0') != std::string::npos)
        return "";
      return "fatal: " + what;
    }
  }

  ~BadInput() override {
    if (writer_ >= 0) ::close(writer_);
  }

  qlxbuild::TempFile scratch_{""};
  std::string path_ = scratch_.path();
  int writer_ = -1;
};

std::string sample_document() {
  std::string d;
  d += K + "--P-L-----@12i---J" + CRLF;
  d += "  Para\x02"
       "bold\x02 -text\xFA\xFF\x82" +
       CRLF;
  d += "line\x0E two  x\x0E next" + CRLF;
  d += K + ".H:Left...C$$$+++R $$d$$" + CRLF;
  d += K + ".HR:more" + CRLF;
  d += K + ".XT:1.5i" + CRLF + K + ".XB:2c" + CRLF;
  d += K + ".DD" + CRLF +
       "\x11"
       "12. note\x14" +
       CRLF + K + ".DQ" + CRLF;
  d += K + ".S: 6" + CRLF + "a\tb" + CRLF + K + ".EK:3" + CRLF;
  d += K + "E---R" + CRLF + "1.  x" + CRLF + "    y" + CRLF;
  d += K + ".TT: 27,\"q\"" + CRLF + K + ".N:-2" + CRLF + "\x0C\x0F" + CRLF + "end";
  return d;
}

TEST_F(BadInput, EveryByteValueInEveryPosition) {
  const std::string base = sample_document();
  ASSERT_EQ(check(base), "");
  for (size_t p = 0; p < base.size(); ++p) {
    for (int v = 0; v < 256; ++v) {
      std::string bytes = base;
      bytes[p] = static_cast<char>(v);
      const std::string problem = check(bytes);
      if (!problem.empty()) {
        ADD_FAILURE() << problem << " with byte " << v << " at " << p;
        return;
      }
    }
  }
}

TEST_F(BadInput, RandomDocumentsFromFragments) {
  const std::vector<std::string> fragments = {
      "text ",
      "  ",
      "   ",
      CRLF,
      "\r",
      "\n",
      "\x14",
      "\x0E",
      "\x0E ",
      "\x02",
      "\x11",
      "\x11"
      "123",
      "\x08",
      "\x0C",
      "\x0C\x0F",
      "\t",
      "\xFF",
      "-",
      "$",
      "$$",
      "$$$",
      "...",
      "+++",
      std::string(1, 0),
      K,
      K + ".",
      K + ".H:",
      K + ".HR:",
      K + ".HL",
      K + ".HQ",
      K + ".F:",
      K + ".FQ",
      K + ".H N",
      K + ".XT:1i",
      K + ".XB:",
      K + ".DD",
      K + ".DE",
      K + ".DQ",
      K + ".D",
      K + ".DF:x",
      K + ".S: 6",
      K + ".EK:1",
      K + ".TT:1,2",
      K + ".TT:\"",
      K + ".TI",
      K + ".N:+",
      K + ".I:",
      K + ".K:",
      K + "..",
      K + ".R:",
      K + ".Q:b",
      K + ".W:",
      K + ".L:9",
      K + "L---R",
      K + "E---R",
      K + "G--R",
      K + "H--R",
      K + "I-R",
      K + "V",
      K + "S",
      K + "@",
      K + "@12",
      K + "@0u",
      K + "D",
      K + "C",
  };
  std::mt19937 random(20261220);
  for (int doc = 0; doc < 3000; ++doc) {
    std::string bytes;
    const int pieces = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < pieces; ++i) bytes += fragments[random() % fragments.size()];
    const std::string problem = check(bytes);
    if (!problem.empty()) {
      ADD_FAILURE() << problem << " in document " << doc;
      return;
    }
  }
}

TEST_F(BadInput, ConstructsCutOffByTheEndOfTheFile) {
  for (const std::string& end :
       std::vector<std::string>{K + ".",          K + ".X",
                                K + ".XT:1",      K + ".XT:1i" + CRLF + K + ".X",
                                K + ".H:abc",     K + ".H:a...b...",
                                K + ".H:$$",      K + ".H:$$$",
                                K + ".DF: text",  K + ".TT: 1,2,",
                                K + ".TT: \"abc", K + ".T: x",
                                K + ".N:-",       K + "..",
                                K + ".D",         K + ".DB",
                                K + ".EK",        "\x11",
                                "\x0E",           "\x0C",
                                "a\x14",          K + ".S:6" + CRLF + "a" + CRLF,
                                K + "V",          K + "E--R" + CRLF + "1. "}) {
    EXPECT_EQ(check("text" + CRLF + end), "") << "ending " << end;
  }
}

TEST_F(BadInput, LongLines) {
  // A text line, a header line and a marker line far longer than the window.
  EXPECT_EQ(check(std::string(30000, 'a') + CRLF + "b" + CRLF), "");
  EXPECT_EQ(check(K + ".H:" + std::string(20000, 'h') + "..." + "r" + CRLF + "b" + CRLF), "");
  std::string markers;
  for (int i = 0; i < 5000; ++i) markers += "w \x0E";
  EXPECT_EQ(check("x" + CRLF + markers + CRLF), "");
  // Spaces far beyond a 16-bit column under an H ruler.
  EXPECT_EQ(check(K + "H---R" + CRLF + std::string(9000, ' ') + "x" + CRLF + "y" + CRLF), "");
}

// A Ctrl-T inside header text that is not followed by CR LF makes the rest of
// the header line the next line, which is rewritten as a marker line while
// the part's cut lies in it.
TEST_F(BadInput, ParagraphEndInsideAHeaderPart) {
  EXPECT_EQ(check(K + ".F.\x14 A\n\x0E\r"), "");  // the cut byte moved with the rewrite
  EXPECT_EQ(check(K + ".H:ab\x14xz   y\x0E z" + CRLF + "body" + CRLF), "");
  EXPECT_EQ(check(K + ".H:ab\x14xz   y\x0E z...r" + CRLF + "body" + CRLF), "");
  EXPECT_EQ(check(K + "E---R" + CRLF + K + ".H:ab\x14xz   y" + CRLF + "body" + CRLF), "");
}

TEST_F(BadInput, HeaderWithoutEnd) {
  open(K + ".H:one" + CRLF + K + ".H:two");
  EXPECT_EQ(describe(), "HEADER_BEGIN \"one\" HARD_RETURN \"two\" END");
}

}  // namespace
}  // namespace qlxread_test
