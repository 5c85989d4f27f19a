// Characters end to end: every WordPerfect character through wp2qlx, every
// code page 437 byte through qlx2wp and back, and UTF-8 text through qlx2wp,
// read with wpd2text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "e2e/qlx2wp_support.h"
#include "formats/character_tables.h"
#include "formats/utf8.h"
#include "support/wp_builder.h"

namespace qlx2wp_e2e {
namespace {

using wpbuild::operator+;
using wpbuild::operator+=;

std::string as_string(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// A WordPerfect document of the given characters (set, number), each alone on
// a line between brackets.
Bytes every_code_document(const std::vector<std::pair<uint8_t, uint8_t>>& codes) {
  wpbuild::Bytes body;
  for (const auto& [set, number] : codes)
    body += wpbuild::text("[") + wpbuild::extended_character(set, number) + wpbuild::text("]") +
            wpbuild::hard_return();
  wpbuild::Document doc;
  doc.body(body);
  return doc.build();
}

// A document of every number of sets 0-14 and of two sets beyond, each
// character alone on a line between brackets: each comes out as exactly the
// bytes the table gives it, none is dropped, and the notice counts the
// substitutes.
TEST(Characters, EveryWordPerfectCharacterKeepsItsPlace) {
  std::vector<std::pair<uint8_t, uint8_t>> codes;
  for (int set : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255})
    for (int number = 0; number < 256; ++number)
      codes.emplace_back(static_cast<uint8_t>(set), static_cast<uint8_t>(number));
  Workspace ws;
  ws.write("all.wp", as_string(every_code_document(codes)));
  const auto result = ws.run("wp2qlx", {"all.wp", "all.qlx", "/e"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string out = as_string(ws.read("all.qlx"));

  std::vector<std::string> got;
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find("\r\n", at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    at = end + 2;
    if (!line.empty() && line.back() == '\x14') line.pop_back();  // a paragraph end
    if (line.size() >= 3 && line.front() == '[' && line.back() == ']')
      got.push_back(line.substr(1, line.size() - 2));
  }
  ASSERT_EQ(got.size(), codes.size());
  int kept = 0, fallback = 0, substituted = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    const auto [set, number] = codes[i];
    const formats::QuillexText& t = formats::quillex_text(set, number);
    const std::string expected(reinterpret_cast<const char*>(t.bytes), t.length);
    ASSERT_EQ(got[i], expected) << int{set} << "," << int{number};
    const auto unicode = formats::wp_unicode(set, number);
    if (t.substituted) {
      ++substituted;
    } else if (t.length == 1 && unicode[1] == 0 &&
               console::kCp437ToUnicode[t.bytes[0]] == unicode[0]) {
      ++kept;
    } else {
      ++fallback;
    }
  }
  // The figures the tables were derived with (wp_characters.h: 243 kept, 372
  // by a fallback), but for four letters that wpd2text reads as a letter and
  // a combining mark and that compose to a code page 437 letter, counted here
  // as fallbacks; the sets beyond the tables are all substitutes.
  EXPECT_EQ(kept, 239);
  EXPECT_EQ(fallback, 376);
  EXPECT_EQ(substituted, 1296 + 1929 + 512);
  EXPECT_NE(result.err.find(std::to_string(substituted) +
                            " characters with no code page 437 equivalent written as byte A9h."),
            std::string::npos)
      << result.err;
  std::printf("every WordPerfect character: %d kept, %d by a fallback, %d substituted\n", kept,
              fallback, substituted);
}

// The table is what the peer reader reads for each code: a document of every
// number of sets 0-14, each on a line between brackets, read with wpd2text,
// gives each mapped character's code points and a blank for each unmapped
// code (the blank it gives for a code it does not know).
TEST(Characters, TheTableIsWhatThePeerReads) {
  if (!have_peer_reader()) GTEST_SKIP() << "wpd2text (libwpd-tools) is not installed";
  std::vector<std::pair<uint8_t, uint8_t>> codes;
  for (int set = 0; set < formats::kWpCharacterSets; ++set)
    for (int number = 0; number < 256; ++number)
      codes.emplace_back(static_cast<uint8_t>(set), static_cast<uint8_t>(number));
  Workspace ws;
  ws.write("all.wp", as_string(every_code_document(codes)));
  const PeerText peer = peer_read(ws.path("all.wp"));
  ASSERT_EQ(peer.exit_code, 0);
  std::u32string text;
  for (size_t i = 0; i < peer.text.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(peer.text.data() + i);
    char32_t code = 0;
    const int n = formats::utf8_sequence(p, peer.text.size() - i, code);
    ASSERT_GT(n, 0) << "wpd2text wrote no UTF-8 at byte " << i;
    text += code;
    i += static_cast<size_t>(n);
  }
  size_t at = 0;
  int mismatches = 0;
  for (int set = 0; set < formats::kWpCharacterSets; ++set) {
    for (int number = 0; number < 256; ++number) {
      const size_t open = text.find(U'[', at);
      const size_t close = text.find(U"]\n", open);
      ASSERT_NE(close, std::u32string::npos) << set << "," << number;
      const std::u32string got = text.substr(open + 1, close - open - 1);
      at = close + 2;
      const auto u = formats::wp_unicode(static_cast<uint8_t>(set), static_cast<uint8_t>(number));
      std::u32string expected;
      if (u[0] == 0) {
        expected = U" ";
      } else {
        expected += u[0];
        if (u[1] != 0) expected += u[1];
      }
      if (got != expected && mismatches++ < 10) ADD_FAILURE() << set << "," << number;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Every byte 128-255 but F6h, FAh and FFh (the Quillex hard hyphen, hard space
// and fill space) comes back from WordPerfect as the same byte.
TEST(Characters, Cp437BytesSurviveTheRoundTrip) {
  std::string doc, bytes;
  for (int b = 0x80; b < 0x100; ++b) {
    if (b == 0xF6 || b == 0xFA || b == 0xFF) continue;
    bytes += static_cast<char>(b);
    doc += static_cast<char>(b);
    doc += (b % 16 == 15) ? "\r\n" : " ";
  }
  Workspace ws;
  ws.write("in.qlx", doc);
  ASSERT_EQ(ws.run("qlx2wp", {"in.qlx", "mid.wp", "/e"}).exit_code, 0);
  ASSERT_EQ(ws.run("wp2qlx", {"mid.wp", "back.qlx", "/e"}).exit_code, 0);
  std::string back;
  for (uint8_t c : ws.read("back.qlx"))
    if (c >= 0x80) back += static_cast<char>(c);
  EXPECT_EQ(back, bytes);
}

std::string peer_text(const Workspace& ws, const std::string& name) {
  PeerText t = peer_read(ws.path(name));
  EXPECT_EQ(t.exit_code, 0);
  while (!t.text.empty() && (t.text.back() == '\n' || t.text.back() == ' ')) t.text.pop_back();
  return t.text;
}

// UTF-8 text is read as UTF-8 (the full WordPerfect sets, not only code page
// 437's characters); text that is not is read as code page 437, as a text
// whose later bytes are no UTF-8 is from there on.
TEST(Characters, Utf8TextAndCodePage437Text) {
  if (!have_peer_reader()) GTEST_SKIP() << "wpd2text (libwpd-tools) is not installed";
  struct Case {
    const char* name;
    std::string in;
    std::string peer;  // UTF-8
  };
  const std::string utf8 =
      "Caf\u00e9 Stra\u00dfe na\u00efve \u00c5ngstr\u00f6m g\u00f8r \u010desk\u00fd "
      "\u0141\u00f3d\u017a \u03b1\u03b2\u03b3 \u03a9 \u201cquoted\u201d appellee\u2019s "
      "\u2018single\u2019 \u2014 em \u2013 en \u2026 \u00b5 \u00b1";
  const Case cases[] = {
      {"lf", utf8 + "\n", utf8},
      {"crlf", "\xef\xbb\xbf" + utf8 + "\r\n", utf8},  // the byte order mark is no character
      {"cp437",
       "Caf\x82 Stra\xe1"
       "e \xe6 \xaa \xf3\r\n",
       "Caf\u00e9 Stra\u00dfe \u00b5 \u00ac \u2264"},
      // Valid UTF-8 in the first window, a code page 437 byte after it.
      {"late", "\u00e9" + std::string(9000, 'x') + " \x82\n",
       "\u00e9" + std::string(9000, 'x') + " \u00e9"},
      // A character WordPerfect has no code for keeps its place.
      {"emoji", "a\U0001F600b \u00e9\n", "a?b \u00e9"},
  };
  Workspace ws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ws.write(std::string(c.name) + ".txt", c.in);
    ASSERT_EQ(ws.run("qlx2wp", {std::string(c.name) + ".txt", std::string(c.name) + ".wp", "/e"})
                  .exit_code,
              0);
    EXPECT_EQ(peer_text(ws, std::string(c.name) + ".wp"), c.peer);
  }
}

}  // namespace
}  // namespace qlx2wp_e2e
