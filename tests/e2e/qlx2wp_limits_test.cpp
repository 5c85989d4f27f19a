// qlx2wp on documents whose headers and notes are larger than one enclosing
// WordPerfect code usually holds: the output stays well-formed and readable.
#include <algorithm>

#include "e2e/qlx2wp_support.h"

namespace qlx2wp_e2e {
namespace {

using wpwrite_test::first_malformed_code;

size_t count_of(const Bytes& b, uint8_t value) {
  return static_cast<size_t>(std::count(b.begin(), b.end(), value));
}

TEST(Qlx2WpLimits, HeaderOfTenThousandCharacters) {
  Workspace work;
  std::string input;
  for (int i = 0; i < 100; ++i) input += "\x0b.H:" + std::string(100, 'z') + "\r\n";
  input += "Body.\r\n";
  work.write("in.qlx", input);
  ASSERT_EQ(work.run("qlx2wp", {"in.qlx", "out.wp", "/e"}).exit_code, 0);
  const Bytes out = work.read("out.wp");
  EXPECT_EQ(first_malformed_code(out, 76), -1);
  EXPECT_EQ(count_of(out, 'z'), 10000u);  // the whole header, in one code
  if (have_peer_reader()) {
    EXPECT_EQ(peer_read(work.path("out.wp")).exit_code, 0);
  }
}

// One header line longer than the reader's 8192-byte window: the header
// keeps what the window held (8191 characters), the rest of that line is
// dropped, and none of it lands in the body.
TEST(Qlx2WpLimits, HeaderLineLongerThanTheWindow) {
  Workspace work;
  work.write("in.qlx", "\x0b.H:" + std::string(10000, 'z') + "\r\nBody.\r\n");
  ASSERT_EQ(work.run("qlx2wp", {"in.qlx", "out.wp", "/e"}).exit_code, 0);
  const Bytes out = work.read("out.wp");
  EXPECT_EQ(first_malformed_code(out, 76), -1);
  EXPECT_EQ(count_of(out, 'z'), 8191u);
  // All of them inside the header code, which ends before the body text.
  const uint8_t head[] = {0xD5, 0x00};
  const auto code = std::search(out.begin(), out.end(), std::begin(head), std::end(head));
  ASSERT_NE(code, out.end());
  ASSERT_GE(out.end() - code, 4);
  const auto code_end = code + 4 + (code[2] | (code[3] << 8));
  ASSERT_LE(code_end, out.end());
  EXPECT_EQ(static_cast<size_t>(std::count(code, code_end, 'z')), 8191u);
  const std::string body = "Body.";
  EXPECT_NE(std::search(code_end, out.end(), body.begin(), body.end()), out.end());
  if (have_peer_reader()) {
    const PeerText peer = peer_read(work.path("out.wp"));
    EXPECT_EQ(peer.exit_code, 0);
    EXPECT_NE(peer.text.find("Body."), std::string::npos);
  }
}

// A footnote of 100 KB is more than a WordPerfect code can carry (its length
// word is 16 bits): the note keeps what fits, and the text after it is intact.
TEST(Qlx2WpLimits, FootnoteOfOneHundredKilobytes) {
  Workspace work;
  std::string input = "Text.\r\n\x0b.DD\r\n";
  for (int i = 0; i < 1500; ++i) input += std::string(65, 'z') + " line\r\n";
  input += "\x0b.DQ\r\nAfter the note.\r\n";
  ASSERT_GT(input.size(), 100000u);
  work.write("in.qlx", input);
  ASSERT_EQ(work.run("qlx2wp", {"in.qlx", "out.wp", "/e"}).exit_code, 0);
  const Bytes out = work.read("out.wp");
  EXPECT_EQ(first_malformed_code(out, 76), -1);
  EXPECT_GT(count_of(out, 'z'), 55000u);
  const std::string tail = "After the note.";
  EXPECT_NE(std::search(out.begin(), out.end(), tail.begin(), tail.end()), out.end());
  if (have_peer_reader()) {
    const PeerText peer = peer_read(work.path("out.wp"));
    EXPECT_EQ(peer.exit_code, 0);
    EXPECT_NE(peer.text.find("After the note."), std::string::npos);
  }
}

}  // namespace
}  // namespace qlx2wp_e2e
