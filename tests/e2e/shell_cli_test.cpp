#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "shell_process.h"
#include "support/wp_builder.h"

namespace {

using shell_e2e::run_program;

// Long texts compared without printing them: the size and where they part.
void expect_same_text(const std::string& actual, const std::string& expected) {
  EXPECT_EQ(actual.size(), expected.size());
  const auto parted = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  EXPECT_TRUE(actual == expected) << "first difference at byte " << parted.first - actual.begin();
}

class ShellCli : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = shell_e2e::make_temp_dir("wpqlx-cli"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(ShellCli, UsageTextOnStandardOutputAndExitOne) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* usage;
  } cases[] = {
      {"wp2qlx",
       {},
       "  USAGE:  WP2QLX infile outfile [fontfile][/version] [/e] {infile != outfile}\n"},
      {"wp2qlx",
       {"a.wp", "A.WP"},
       "  USAGE:  WP2QLX infile outfile [fontfile][/version] [/e] {infile != outfile}\n"},
      {"qlx2wp",
       {"only.qlx"},
       "  USAGE:  QLX2WP infile outfile [fontfile][/version] [/e] {infile != outfile}\n"},
      {"qlx2wp",
       {"a", "b", "c", "/e", "/b", "/50", "/x"},
       "  USAGE:  QLX2WP infile outfile [fontfile][/version] [/e] {infile != outfile}\n"},
  };
  for (const auto& c : cases) {
    auto r = run_program(c.program, c.args, dir_);
    EXPECT_EQ(r.exit_code, 1) << c.program;
    EXPECT_EQ(r.out, c.usage);
    EXPECT_EQ(r.err, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(ShellCli, FatalMessagesWithoutTerminalEndAtOnceWithExitOne) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"wp2qlx", {"missing.wp", "out.qlx"}, "Error opening input file"},
      {"qlx2wp", {"missing.qlx", "out.wp", "/e"}, "Error opening input file"},
      {"wp2qlx", {"*.wp", "out.qlx"}, "Cannot process wildcards"},
      {"qlx2wp", {"*.qlx", "out.wp"}, "Too many WildCards"},
  };
  for (const auto& c : cases) {
    auto r = run_program(c.program, c.args, dir_);
    EXPECT_EQ(r.exit_code, 1) << c.program << " " << c.message;
    EXPECT_EQ(r.out, std::string("\n") + c.message + ".\n\nPress any key to return to Quillex.");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(ShellCli, OutputThatIsTheInputIsRefusedAndTheInputKept) {
  { std::ofstream(dir_ + "/memo.qlx") << "Some text\r\n"; }
  std::filesystem::create_symlink("memo.qlx", dir_ + "/memo.wp");
  auto r = run_program("qlx2wp", {"memo.qlx", "memo.wp", "/e"}, dir_);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "\nError opening output file.\n\nPress any key to return to Quillex.");
  EXPECT_EQ(shell_e2e::slurp(dir_ + "/memo.qlx"), "Some text\r\n");
}

// Standard output (the counts of WP2QLX) and the console (the rest of the
// progress line) are written in large pieces when they lead to different
// files, but into one file they keep the order of a line-by-line write.
TEST_F(ShellCli, ProgressLineKeepsItsOrderWhenBothStreamsGoToOneFile) {
  using namespace wpbuild;
  Document doc;
  doc.body(text("one") + hard_return() + text("two") + hard_return() + text("three") +
           hard_return());
  const Bytes file = doc.build();
  {
    std::ofstream(dir_ + "/a.wp", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  auto merged = run_program("wp2qlx", {"a.wp", "a.qlx", "/e"}, dir_, true);
  EXPECT_EQ(merged.exit_code, 0);
  EXPECT_EQ(merged.out, "Converting a.wp to a.qlx\r\n     1 Lines processed\r     2\r     3\r");
  auto split = run_program("wp2qlx", {"a.wp", "a.qlx", "/e"}, dir_);
  EXPECT_EQ(split.out, "     1     2\r     3\r");
  EXPECT_EQ(split.err, "Converting a.wp to a.qlx\r\n Lines processed\r");
}

// A long document through one file: the counts are gathered in pieces of
// thousands of lines, yet a notice in the middle of the document and the
// "Converting" line that comes again where the count wraps round to 1 stand
// exactly where a line-by-line write puts them.
TEST_F(ShellCli, LongDocumentKeepsTheOrderOfCountsAndMessagesInOneFile) {
  using namespace wpbuild;
  constexpr int kLines = 70000;
  constexpr int kUnknownAfter = 30000;  // an unknown fixed-length code in line 30001
  Bytes body;
  const Bytes line_bytes = text("w") + soft_return();
  const Bytes unknown = fixed_code(0xC8, bytes({1, 2}));
  for (int line = 1; line <= kLines; ++line) {
    if (line == kUnknownAfter + 1) body.insert(body.end(), unknown.begin(), unknown.end());
    body.insert(body.end(), line_bytes.begin(), line_bytes.end());
  }
  Document doc;
  doc.body(body);
  const Bytes file = doc.build();
  shell_e2e::write_file(dir_ + "/long.wp", std::string(file.begin(), file.end()));
  std::string expected;
  char count[16];
  for (int line = 1; line <= kLines; ++line) {
    const auto shown = static_cast<int16_t>(static_cast<uint16_t>(line));
    if (line == kUnknownAfter + 1) expected += "\nUnknown WordPerfect fixed-length code encountered.\n";
    if (shown == 1) expected += "Converting long.wp to long.qlx\r\n";
    std::snprintf(count, sizeof count, "%6d", shown);
    expected += count;
    expected += shown == 1 ? " Lines processed\r" : "\r";
  }
  auto merged = run_program("wp2qlx", {"long.wp", "long.qlx", "/e"}, dir_, true);
  EXPECT_EQ(merged.exit_code, 0);
  expect_same_text(merged.out, expected);
}

// QLX2WP writes its counts to the console and its messages to standard
// output: into one file, a fatal message after a long run of counts still
// follows the last count.
TEST_F(ShellCli, Qlx2wpCountsComeBeforeAFatalMessageInOneFile) {
  constexpr int kLines = 70000;
  std::string doc;
  for (int line = 1; line <= kLines; ++line) doc += "w\r\n";
  doc += "\x0bL-----R";  // a ruler line without its CR LF: too long to read
  shell_e2e::write_file(dir_ + "/long.qlx", doc);
  std::string expected;
  char count[16];
  for (int line = 1; line <= kLines; ++line) {
    const auto shown = static_cast<int16_t>(static_cast<uint16_t>(line));
    // Its line counter is wider than the count shown: only line 1 opens
    // the progress line.
    if (line == 1) expected += "Converting long.qlx to long.wp\r\n";
    std::snprintf(count, sizeof count, "%6d", shown);
    expected += count;
    expected += line == 1 ? " Lines processed\r" : "\r";
  }
  expected +=
      "\nRuler line too long, please shorten ruler and rerun filter.\n\n"
      "Press any key to return to Quillex.";
  auto merged = run_program("qlx2wp", {"long.qlx", "long.wp", "/e"}, dir_, true);
  EXPECT_EQ(merged.exit_code, 1);
  expect_same_text(merged.out, expected);
}

}  // namespace
