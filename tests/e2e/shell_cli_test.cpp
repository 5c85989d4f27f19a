#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell_process.h"
#include "tmux_session.h"
#include "support/wp_builder.h"

namespace {

using shell_e2e::run_program;

class ShellCli : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = shell_e2e::make_temp_dir("wpqlx-cli"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

// Where each kind of text goes without a terminal, and the exit code:
// standard output gets only the help text and the version; the usage text
// after a wrong command line, the messages and the progress lines go to
// standard error.
TEST_F(ShellCli, EachKindOfTextReachesItsStreamWithoutTerminal) {
  using namespace wpbuild;
  Document doc;
  doc.body(text("one") + hard_return() + fixed_code(0xC8, bytes({1, 2})) + text("two") +
           hard_return());
  const Bytes file = doc.build();
  shell_e2e::write_file(dir_ + "/notice.wp", std::string(file.begin(), file.end()));
  shell_e2e::write_file(dir_ + "/plain.qlx", "one\r\ntwo\r\n");
  std::string many_fonts;
  for (int i = 0; i < 120; ++i) many_fonts += "Q = Font number " + std::to_string(i) + "\r\n";
  shell_e2e::write_file(dir_ + "/many.def", many_fonts);
  const std::string usage_w =
      "  USAGE:  WP2QLX infile outfile [fontfile][/version] [/e] {infile != outfile}\n";
  const std::string usage_q =
      "  USAGE:  QLX2WP infile outfile [fontfile][/version] [/e] {infile != outfile}\n";
  struct Case {
    const char* kind;
    const char* program;
    std::vector<std::string> args;
    int exit_code;
    std::string out, err;
  } cases[] = {
      {"usage", "wp2qlx", {}, 1, "", usage_w},
      {"usage", "wp2qlx", {"a.wp", "A.WP"}, 1, "", usage_w},
      {"usage", "qlx2wp", {"only.qlx"}, 1, "", usage_q},
      {"usage", "qlx2wp", {"a", "b", "c", "/e", "/b", "/50", "/x"}, 1, "", usage_q},
      {"usage for /?", "wp2qlx", {"/?"}, 1, "", usage_w},
      {"fatal", "wp2qlx", {"missing.wp", "out.qlx"}, 1, "",
       "\nError opening input file.\n\nPress any key to return to Quillex.\n"},
      {"fatal", "qlx2wp", {"*.qlx", "out.wp"}, 1, "",
       "\nToo many WildCards.\n\nPress any key to return to Quillex.\n"},
      {"notice and progress", "wp2qlx", {"notice.wp", "notice.qlx", "/e"}, 0, "",
       "Converting notice.wp to notice.qlx\n"
       "\nUnknown WordPerfect fixed-length code encountered.\n"
       "     2 Lines processed\n"},
      {"progress", "qlx2wp", {"plain.qlx", "plain.wp", "/e"}, 0, "",
       "Converting plain.qlx to plain.wp     2 Lines processed\n"},
      // The console's own text ends on a line of its own.
      {"too many fonts", "qlx2wp", {"plain.qlx", "many.wp", "many.def", "/e"}, 1, "",
       "Too many fonts in FONT FILE please use new file.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.program);
    auto r = run_program(c.program, c.args, dir_);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// --help and -h, --version and -V, as the only argument or the first: the text
// on standard output, nothing on standard error, exit code 0, no file made.
// Anywhere else they are names: "-h" as the output name is the output file.
TEST_F(ShellCli, HelpAndVersionOnStandardOutput) {
  for (const char* program : {"wp2qlx", "qlx2wp"}) {
    const std::string name(program);
    for (const char* arg : {"--help", "-h"}) {
      auto r = run_program(program, {arg}, dir_);
      EXPECT_EQ(r.exit_code, 0) << arg;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.rfind("Usage: " + name + " infile outfile [fontfile]", 0), 0u) << r.out;
      for (const char* part : {"/e ", "/b ", "/k ", "--version", "wpfont.def", "Examples:",
                               "Exit status: 0"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
      EXPECT_NE(r.out.find("man " + name), std::string::npos);
      EXPECT_EQ(r.out.back(), '\n');
      // Every line fits an 80-column terminal.
      size_t start = 0;
      for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << r.out.substr(start, end - start);
    }
    for (const char* arg : {"--version", "-V"}) {
      auto r = run_program(program, {arg, "x", "y"}, dir_);
      EXPECT_EQ(r.exit_code, 0) << arg;
      EXPECT_EQ(r.out, name + " 1.0\n");
      EXPECT_EQ(r.err, "");
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  shell_e2e::write_file(dir_ + "/a.qlx", "text\r\n");
  auto r = run_program("qlx2wp", {"a.qlx", "-h", "/e"}, dir_);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Converting a.qlx to -h     1 Lines processed\n");
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/-h"));
}

TEST_F(ShellCli, OutputThatIsTheInputIsRefusedAndTheInputKept) {
  { std::ofstream(dir_ + "/memo.qlx") << "Some text\r\n"; }
  std::filesystem::create_symlink("memo.qlx", dir_ + "/memo.wp");
  auto r = run_program("qlx2wp", {"memo.qlx", "memo.wp", "/e"}, dir_);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "\nError opening output file.\n\nPress any key to return to Quillex.\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(shell_e2e::slurp(dir_ + "/memo.qlx"), "Some text\r\n");
}

// A document of 100 000 lines, past the 16-bit range of a count, with a
// notice at line 40 001: one "Converting" line, the notice, and the final
// count, which is the number of lines; the same into one file with standard
// output. Both programs.
TEST_F(ShellCli, LongDocumentHasOneConvertingLineAndItsLineCount) {
  using namespace wpbuild;
  constexpr int kLines = 100000;
  constexpr int kUnknownAfter = 40000;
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
  std::string qlx;
  for (int line = 1; line <= kLines; ++line) qlx += "w\r\n";
  shell_e2e::write_file(dir_ + "/long.qlx", qlx);

  const std::string wp_log =
      "Converting long.wp to out.qlx\n"
      "\nUnknown WordPerfect fixed-length code encountered.\n"
      "100000 Lines processed\n";
  auto split = run_program("wp2qlx", {"long.wp", "out.qlx", "/e"}, dir_);
  EXPECT_EQ(split.exit_code, 0);
  EXPECT_EQ(split.out, "");
  EXPECT_EQ(split.err, wp_log);
  auto merged = run_program("wp2qlx", {"long.wp", "out.qlx", "/e"}, dir_, true);
  EXPECT_EQ(merged.exit_code, 0);
  EXPECT_EQ(merged.out, wp_log);

  auto q = run_program("qlx2wp", {"long.qlx", "out.wp", "/e"}, dir_);
  EXPECT_EQ(q.exit_code, 0);
  EXPECT_EQ(q.out, "");
  EXPECT_EQ(q.err, "Converting long.qlx to out.wp100000 Lines processed\n");
}

// A batch without a terminal: one line per document on standard error, the
// "Converting" line with its final count, nothing per line.
TEST_F(ShellCli, BatchLogHasOneProgressLinePerDocument) {
  std::string expected;
  for (int n = 1; n <= 3; ++n) {
    std::string doc;
    for (int line = 1; line <= n * 1000; ++line) doc += "w\r\n";
    shell_e2e::write_file(dir_ + "/" + std::to_string(n) + ".qlx", doc);
    char count[16];
    std::snprintf(count, sizeof count, "%6d", n * 1000);
    expected += "Converting " + std::to_string(n) + ".qlx to " + std::to_string(n) + ".wp" + count +
                " Lines processed\n";
  }
  auto r = run_program("qlx2wp", {"*.qlx", "*.wp", "/e"}, dir_);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, expected);
}

// A fatal message after a long run of lines: the count reached, then the
// message and the prompt, which ends with a line feed.
TEST_F(ShellCli, FatalMessageFollowsTheCountReached) {
  constexpr int kLines = 70000;
  std::string doc;
  for (int line = 1; line <= kLines; ++line) doc += "w\r\n";
  doc += "\x0bL-----R";  // a ruler line without its CR LF: too long to read
  shell_e2e::write_file(dir_ + "/long.qlx", doc);
  auto merged = run_program("qlx2wp", {"long.qlx", "long.wp", "/e"}, dir_, true);
  EXPECT_EQ(merged.exit_code, 1);
  EXPECT_EQ(merged.out,
            "Converting long.qlx to long.wp 70000 Lines processed\n"
            "\nRuler line too long, please shorten ruler and rerun filter.\n\n"
            "Press any key to return to Quillex.\n");
}

namespace fs = std::filesystem;

std::string corpus(const std::string& name) {
  const std::string path = std::string(WPQLX_CORPUS_DIR) + "/" + name;
  EXPECT_TRUE(fs::exists(path)) << "missing corpus document " << path;
  return path;
}

// /k over a folder with a text file, a WordPerfect 6 file and three good
// documents: the three are converted, the two reported and skipped, exit code
// 1 and the summary line. Without /k the batch ends at the first of them.
TEST_F(ShellCli, KeepGoingBatchSkipsWhatItCannotRead) {
  fs::create_directory(dir_ + "/in");
  fs::create_directory(dir_ + "/out");
  const char* good[] = {"aperture_corel-wordperfect-5.0.wp", "aperture_corel-wordperfect-5.1.wp",
                        "fits_WordPerfect5_0.wp"};
  fs::copy_file(corpus("wp5/" + std::string(good[0])), dir_ + "/in/a.wp");
  fs::copy_file(corpus("wp5/" + std::string(good[1])), dir_ + "/in/c.wp");
  fs::copy_file(corpus("bad/wp6/opf_testWordPerfect_6_61.wpd"), dir_ + "/in/d.wp");
  fs::copy_file(corpus("wp5/" + std::string(good[2])), dir_ + "/in/e.wp");
  shell_e2e::write_file(dir_ + "/in/b.wp", "Just a note, no document.\n");

  auto r = run_program("wp2qlx", {"in/*", "out/*.qlx", "/e/k"}, dir_);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  auto at = [&](const std::string& part) { return r.err.find(part); };
  EXPECT_NE(at("Converting in/a.wp to out/a.qlx"), std::string::npos) << r.err;
  EXPECT_NE(at("\nInput file is not a WordPerfect file.\n"), std::string::npos) << r.err;
  EXPECT_NE(at("\nInput file is not a WordPerfect document file.\n"), std::string::npos) << r.err;
  EXPECT_EQ(at("Press any key"), std::string::npos) << r.err;
  const std::string summary = "2 of 5 documents not converted\n";
  ASSERT_GE(r.err.size(), summary.size());
  EXPECT_EQ(r.err.substr(r.err.size() - summary.size()), summary) << r.err;
  for (const char* name : {"a", "c", "e"}) {
    const std::string qlx = shell_e2e::slurp(dir_ + "/out/" + name + ".qlx");
    EXPECT_GT(qlx.size(), 100u) << name;
    EXPECT_NE(r.err.find(std::string("Converting in/") + name + ".wp to out/" + name + ".qlx"),
              std::string::npos);
  }

  fs::remove_all(dir_ + "/out");
  fs::create_directory(dir_ + "/out");
  auto plain = run_program("wp2qlx", {"in/*", "out/*.qlx", "/e"}, dir_);
  EXPECT_EQ(plain.exit_code, 1);
  EXPECT_NE(plain.err.find("Input file is not a WordPerfect file.\n\nPress any key"),
            std::string::npos)
      << plain.err;
  EXPECT_EQ(plain.err.find("documents not converted"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ + "/out/c.qlx"));
}

// The README's recipe for a large archive on one machine, on a folder of
// 2 000 documents: find -print0 | xargs -0 -P "$(nproc)" with one run per
// document, each into an output folder of the same shape; every document is
// converted and every run exits with 0. The runs share one font definition
// file, as on one machine they may.
TEST_F(ShellCli, ArchiveRecipeOnAllCoresConvertsEveryDocument) {
  if (system("command -v xargs >/dev/null && command -v find >/dev/null") != 0)
    GTEST_SKIP() << "find or xargs is missing";
  // Under valgrind every run is checked alike: a hundred of them are enough.
  const int kDocuments = std::getenv("WPQLX_UNDER_VALGRIND") != nullptr ? 100 : 2000;
  const std::string source = shell_e2e::slurp(corpus("wp5/aperture_corel-wordperfect-5.1.wp"));
  for (int sub = 0; sub < 4; ++sub) fs::create_directories(dir_ + "/archive/d" + std::to_string(sub));
  for (int n = 0; n < kDocuments; ++n)
    shell_e2e::write_file(dir_ + "/archive/d" + std::to_string(n % 4) + "/doc" + std::to_string(n) +
                              ".wp",
                          source);
  // The README's command line as it stands, with the built programs first on
  // the search path.
  const std::string script =
      "cd " + shell_e2e::shell_quote(dir_) + " && PATH=" + shell_e2e::shell_quote(WPQLX_BIN_DIR) +
      ":\"$PATH\" && { find archive -name '*.wp' -print0 |"
      " xargs -0 -P \"$(nproc)\" -n 1 sh -c"
      " 'mkdir -p \"out/${1%/*}\" && wp2qlx \"$1\" \"out/${1%.wp}.qlx\" /e' sh; }"
      " </dev/null >stdout.txt 2>stderr.txt";
  EXPECT_EQ(system(script.c_str()), 0);
  EXPECT_EQ(shell_e2e::slurp(dir_ + "/stdout.txt"), "");
  const std::string log = shell_e2e::slurp(dir_ + "/stderr.txt");
  size_t converting = 0;
  for (size_t at = log.find("Converting "); at != std::string::npos;
       at = log.find("Converting ", at + 1))
    ++converting;
  EXPECT_EQ(converting, static_cast<size_t>(kDocuments));
  const std::string expected = shell_e2e::slurp(dir_ + "/out/archive/d0/doc0.qlx");
  EXPECT_GT(expected.size(), 100u);
  int converted = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir_ + "/out"))
    if (e.is_regular_file() && e.path().extension() == ".qlx") {
      ++converted;
      EXPECT_EQ(shell_e2e::slurp(e.path().string()), expected) << e.path();
    }
  EXPECT_EQ(converted, kDocuments);
  EXPECT_TRUE(fs::exists(dir_ + "/wpfont.def"));
}

}  // namespace
