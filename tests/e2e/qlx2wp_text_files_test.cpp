// qlx2wp on plain text written on Linux, whose lines end in LF alone: the
// WordPerfect document is the one written for the same text with CR LF line
// ends, whether the text comes from a file or from a pipe. Text with tabbed
// columns keeps its words apart and its columns at the tab stops on the way
// to WordPerfect and back, and a word hyphenated at a line end stays whole.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "e2e/qlx2wp_support.h"

namespace qlx2wp_e2e {
namespace {

TEST(Qlx2WpTextFiles, LfTextGivesTheDocumentOfItsCrLfTwin) {
  Workspace ws;
  std::string lf, crlf;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "Line " + std::to_string(i) + " of a plain text file";
    const bool paragraph_end = i % 10 == 9;
    lf += line + (paragraph_end ? "\n\n" : "\n");
    crlf += line + (paragraph_end ? "\r\n\r\n" : "\r\n");
  }
  ws.write("lf.txt", lf);
  ws.write("crlf.txt", crlf);
  // 5.0 reads its input twice (the styles first), 5.1 once.
  for (const char* version : {"/50", "/51"}) {
    ASSERT_EQ(ws.run("qlx2wp", {"crlf.txt", "crlf.wp", "/e", version}).exit_code, 0);
    ASSERT_EQ(ws.run("qlx2wp", {"lf.txt", "lf.wp", "/e", version}).exit_code, 0);
    EXPECT_EQ(ws.read("lf.wp"), ws.read("crlf.wp")) << version;
  }

  // The same text through a pipe.
  ASSERT_EQ(mkfifo(ws.path("pipe.txt").c_str(), 0600), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    FILE* f = std::fopen(ws.path("pipe.txt").c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(lf.data(), 1, lf.size(), f) == lf.size();
    _exit(f != nullptr && std::fclose(f) == 0 && ok ? 0 : 1);
  }
  const auto result = ws.run("qlx2wp", {"pipe.txt", "pipe.wp", "/e"});
  int status = 0;
  waitpid(writer, &status, 0);
  ASSERT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(ws.read("pipe.wp"), ws.read("crlf.wp"));
}

// The columns of a Quillex line: bytes of 32 and above and tab-stop markers
// count, as the Quillex reader counts them.
std::vector<int> marker_columns(const std::string& line, int& first_text) {
  std::vector<int> columns;
  int column = 0;
  first_text = -1;
  for (unsigned char c : line) {
    if (c == 14) columns.push_back(column);
    if (c > ' ' && first_text < 0) first_text = column;
    if (c >= 32 || c == 14) ++column;
  }
  return columns;
}

TEST(Qlx2WpTextFiles, TabbedColumnsKeepTheirWordsAndStandAtTheTabStops) {
  if (!have_peer_reader()) GTEST_SKIP() << "wpd2text (libwpd-tools) is not installed";
  const std::string table =
      "Name\tAge\tCity\n"
      "Alice\t30\tLondon\n"
      "Bob\t4\tNew York\n"
      "Christopher\t101\tRio\n";
  const std::string licence =
      "Terms and conditions for use\n"
      "\n"
      "Term\t\tMeaning\n"
      "Licensor\tthe copyright holder\n"
      "You\t\tthe person who uses the work\n"
      "\tWork\tthe program under this licence\n"
      "Source\t\tthe form for making changes\n";
  for (const auto& [name, text] : {std::pair{"table", table}, std::pair{"licence", licence}}) {
    SCOPED_TRACE(name);
    Workspace ws;
    ws.write("in.txt", text);
    ASSERT_EQ(ws.run("qlx2wp", {"in.txt", "out.wp", "/e"}).exit_code, 0);
    const PeerText peer = peer_read(ws.path("out.wp"));
    ASSERT_EQ(peer.exit_code, 0);
    EXPECT_EQ(joined_words(peer.text), joined_words(text));

    ASSERT_EQ(ws.run("wp2qlx", {"out.wp", "back.qlx", "/e"}).exit_code, 0);
    const Bytes back_bytes = ws.read("back.qlx");
    const std::string back(back_bytes.begin(), back_bytes.end());
    std::string back_text;
    size_t tabbed_lines = 0;
    for (size_t start = 0, end; (end = back.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      const std::string line = back.substr(start, end - start);
      if (!line.empty() && line[0] == '\x0b') continue;  // rulers and dot commands
      back_text += line + "\n";
      // WordPerfect's tab stops, every half inch from the paper edge, are
      // columns 5k - 3 of a line that starts at the left margin of 0.3 inch:
      // every tab-stop marker stands there, and a line that began with a tab
      // has its text there.
      int first_text = 0;
      const std::vector<int> columns = marker_columns(line, first_text);
      for (int c : columns) {
        EXPECT_EQ((c + 3) % 5, 0) << "marker at " << c << " in " << line;
      }
      if (first_text > 0) {
        EXPECT_EQ((first_text + 3) % 5, 0) << line;
      }
      if (!columns.empty() || first_text > 0) ++tabbed_lines;
    }
    EXPECT_EQ(joined_words(back_text), joined_words(text));
    EXPECT_GE(tabbed_lines, 4u);
  }
}

TEST(Qlx2WpTextFiles, AWordHyphenatedAtAWrappedLineEndStaysOneWord) {
  if (!have_peer_reader()) GTEST_SKIP() << "wpd2text (libwpd-tools) is not installed";
  Workspace ws;
  ws.write("in.qlx",
           "A line long enough to wrap where it ends, with its forward-\r\n"
           "references and a second line long enough to wrap at the charac\x1d\r\n"
           "ters of the word.\r\n");
  ASSERT_EQ(ws.run("qlx2wp", {"in.qlx", "out.wp", "/e"}).exit_code, 0);
  const PeerText peer = peer_read(ws.path("out.wp"));
  ASSERT_EQ(peer.exit_code, 0);
  const std::vector<std::string> got = words(peer.text);
  EXPECT_NE(std::find(got.begin(), got.end(), "forward-references"), got.end()) << peer.text;
  // The soft hyphen stays in the word as the peer shows it (U+00AD).
  EXPECT_NE(std::find(got.begin(), got.end(),
                      "charac\xc2\xad"
                      "ters"),
            got.end())
      << peer.text;
}

}  // namespace
}  // namespace qlx2wp_e2e
