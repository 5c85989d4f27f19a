// Peer check on the real WordPerfect documents of the corpus: wp2qlx converts
// each with exit code 0, and the body text of its Quillex output holds every
// word that Debian's wpd2text reads from the same document, in the same order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "support/wp_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPeer = "/usr/bin/wpd2text";

std::u32string decode_utf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra && i + k < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// The body text of a Quillex document: lines beginning with Ctrl-K (rulers and
// dot commands) dropped, code page 437 decoded, the hard hyphen read as "-",
// every other control byte dropped and line ends read as spaces.
std::u32string quillex_body(const std::string& q) {
  std::u32string out;
  size_t start = 0;
  while (start < q.size()) {
    size_t end = q.find("\r\n", start);
    if (end == std::string::npos) end = q.size();
    if (q[start] != '\x0b') {
      for (size_t i = start; i < end; ++i) {
        const auto b = static_cast<unsigned char>(q[i]);
        if (b == 246)
          out.push_back(U'-');
        else if (b >= 32)
          out.push_back(console::kCp437ToUnicode[b]);
      }
      out.push_back(U' ');
    }
    start = end + 2;
  }
  return out;
}

// Words are runs of letters and digits; combining marks belong to the word
// they follow.
bool word_character(char32_t c) {
  return std::iswalnum(static_cast<wint_t>(c)) || (c >= 0x300 && c <= 0x36F);
}

std::vector<std::u32string> words_of(const std::u32string& text) {
  std::vector<std::u32string> words;
  std::u32string word;
  for (char32_t c : text) {
    if (word_character(c)) {
      word.push_back(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Whether code page 437 can hold every character of the word.
bool representable(const std::u32string& word) {
  for (char32_t c : word) {
    bool found = false;
    for (int b = 32; b < 256 && !found; ++b) found = console::kCp437ToUnicode[b] == c;
    if (!found) return false;
  }
  return true;
}

std::string encode_utf8(const std::u32string& w) {
  std::string s;
  for (char32_t c : w) {
    if (c < 0x80) {
      s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (c >> 6)));
      s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xE0 | (c >> 12)));
      s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return s;
}

std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

struct Check {
  size_t peer_words = 0;
  size_t representable = 0;                  // peer words code page 437 can hold
  size_t matched = 0;                        // of those, found in order in the output
  std::vector<std::string> missing;          // the first few representable words not found
  std::vector<std::string> unrepresentable;  // the first few others
};

// The longest common subsequence of the peer's representable words and the
// output's words: the words found in the same order.
Check compare(const std::vector<std::u32string>& all_peer,
              const std::vector<std::u32string>& ours) {
  Check c;
  c.peer_words = all_peer.size();
  std::vector<std::u32string> peer;
  for (const std::u32string& w : all_peer) {
    if (representable(w)) {
      peer.push_back(w);
    } else if (c.unrepresentable.size() < 6) {
      c.unrepresentable.push_back(encode_utf8(w));
    }
  }
  c.representable = peer.size();
  const size_t n = peer.size(), m = ours.size();
  std::vector<uint16_t> table((n + 1) * (m + 1), 0);
  auto at = [&](size_t i, size_t j) -> uint16_t& { return table[i * (m + 1) + j]; };
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      at(i, j) = peer[i] == ours[j] ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                                    : std::max(at(i + 1, j), at(i, j + 1));
  c.matched = at(0, 0);
  for (size_t i = 0, j = 0; i < n;) {
    if (j < m && peer[i] == ours[j]) {
      ++i, ++j;
    } else if (j < m && at(i, j + 1) >= at(i + 1, j)) {
      ++j;
    } else {
      if (c.missing.size() < 12) c.missing.push_back(encode_utf8(peer[i]));
      ++i;
    }
  }
  return c;
}

TEST(Wp2QlxPeer, CorpusDocumentsKeepEveryWordThePeerReads) {
  const fs::path corpus = fs::path(WPQLX_CORPUS_DIR) / "wp5";
  ASSERT_TRUE(fs::is_directory(corpus)) << "missing corpus folder " << corpus;
  if (!fs::exists(kPeer)) GTEST_SKIP() << "wpd2text (libwpd-tools) is not installed";
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::vector<fs::path> documents;
  for (const auto& entry : fs::directory_iterator(corpus))
    if (entry.is_regular_file() && entry.path().extension() != ".txt")
      documents.push_back(entry.path());
  std::sort(documents.begin(), documents.end());
  ASSERT_FALSE(documents.empty());

  char pattern[] = "/tmp/wp2qlx_peer_XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  for (const fs::path& doc : documents) {
    SCOPED_TRACE(doc.filename().string());
    const fs::path out = dir / (doc.filename().string() + ".qlx");
    const std::string command = "cd '" + dir.string() + "' && '" WPQLX_BIN_DIR "/wp2qlx' '" +
                                doc.string() + "' '" + out.string() +
                                "' fonts.def /e >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const wpbuild::Bytes q = wpbuild::read_file(out.string());
    const std::string peer_text = run(std::string(kPeer) + " '" + doc.string() + "' 2>/dev/null");

    const Check c = compare(words_of(decode_utf8(peer_text)),
                            words_of(quillex_body(std::string(q.begin(), q.end()))));
    const double share = c.peer_words == 0 ? 1.0 : double(c.matched) / double(c.peer_words);
    std::cout << "[ peer     ] " << doc.filename().string() << ": " << c.matched << " of "
              << c.peer_words << " words (" << share * 100.0 << "%)";
    if (c.representable != c.peer_words)
      std::cout << ", " << c.peer_words - c.representable << " not in code page 437";
    for (const std::string& w : c.unrepresentable) std::cout << " <" << w << ">";
    for (const std::string& m : c.missing) std::cout << " missing [" << m << "]";
    std::cout << "\n";
    // A word with a character code page 437 lacks cannot be in a Quillex file.
    EXPECT_EQ(c.matched, c.representable);
  }
  fs::remove_all(dir);
}

}  // namespace
