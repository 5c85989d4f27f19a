// The round trip on real documents: each WordPerfect 5.x document of the
// corpus goes through wp2qlx and back through qlx2wp, and that document once
// more through both; the peer reader must read every file and find the same
// words in the same order: no word of the original joined to another (a tab,
// an indent, a comment's return) or split in two (a hyphen at a line end),
// and no inline font reference "<<0n>>" left in the text.
//
// What a Quillex document cannot hold is taken out of the comparison, each
// for a reason of the formats, not of the conversion:
// - characters outside code page 437 (a Quillex document is code page 437):
//   in the original's words each becomes the fallback wp2qlx writes for it
//   (a typographic quote the ASCII one, a letter with a diacritic its base
//   letter), and one without a fallback is dropped there, as the substitute
//   byte that stands for it (the reversed not sign) is from the round trip's;
// - soft hyphens, which are hyphenation points and not text;
// - hyphens count as word breaks on both sides, since WordPerfect may end a
//   line after a hyphen with a return code that is layout only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <regex>

#include "console/cp437.h"
#include "e2e/qlx2wp_support.h"
#include "formats/character_tables.h"

namespace qlx2wp_e2e {
namespace {

// The Unicode code points of code page 437 bytes 128-255.
constexpr std::array<char32_t, 128> kCp437High = {
    0xc7,   0xfc,   0xe9,   0xe2,   0xe4,   0xe0,   0xe5,   0xe7,   0xea,   0xeb,   0xe8,   0xef,
    0xee,   0xec,   0xc4,   0xc5,   0xc9,   0xe6,   0xc6,   0xf4,   0xf6,   0xf2,   0xfb,   0xf9,
    0xff,   0xd6,   0xdc,   0xa2,   0xa3,   0xa5,   0x20a7, 0x192,  0xe1,   0xed,   0xf3,   0xfa,
    0xf1,   0xd1,   0xaa,   0xba,   0xbf,   0x2310, 0xac,   0xbd,   0xbc,   0xa1,   0xab,   0xbb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x3b1,  0xdf,   0x393,  0x3c0,  0x3a3,  0x3c3,  0xb5,   0x3c4,  0x3a6,  0x398,  0x3a9,  0x3b4,
    0x221e, 0x3c6,  0x3b5,  0x2229, 0x2261, 0xb1,   0x2265, 0x2264, 0x2320, 0x2321, 0xf7,   0x2248,
    0xb0,   0x2219, 0xb7,   0x221a, 0x207f, 0xb2,   0x25a0, 0xa0,
};

bool in_cp437(char32_t c) {
  return c < 128 || std::find(kCp437High.begin(), kCp437High.end(), c) != kCp437High.end();
}

std::u32string decode_utf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (s[i + k] & 0x3F);
    out += c;
    i += static_cast<size_t>(n);
  }
  return out;
}

std::vector<std::u32string> comparable_words(const std::u32string& text, bool original) {
  std::vector<std::u32string> words;
  std::u32string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  auto take = [&](char32_t c) {
    if (c <= ' ' || c == 0xA0) {
      flush();
    } else {
      word += c;
      if (c == '-') flush();
    }
  };
  for (char32_t c : text) {
    if (c == 0xAD) continue;
    if (!original && c == console::kCp437ToUnicode[formats::kSubstituteByte]) continue;
    if (original && !in_cp437(c)) {
      const auto wp = formats::wp_character_of_unicode(c);
      if (!wp) continue;
      const formats::QuillexText& t = formats::quillex_text(wp->set, wp->number);
      if (t.substituted) continue;
      for (int i = 0; i < t.length; ++i) take(console::kCp437ToUnicode[t.bytes[i]]);
      continue;
    }
    take(c);
  }
  flush();
  return words;
}

std::string to_utf8(const std::u32string& w) {
  std::string out;
  for (char32_t c : w) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class RoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, PeerReadsTheSameWords) {
  const std::string document = std::string(WPQLX_CORPUS_DIR) + "/wp5/" + GetParam();
  ASSERT_TRUE(std::filesystem::exists(document)) << "missing corpus document " << document;
  if (!have_peer_reader()) GTEST_SKIP() << "wpd2text (libwpd-tools) is not installed";
  Workspace work;
  std::filesystem::copy_file(document, work.path("in.wp"));
  auto there = work.run("wp2qlx", {"in.wp", "mid.qlx", "/e"});
  ASSERT_EQ(there.exit_code, 0) << there.err;
  const PeerText original = peer_read(work.path("in.wp"));
  ASSERT_EQ(original.exit_code, 0);
  const auto expected = comparable_words(decode_utf8(original.text), true);

  // Back as a 5.1 document, and as a 5.0 document with one style per letter;
  // then that document through both programs once more.
  for (const auto& options : {std::vector<std::string>{"/e"}, {"/e", "/50"}}) {
    for (const std::string leg : {"first", "second"}) {
      SCOPED_TRACE(options.back() + " " + leg);
      if (leg == "second") {
        auto again = work.run("wp2qlx", {"out.wp", "mid.qlx", "/e"});
        ASSERT_EQ(again.exit_code, 0) << again.err;
      }
      std::vector<std::string> args = {"mid.qlx", "out.wp"};
      args.insert(args.end(), options.begin(), options.end());
      auto back = work.run("qlx2wp", args);
      ASSERT_EQ(back.exit_code, 0) << back.err;
      const PeerText round_trip = peer_read(work.path("out.wp"));
      ASSERT_EQ(round_trip.exit_code, 0);
      const auto got = comparable_words(decode_utf8(round_trip.text), false);
      size_t same = 0;
      while (same < expected.size() && same < got.size() && expected[same] == got[same]) ++same;
      if (same < expected.size() || same < got.size()) {
        std::string context = "first difference at word " + std::to_string(same) + ":";
        for (size_t i = same; i < same + 5 && i < expected.size(); ++i)
          context += " " + to_utf8(expected[i]);
        context += " |";
        for (size_t i = same; i < same + 5 && i < got.size(); ++i) context += " " + to_utf8(got[i]);
        ADD_FAILURE() << context;
      }
      EXPECT_EQ(got.size(), expected.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RoundTrip, ::testing::ValuesIn(corpus_documents()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace qlx2wp_e2e
