// qlx2wp on small Quillex documents, compared byte for byte with the
// WordPerfect file it must write; every file is also read by the peer reader,
// which must find the text of every paragraph of the input.
#include <fcntl.h>

#include "e2e/qlx2wp_support.h"

namespace qlx2wp_e2e {
namespace {

using namespace wpwrite_test;

// Feeds small documents to qlx2wp and checks the bytes that come out. Each row of golden_cases
// pairs an input with its expected body; the Golden fixture converts it in a workspace, then one
// test compares the whole file with fixed_prefix plus that body, and another has the peer reader
// look for the paragraphs, with and without /50. Two tests outside the table follow the block
// offsets of the /50 prefix and the failure on a full device.
constexpr std::string_view kNoticeText =
    "Check the end of the WordPerfect document for information about undefined\nfonts.\n";

// The literal rows give 46 bytes, the zeros 20 and the last group 10, 76 in all. That is the 0x4C
// stored at byte 4, the offset where the body starts, so a change of length here must change that
// value too. The notice is already body and stands at offset 76 in every case.
Bytes fixed_prefix() {
  Bytes b = {0xFF, 0x57, 0x50, 0x43, 0x4C, 0, 0, 0, 1, 0x0A, 0,    1, 0, 0, 0, 0,
             0xFB, 0xFF, 5,    0,    0x32, 0, 0, 0, 0, 0,    6,    0, 8, 0, 0, 0,
             0x42, 0,    0,    0,    8,    0, 2, 0, 0, 0,    0x4A, 0, 0, 0};
  return b + wpbuild::repeat(0, 20) + Bytes{8, 0, 0x7C, 0, 0x78, 0, 0, 0, 0, 0} +
         notice(2, kNoticeText);
}

Bytes txt(std::string_view s) {
  return wpbuild::text(s);
}
const Bytes kHard = {0x0A};
const Bytes kSoft = {0x0D};

// The codes that switch the font on lie between the style's on code and its end code, before the
// contents; those that switch it off lie likewise after the off code. A letter without a
// definition passes empty lists, which leaves the two end codes in place.
Bytes style(char letter, const Bytes& on_codes, const Bytes& contents, const Bytes& off_codes) {
  return style_on_code(letter) + on_codes + style_end_code() + contents + style_off_code(letter) +
         off_codes + style_end_code();
}

// The size follows the contents: "Left header" and its hard return are 12 bytes, so 18 + 12 = 30.
// With no contents it would be 18, the size the discontinued footer case expects.
Bytes header(uint8_t subfunction, uint8_t selection, const Bytes& contents) {
  auto code = var(0xD5, subfunction, static_cast<uint32_t>(18 + contents.size()));
  code.byte(11, selection).data(22, contents);
  return code;
}

// Positions are stored as consecutive words from offset 104, so {520, 9760} fills 104 and 106. The
// code's size stays 200 however many are given.
Bytes tab_set(std::initializer_list<uint16_t> positions) {
  auto code = var(0xD0, 4, 200);
  uint32_t at = 104;
  for (uint16_t p : positions) {
    code.word(at, p);
    at += 2;
  }
  return code;
}

// The cases expect 1200 units to the inch: 11i gives 13200 and 8.5i gives 10200. Landscape swaps
// the two words and sets the last byte to 1.
Bytes paper(uint16_t first, uint16_t second, uint8_t orientation) {
  return var(0xD0, 0x0B, 193).word(146, first).word(148, second).byte(193, orientation);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. An empty paragraphs list leaves the peer test with just the exit code to check.
struct GoldenCase {
  const char* name;
  std::string input;
  std::string font_file;  // written as wpfont.def when not empty
  Bytes body;             // what follows the prefix and the notice
  std::vector<std::string> paragraphs;
};

// The test log names a case by its name, not by the bytes of the record.
void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

// E is a font row with a WordPerfect 5.1 font change code (as a real
// document has it).
const std::string kFontFile =
    "E = Courier 10cpi (209,1,35,0,0,88,2,120,0,1,0,0,0,0,0,0,0,0,0,32,80,0,0,1,0,1,17,1,16,0,0,0,"
    "88,2,64,35,0,1,209\r\n";
// The same 39 bytes as the decimal list in kFontFile, so the two must be changed together. The
// style case expects them both where the font starts and where it ends.
const Bytes kCourier = {0xD1, 0x01, 0x23, 0x00, 0x00, 0x58, 0x02, 0x78, 0x00, 0x01,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20,
                        0x50, 0x00, 0x00, 0x01, 0x00, 0x01, 0x11, 0x01, 0x10, 0x00,
                        0x00, 0x00, 0x58, 0x02, 0x40, 0x23, 0x00, 0x01, 0xD1};

std::vector<GoldenCase> golden_cases() {
  const Bytes page_format = default_page_format();
  return {
      {"EmptyDocument", "", "", {}, {}},
      {"FirstBodyCodes",
       "Hello world.\r\n",
       "",
       page_format + txt("Hello world.") + kHard,
       {"Hello world."}},
      {"SoftAndHardReturns",
       "This is the long first line of a paragraph that goes on and on\r\nand ends here.\r\n"
       "\r\nNext.\r\n",
       "",
       page_format + txt("This is the long first line of a paragraph that goes on and on") + kSoft +
           txt("and ends here.") + kHard + kHard + txt("Next.") + kHard,
       {"This is the long first line of a paragraph that goes on and on and ends here.", "Next."}},
      {"StylesWithAttributeAndFontCodes",
       "A \x02"
       "bold\x02 and \x03"
       "courier\x03 word.\r\n",
       kFontFile,
       page_format + txt("A ") + style('B', {0xC3, 12, 0xC3}, txt("bold"), {0xC4, 12, 0xC4}) +
           txt(" and ") + style('E', kCourier, txt("courier"), kCourier) + txt(" word.") + kHard,
       {"A bold and courier word."}},
      {"UndefinedLetterIsReported",
       "Some \x16quoted\x16 text.\r\n",
       "",
       page_format + txt("Some ") + style('Q', {}, txt("quoted"), {}) + txt(" text.") + kHard +
           notice(2, "The following QLX style fonts need to be defined:\nQLX-Q.  \n"),
       {"Some quoted text."}},
      // Spaces at the start of a line are its indent: a font byte after them
      // goes on with the font that was on at the line end (as wp2qlx writes a
      // font that continues), and no codes stand at the line end.
      {"FontGoesOnOverTheIndentOfTheNextLine",
       "\x02"
       "bold at the end\r\n   \x02x\r\n",
       "",
       // The style codes come before the page format codes, which the first
       // text brings.
       style_on_code('B') + Bytes{0xC3, 12, 0xC3} + style_end_code() + page_format +
           txt("bold at the end") + kHard + txt("   x") + style_off_code('B') +
           Bytes{0xC4, 12, 0xC4} + style_end_code() + kHard,
       {"bold at the end", "x"}},
      // Within a line, three spaces part two runs typed one toggle each.
      {"ThreeSpacesPartTwoRunsOfAFont",
       "\x02"
       "bold\x02   \x02x\x02\r\n",
       "",
       style_on_code('B') + Bytes{0xC3, 12, 0xC3} + style_end_code() + page_format + txt("bold") +
           style_off_code('B') + Bytes{0xC4, 12, 0xC4} + style_end_code() + txt("   ") +
           style('B', {0xC3, 12, 0xC3}, txt("x"), {0xC4, 12, 0xC4}) + kHard,
       {"bold x"}},
      {"TabSetFromTabStopMarkers",
       "a\x0e"
       "b\r\n",
       "",
       // The marker's stop is where "a" ends: the tab moves to it.
       page_format + tab_set({520, 9760}) + txt("a") + tab_key(520, 520) + txt("b") + kHard,
       {"a b"}},
      {"HeadersAAndB",
       "\x0b.HL:Left header\r\n\x0b.HR:Right header\r\nBody text.\r\n",
       "",
       page_format + header(0, 4, txt("Left header") + kHard) +
           header(1, 2, txt("Right header") + kHard) + txt("Body text.") + kHard,
       {"Body text."}},
      {"EmptyFootnote",
       "\x0b.DD\r\n\x0b.DQ\r\nText.\r\n",
       "",
       Bytes(var(0xD6, 0, 15)) + page_format + txt("Text.") + kHard,
       {"Text."}},
      {"TocAndCommentLines",
       "\x0b.K:Chapter One\r\n\x0b..A remark\r\nText.\r\n",
       "",
       notice(1, "Chapter One -- TOC entry") + notice(1, "A remark\r\n") + page_format +
           txt("Text.") + kHard,
       {"Text."}},
      {"PageNumbers",
       "\x0b.N:5\r\nText.\r\n\x0b.N:7\r\n\x0c\x0f\r\n\x0b.N:9\r\nMore.\r\n\x0b.N:-3\r\n",
       "",
       Bytes(var(0xD3, 4, 4).word(6, 5)) + page_format + txt("Text.") + kHard +
           var(0xD3, 4, 4).word(6, 6) + Bytes{0x0C} + var(0xD3, 4, 4).word(6, 9) + txt("More.") +
           kHard + notice(1, "Page number should be incremented by -3"),
       {"Text.", "More."}},
      {"PaperSizeLandscape",
       "\x0b.L:11i\r\n\x0b.W:8.5i\r\n\x0b.W L\r\nText.\r\n",
       "",
       paper(13200, 13200, 0) + paper(13200, 10200, 0) + paper(10200, 13200, 1) + page_format +
           txt("Text.") + kHard,
       {"Text."}},
      {"ExtraMarginNote",
       "\x0b.X L:15\r\nText.\r\n",
       "",
       notice(1, "QLX extra left margin = 1.5 inches.\r\n") + page_format + txt("Text.") + kHard,
       {"Text."}},
      {"DiscontinuedFooterLeavesNothingBehind",
       "Text.\r\n\x0b.FQ\r\nMore.\r\n",
       "",
       page_format + txt("Text.") + kHard + var(0xD5, 3, 18) + txt("More.") + kHard,
       {"Text.", "More."}},
  };
}

class Golden : public ::testing::TestWithParam<GoldenCase> {
 protected:
  // Converts the case's input; returns the output file.
  Bytes convert(const std::vector<std::string>& options = {"/e"}) {
    const GoldenCase& c = GetParam();
    work_.write("in.qlx", c.input);
    if (!c.font_file.empty()) work_.write("wpfont.def", c.font_file);
    std::vector<std::string> args = {"in.qlx", "out.wp"};
    args.insert(args.end(), options.begin(), options.end());
    auto result = work_.run("qlx2wp", args);
    // EXPECT, because an ASSERT cannot be used in a function that returns a value; the output is
    // read even after a failed run.
    EXPECT_EQ(result.exit_code, 0) << result.out;
    return work_.read("out.wp");
  }
  Workspace work_;
};

TEST_P(Golden, ByteForByte) {
  const Bytes out = convert();
  EXPECT_EQ(out, fixed_prefix() + GetParam().body);
}

TEST_P(Golden, PeerReadsEveryParagraph) {
  if (!have_peer_reader()) GTEST_SKIP() << "wpd2text (libwpd-tools) is not installed";
  // Both rounds write the same out.wp, so each must be read before the next conversion.
  for (const auto& options : {std::vector<std::string>{"/e"}, {"/e", "/50"}}) {
    SCOPED_TRACE(options.back());
    convert(options);
    const PeerText peer = peer_read(work_.path("out.wp"));
    EXPECT_EQ(peer.exit_code, 0);
    // Both sides go through joined_words because a paragraph may be broken by a soft return in the
    // file, yet is listed as one line.
    const std::string text = joined_words(peer.text);
    for (const auto& paragraph : GetParam().paragraphs) {
      EXPECT_NE(text.find(joined_words(paragraph)), std::string::npos)
          << "missing: " << paragraph << "\npeer read: " << peer.text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Qlx2Wp, Golden, ::testing::ValuesIn(golden_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Lowest byte first. The top byte is widened before the shift, since 0x80 or more shifted by 24
// would not fit a signed int. The index is not checked, so the caller must make sure of four
// bytes.
uint32_t le32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// /50: the style prefix, then the same body as the fixed prefix has.
TEST(Qlx2WpStylePrefix, BlockOffsetsAndBody) {
  Workspace work;
  work.write("in.qlx", "Hello world.\r\n");
  ASSERT_EQ(work.run("qlx2wp", {"in.qlx", "out.wp", "/50", "/e"}).exit_code, 0);
  const Bytes out = work.read("out.wp");
  // Stops the test before the unchecked reads below; the largest offset expected there is 774.
  ASSERT_GT(out.size(), 800u);
  EXPECT_EQ(out[11], 0);  // WordPerfect 5.0
  // Packets 6, B, C, D in the first block; E, F, H, I in the second at 356.
  const uint32_t offsets[] = {66, 74, 168, 262};
  // A block has a 10-byte head and then 10-byte entries, each with its packet's offset at byte 6.
  // For k = 0 that is byte 32, which must hold 66.
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(le32(out, 16 + 10 + 10 * k + 6), offsets[k]);
  // The block's own head holds the offset of the next block at byte 6; in the fixed prefix it is
  // 0.
  EXPECT_EQ(le32(out, 16 + 6), 356u);
  const uint32_t second[] = {406, 496, 586, 680};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(le32(out, 356 + 10 + 10 * k + 6), second[k]);
  EXPECT_EQ(le32(out, 356 + 6), 774u);
  const uint32_t body = le32(out, 4);
  // The body offset is taken from the file, so this comparison also proves that the header points
  // to the right place.
  EXPECT_EQ(Bytes(out.begin() + body, out.end()),
            notice(2, kNoticeText) + default_page_format() + txt("Hello world.") + kHard);
  if (have_peer_reader()) {
    const PeerText peer = peer_read(work.path("out.wp"));
    EXPECT_EQ(peer.exit_code, 0);
    EXPECT_NE(peer.text.find("Hello world."), std::string::npos);
  }
}

TEST(Qlx2WpOutput, FullDeviceIsFatal) {
  Workspace work;
  work.write("in.qlx", "Hello world.\r\n");
  auto result = work.run("qlx2wp", {"in.qlx", "/dev/full", "/e"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("Error writing to output (WordPerfect) file."), std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace qlx2wp_e2e
