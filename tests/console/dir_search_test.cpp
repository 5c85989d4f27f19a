/*
 * Checks DOS wildcard matching by itself, then directory searches over real files. The fixture
 * builds a temporary directory before each test and removes it afterwards. Its all() helper runs
 * one search from find_first through find_next until it fails, so the tests compare complete name
 * lists, order included.
 */
#include "console/dir_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Case is ignored and ? takes exactly one character, so "a?.wp" rejects "a.wp". "*.*" accepts
// "readme" although it has no dot, while "*.wp" rejects "wp".
TEST(DosPattern, Matching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.wp", "a.wp", true},         {"*.wp", "A.WP", true},
      {"*.WP", "a.b.wp", true},       {"*.wp", "a.wpx", false},
      {"*.wp", "wp", false},          {"*.*", "readme", true},
      {"*.*", "a.b", true},           {"*", "a.b", true},
      {"memo.*", "memo", true},       {"memo.*", "memo.txt", true},
      {"memo.*", "memo2.txt", false}, {"memo.*", "memox", false},
      {"a?.wp", "ab.wp", true},       {"a?.wp", "a.wp", false},
      {"a*b*c", "aXbYbZc", true},     {"a*.wp", "a.wp", true},
      {"doc.wp", "DOC.WP", true},     {"doc.wp", "doc.wp2", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(console::dos_pattern_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

class DirSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "wpqlx-dir-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string.
    dir_ = mkdtemp(tmpl.data());
    for (auto n : {"b.wp", "a.wp", "C.WP", ".hidden.wp", "x.txt", "memo"})
      std::ofstream(dir_ + "/" + n) << n;
    // Both new names fit *.wp, but the searches list only the link, whose target is a regular
    // file; the directory is left out, as is .hidden.wp.
    std::filesystem::create_directory(dir_ + "/sub.wp");
    std::filesystem::create_symlink(dir_ + "/x.txt", dir_ + "/link.wp");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::vector<std::string> all(const std::string& pattern) {
    console::DirSearch s;
    std::vector<std::string> out;
    for (bool ok = s.find_first(pattern); ok; ok = s.find_next()) out.push_back(s.name());
    return out;
  }
  std::string dir_;
};

TEST_F(DirSearchTest, RegularFilesInAscendingByteOrderNamesAsFound) {
  // Capitals have lower byte values, so C.WP (67) precedes a.wp (97).
  EXPECT_EQ(all(dir_ + "/*.wp"), (std::vector<std::string>{"C.WP", "a.wp", "b.wp", "link.wp"}));
  EXPECT_EQ(all(dir_ + "/*.*"),
            (std::vector<std::string>{"C.WP", "a.wp", "b.wp", "link.wp", "memo", "x.txt"}));
  EXPECT_EQ(all(dir_ + "/c.wp"), (std::vector<std::string>{"C.WP"}));
}

TEST_F(DirSearchTest, NoMatchLeavesAnEmptyName) {
  console::DirSearch s;
  EXPECT_FALSE(s.find_first(dir_ + "/*.zz"));
  EXPECT_EQ(s.name(), "");
  EXPECT_FALSE(s.find_next());
  EXPECT_FALSE(s.find_first(dir_ + "/missing/*.wp"));
}

TEST_F(DirSearchTest, PatternWithoutDirectorySearchesTheCurrentDirectory) {
  std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  auto names = all("?.WP");
  // The working directory belongs to the whole process, so it is restored before the names are
  // compared and before TearDown deletes the directory.
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"C.WP", "a.wp", "b.wp"}));
}

}  // namespace
