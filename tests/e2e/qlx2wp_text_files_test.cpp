// qlx2wp on plain text written on Linux, whose lines end in LF alone: the
// WordPerfect document is the one written for the same text with CR LF line
// ends, whether the text comes from a file or from a pipe.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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

}  // namespace
}  // namespace qlx2wp_e2e
