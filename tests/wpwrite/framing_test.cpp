// The file header, the two prefix forms and the notice comment.
#include "wpwrite/writer_fixture.h"
#include "support/fatal_report.h"

namespace wpwrite_test {
namespace {

// 81 characters. With 3 data bytes before them and 4 framing bytes at each end, they make the
// 92-byte notice that the size checks below count on.
constexpr std::string_view kNoticeText =
    "Check the end of the WordPerfect document for information about undefined\nfonts.\n";

// Little-endian; the caller must make sure that four bytes exist at the offset. The top byte is
// cast before its shift because 0x80 or more shifted by 24 does not fit a signed int.
uint32_t le32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const Bytes& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// One index entry, stored as 10 bytes: type at 0, length at 2, offset at 6, the last counted from
// the start of the file. It is decoded field by field, since the struct in memory need not have
// that packed layout.
struct Entry {
  uint16_t type;
  uint32_t length;
  uint32_t offset;
};

// Walks the chain of index blocks from offset 16.
std::vector<std::pair<uint32_t, std::vector<Entry>>> index_blocks(const Bytes& file) {
  std::vector<std::pair<uint32_t, std::vector<Entry>>> blocks;
  uint32_t at = 16;
  // A link of 0 ends the chain. The size check keeps the reads inside the file, and the limit of
  // 20 blocks stops a chain that loops back on itself.
  while (at != 0 && at + 50 <= file.size() && blocks.size() < 20) {
    EXPECT_EQ(le16(file, at), 0xFFFB);
    EXPECT_EQ(le16(file, at + 2), 5);
    // 10 bytes of block header plus four entries of 10 bytes.
    EXPECT_EQ(le16(file, at + 4), 50);
    std::vector<Entry> entries;
    for (size_t k = 0; k < 4; ++k) {
      size_t e = at + 10 + 10 * k;
      entries.push_back({le16(file, e), le32(file, e + 2), le32(file, e + 6)});
    }
    blocks.emplace_back(at, entries);
    at = le32(file, at + 6);
  }
  return blocks;
}

TEST_F(WriterTest, FixedPrefixThenNotice) {
  start();
  Bytes file = file_bytes();
  // The 16-byte file header gives the body start, 0x4C = 76. The index block at 16 lists packet 6
  // (8 bytes at 66) and packet 8 (2 bytes at 74); the 20 zeros added below are its two empty
  // entries.
  const Bytes prefix = {0xFF, 0x57, 0x50, 0x43, 0x4C, 0, 0, 0, 1, 0x0A, 0,    1, 0, 0, 0, 0,
                        0xFB, 0xFF, 5,    0,    0x32, 0, 0, 0, 0, 0,    6,    0, 8, 0, 0, 0,
                        0x42, 0,    0,    0,    8,    0, 2, 0, 0, 0,    0x4A, 0, 0, 0};
  Bytes expected = prefix + wpbuild::repeat(0, 20) + Bytes{8, 0, 0x7C, 0, 0x78, 0, 0, 0, 0, 0} +
                   notice(2, kNoticeText);
  EXPECT_EQ(file, expected);
  EXPECT_EQ(file.size(), 76u + 92u);
  EXPECT_EQ(le16(file, 78), 88);  // the notice's length word
  EXPECT_EQ(reader_.restarts, 0);
}

TEST_F(WriterTest, StylePrefixWithAttributeRowsAlone) {
  start(50);
  Bytes file = file_bytes();
  auto blocks = index_blocks(file);
  ASSERT_EQ(blocks.size(), 6u);
  std::vector<uint32_t> block_offsets;
  std::vector<Entry> entries;
  for (auto& [offset, list] : blocks) {
    block_offsets.push_back(offset);
    entries.insert(entries.end(), list.begin(), list.end());
  }
  EXPECT_EQ(block_offsets[0], 16u);
  // 66 + 8 for packet 6 + 3 * 94 for B, C and D = 356. The second block then gives 356 + 50 + 2 *
  // 90 + 2 * 94 = 774.
  EXPECT_EQ(block_offsets[1], 356u);
  EXPECT_EQ(block_offsets[2], 774u);
  ASSERT_EQ(entries.size(), 24u);

  // Packet 6, the 22 styles B to Z without A, G, K, T, then packet 8; each
  // block is followed directly by its own packets.
  const std::string letters = "BCDEFHIJLMNOPQRSUVWXYZ";
  const std::string with_attribute = "BCDHILOSUW";
  EXPECT_EQ(entries[0].type, 6);
  EXPECT_EQ(entries[0].offset, 66u);
  EXPECT_EQ(entries[23].type, 8);
  EXPECT_EQ(entries[23].length, 2u);
  const std::vector<uint32_t> first_offsets = {66, 74, 168, 262, 406, 496, 586, 680};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(entries[i].offset, first_offsets[i]) << i;
  for (size_t i = 1; i <= 22; ++i) {
    const char letter = letters[i - 1];
    const Entry& e = entries[i];
    // The type counts positions in the list, not letters of the alphabet: H is the sixth style, so
    // 0x0106.
    EXPECT_EQ(e.type, 0x0100 + i) << letter;
    const bool attribute = with_attribute.find(letter) != std::string::npos;
    // This has to stop the test on a mismatch, because the reads below rely on the packet's
    // length.
    ASSERT_EQ(e.length, attribute ? 94u : 90u) << letter;
    Bytes name(file.begin() + e.offset, file.begin() + e.offset + 21);
    EXPECT_EQ(name, wpbuild::text(std::string("QLX-") + letter) + wpbuild::repeat(0, 16));
    const uint8_t kind = (letter == 'J' || letter == 'N') ? 0 : 1;
    EXPECT_EQ(file[e.offset + 21], kind) << letter;
    if (attribute) {
      const uint8_t a = fonts_.letters.letters[static_cast<size_t>(letter - 'A')].attribute;
      Bytes codes(file.begin() + e.offset + 78, file.begin() + e.offset + 94);
      // Two 32-bit lengths of 3, two zero bytes, then the attribute's on code (C3) and off code
      // (C4), 3 bytes each: 78 + 10 + 6 = 94.
      EXPECT_EQ(codes, (Bytes{3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0xC3, a, 0xC3, 0xC4, a, 0xC4}));
    }
  }
  // Entry 4 opens the second block: 262 + 94 + 50 = 406.
  for (size_t i = 1; i < 24; ++i) {
    // Within a block packets follow each other; a new block adds its 50 bytes.
    uint32_t expected = entries[i - 1].offset + entries[i - 1].length + (i % 4 == 0 ? 50 : 0);
    EXPECT_EQ(entries[i].offset, expected) << i;
  }
  for (size_t b = 1; b < blocks.size(); ++b) {
    EXPECT_EQ(blocks[b].first,
              blocks[b - 1].second.back().offset + blocks[b - 1].second.back().length);
  }
  EXPECT_EQ(le32(file, blocks.back().first + 6), 0u);

  const uint32_t body = entries[23].offset + 2;
  // Only the low two bytes of the body offset are filled in, so the body must start below 65536.
  // Byte 11 is 0 here, where the fixed prefix has 1.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 16),
            (Bytes{0xFF, 0x57, 0x50, 0x43, static_cast<uint8_t>(body),
                   static_cast<uint8_t>(body >> 8), 0, 0, 1, 0x0A, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(file.begin() + body, file.end()), notice(2, kNoticeText));
  // Writing this prefix restarts the reader once; the fixed prefix leaves the count at 0.
  EXPECT_EQ(reader_.restarts, 1);
}

TEST_F(WriterTest, StylePacketsFromLetterCodeSequences) {
  // E carries a font change code within its bytes, F bytes without one; J
  // with a code is an ordinary style.
  const Bytes font_change = {0xD1, 1, 6, 0, 0xAA, 0xBB, 6, 0, 1, 0xD1};
  set_codes('E', Bytes{0x20} + font_change);
  set_codes('F', Bytes{0x55, 0x66});
  set_codes('J', font_change);
  start(50);
  Bytes file = file_bytes();
  std::vector<Entry> entries;
  for (auto& [offset, list] : index_blocks(file))
    entries.insert(entries.end(), list.begin(), list.end());
  ASSERT_EQ(entries.size(), 24u);
  const Entry& e = entries[4];  // E
  // 78 bytes up to the lengths, 10 for the two lengths and the zero bytes, then the 10-byte font
  // change twice. The leading 0x20 of the sequence is left out.
  ASSERT_EQ(e.length, 88u + 20u);
  EXPECT_EQ(le32(file, e.offset + 78), 10u);
  EXPECT_EQ(le32(file, e.offset + 82), 10u);
  EXPECT_EQ(Bytes(file.begin() + e.offset + 88, file.begin() + e.offset + 108),
            font_change + font_change);
  const Entry& f = entries[5];
  EXPECT_EQ(f.type, 0x0105);
  // Without a font change code the packet is empty, but its entry stays, so the later styles keep
  // their type numbers and the count stays 24.
  EXPECT_EQ(f.length, 0u);
  // The offsets are equal only because both entries lie in the second block; across a block
  // boundary the 50 index bytes would come between them.
  EXPECT_EQ(entries[6].offset, f.offset);  // H lies where F would have
  const Entry& j = entries[8];
  // J has kind 0 when it has no code, as the test above expects.
  EXPECT_EQ(file[j.offset + 21], 1);
  EXPECT_EQ(j.length, 108u);
}

TEST_F(WriterTest, UndefinedFontReportClosesTheDocument) {
  start();
  letter('Q').used = true;
  writer_.write_undefined_font_report();
  EXPECT_EQ(body(), notice(2, "The following QLX style fonts need to be defined:\nQLX-Q.  \n"));
}

TEST_F(WriterTest, NoReportWhenEveryLetterIsDefined) {
  start();
  letter('B').used = letter('U').used = true;
  writer_.write_undefined_font_report();
  EXPECT_TRUE(body().empty());
}

TEST_F(WriterTest, WriteFailureIsFatal) {
  // On Linux /dev/full opens normally but refuses written data with a "no space" error.
  ASSERT_TRUE(file_.create("/dev/full"));
  writer_.attach_output(file_);
  writer_.set_wp_version(0);
  writer_.write_wp_prefix();
  text("Hello");
  try {
    // The prefix and the text are written outside the try block, so the failure must not surface
    // before finish().
    testsupport::reported(messages_, [&] { writer_.finish(); });
    FAIL() << "no fatal error";
  } catch (const shell::FatalError& e) {
    EXPECT_EQ(std::string(e.what()), "Error writing to output (WordPerfect) file");
  }
  // The console message ends with a full stop, the exception's text does not.
  EXPECT_NE(console_output().find("Error writing to output (WordPerfect) file."),
            std::string::npos);
}

TEST_F(WriterTest, StylePrefixToFullDeviceIsFatal) {
  ASSERT_TRUE(file_.create("/dev/full"));
  writer_.attach_output(file_);
  writer_.set_wp_version(50);
  // With version 50 the failure already surfaces while the prefix is written, not only at
  // finish().
  EXPECT_THROW(writer_.write_wp_prefix(), shell::FatalError);
}

}  // namespace
}  // namespace wpwrite_test
