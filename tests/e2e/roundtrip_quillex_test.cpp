// The round trip from the Quillex side: a Quillex document goes through
// qlx2wp and back through wp2qlx, and every text line comes back as a line of
// its own, with its words in order, in the place it had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/qlx2wp_support.h"

namespace qlx2wp_e2e {
namespace {

// The words of each line that holds text; command lines (Ctrl-K) and the
// Quillex control bytes below 32 are left out.
std::vector<std::string> text_lines(const std::string& doc) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < doc.size()) {
    size_t end = doc.find("\r\n", at);
    if (end == std::string::npos) end = doc.size();
    const std::string line = doc.substr(at, end - at);
    at = end + 2;
    if (!line.empty() && line[0] == '\x0b') continue;
    std::string words, word;
    for (char c : line + " ") {
      if (static_cast<unsigned char>(c) > ' ') {
        word += c;
      } else if (!word.empty()) {
        words += (words.empty() ? "" : " ") + word;
        word.clear();
      }
    }
    if (!words.empty()) lines.push_back(words);
  }
  return lines;
}

// qlx2wp writes a Quillex tab as a WordPerfect centring tab with no end code
// after its text; the text after it used to be held past the line end and
// came out later, run together with the text of other tab lines.
TEST(RoundTripQuillex, LinesThatStartWithATabStayInTheirPlace) {
  Workspace ws;
  std::string doc;
  for (int i = 0; i < 40; ++i) {
    doc += "\tParagraph " + std::to_string(i) + " starts after a tab\r\n";
    doc += "and goes on here, line " + std::to_string(i) + ".\r\n\r\n";
  }
  ws.write("in.qlx", doc);
  ASSERT_EQ(ws.run("qlx2wp", {"in.qlx", "mid.wp", "/e"}).exit_code, 0);
  ASSERT_EQ(ws.run("wp2qlx", {"mid.wp", "back.qlx", "/e"}).exit_code, 0);
  const Bytes back = ws.read("back.qlx");
  EXPECT_EQ(text_lines(std::string(back.begin(), back.end())), text_lines(doc));
}

}  // namespace
}  // namespace qlx2wp_e2e
