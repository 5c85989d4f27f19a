// Inputs that cannot be read and outputs that cannot be created, and a batch
// of thousands of documents in one run: every one converted, no descriptor
// kept open from one document to the next, memory that does not grow with
// the count.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/faults_support.h"
#include "support/wp_builder.h"

namespace {

namespace fs = std::filesystem;
using faults_e2e::fatal_text;
using faults_e2e::names_in;
using faults_e2e::write_file;
using shell_e2e::slurp;
using wpbuild::operator+;
using wpbuild::operator+=;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

std::string wp_document(const std::string& line) {
  wpbuild::Document doc;
  doc.body(wpbuild::text(line) + wpbuild::hard_return());
  wpbuild::Bytes b = doc.build();
  return {b.begin(), b.end()};
}

class FaultsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = shell_e2e::make_temp_dir("wpqlx-faults-files");
    write_file(dir_ + "/in.wp", wp_document("A letter."));
    write_file(dir_ + "/in.qlx", "A letter.\r\n");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

// Each case leaves the directory as it was: no output, no font definition
// file, nothing made on the way to a missing directory.
TEST_F(FaultsFiles, InputOrOutputThatCannotBeOpened) {
  fs::create_directory(dir_ + "/folder.wp");
  fs::create_directory(dir_ + "/folder.qlx");
  fs::create_directory(dir_ + "/taken");
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"wp2qlx", {"folder.wp", "out.qlx", "/e"}, "Error opening input file"},
      {"qlx2wp", {"folder.qlx", "out.wp", "/e"}, "Error opening input file"},
      {"wp2qlx", {"in.wp", "missing/out.qlx", "/e"}, "Error opening output file"},
      {"qlx2wp", {"in.qlx", "missing/out.wp", "/e"}, "Error opening output file"},
      {"wp2qlx", {"in.wp", dir_ + "/missing/deeper/out.qlx", "/e"}, "Error opening output file"},
      {"wp2qlx", {"in.wp", "taken", "/e"}, "Error opening output file"},
      {"qlx2wp", {"in.qlx", "taken", "/e"}, "Error opening output file"},
  };
  const auto before = names_in(dir_);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0] + " " + c.args[1]);
    auto r = faults_e2e::run(c.program, c.args, dir_);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, fatal_text(c.message));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names_in(dir_), before);
    EXPECT_TRUE(fs::is_empty(dir_ + "/taken"));
  }
  EXPECT_EQ(slurp(dir_ + "/in.qlx"), "A letter.\r\n");
}

// Permissions do not stop root, so as root the program runs as "nobody".
TEST_F(FaultsFiles, InputWithoutReadPermission) {
  faults_e2e::Conditions conditions;
  conditions.as_nobody = geteuid() == 0;
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(dir_ + "/in.wp", fs::perms::none);
  fs::permissions(dir_ + "/in.qlx", fs::perms::none);
  const auto before = names_in(dir_);
  for (auto [program, input, output] :
       {std::tuple{"wp2qlx", "in.wp", "out.qlx"}, std::tuple{"qlx2wp", "in.qlx", "out.wp"}}) {
    SCOPED_TRACE(program);
    auto r = faults_e2e::run(program, {input, output, "/e"}, dir_, conditions);
    if (!r.started) GTEST_SKIP() << "cannot run the programs as another user here";
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, fatal_text("Error opening input file"));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names_in(dir_), before);
  }
}

// A file that opens but cannot be read: reading a process's own memory file
// from offset 0 fails (nothing is mapped there). The output was begun in a
// temporary file before the input was checked; nothing of it is left.
TEST_F(FaultsFiles, InputWhoseReadFails) {
  for (auto [program, output, message] :
       {std::tuple{"wp2qlx", "out.qlx", "Error reading from input (WordPerfect) file"},
        std::tuple{"qlx2wp", "out.wp", "Error reading from input (Quillex) file"}}) {
    SCOPED_TRACE(program);
    auto r = faults_e2e::run(program, {"/proc/self/mem", output, "/e"}, dir_);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, fatal_text(message));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"in.qlx", "in.wp"}));
  }
}

// A font definition file name that names no regular file: the programs
// convert with the attribute rows alone and leave the thing named alone.
// WP2QLX, which rewrites the file after every document, says that it could
// not and ends with exit code 1; QLX2WP with /e has nothing to write.
void expect_converted_without_font_file(const std::string& dir, const std::string& fonts) {
  faults_e2e::Conditions limited;
  limited.time_limit = 20;
  for (auto [program, input, output] :
       {std::tuple{"wp2qlx", "in.wp", "out.qlx"}, std::tuple{"qlx2wp", "in.qlx", "out.wp"}}) {
    SCOPED_TRACE(std::string(program) + " with the font file " + fonts);
    auto r = faults_e2e::run(program, {input, output, fonts, "/e"}, dir, limited);
    ASSERT_NE(r.exit_code, -1) << "killed after " << limited.time_limit << " s";
    const bool wp2qlx = std::string(program) == "wp2qlx";
    EXPECT_EQ(r.exit_code, wp2qlx ? 1 : 0);
    if (wp2qlx) {
      EXPECT_NE(r.err.find("\nError writing font definition file " + fonts + ".\n"),
                std::string::npos)
          << r.err;
    } else {
      EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.out, "");
    EXPECT_NE(slurp(dir + "/" + output).find("A letter."), std::string::npos);
  }
}

TEST_F(FaultsFiles, FontFileThatIsADirectory) {
  fs::create_directory(dir_ + "/fonts");
  expect_converted_without_font_file(dir_, "fonts");
  EXPECT_TRUE(fs::is_empty(dir_ + "/fonts"));
  EXPECT_FALSE(fs::exists(dir_ + "/.fonts.lock"));
}

TEST_F(FaultsFiles, FontFileThatNeverEndsOrBlocks) {
  const bool lock_there = fs::exists("/dev/.zero.lock");
  expect_converted_without_font_file(dir_, "/dev/zero");
  EXPECT_TRUE(fs::is_character_file("/dev/zero"));
  // Nothing is made beside a device either.
  EXPECT_EQ(fs::exists("/dev/.zero.lock"), lock_there);
  ASSERT_EQ(mkfifo((dir_ + "/pipe.def").c_str(), 0644), 0);
  expect_converted_without_font_file(dir_, "pipe.def");
  EXPECT_TRUE(fs::is_fifo(dir_ + "/pipe.def"));
  EXPECT_FALSE(fs::exists(dir_ + "/.pipe.def.lock"));
}

// The font definition file named on the command line is the document being
// converted (a slip in the order of the arguments): rewriting the font file
// must not replace the user's document with the font table.
TEST_F(FaultsFiles, FontFileThatIsTheInputDocument) {
  const std::string wp = slurp(dir_ + "/in.wp");
  EXPECT_EQ(faults_e2e::run("wp2qlx", {"in.wp", "out.qlx", "in.wp", "/e"}, dir_).exit_code, 0);
  EXPECT_EQ(slurp(dir_ + "/in.wp"), wp);
  // Nor over the document just converted.
  const std::string converted = slurp(dir_ + "/out.qlx");
  ASSERT_FALSE(converted.empty());
  EXPECT_EQ(faults_e2e::run("wp2qlx", {"in.wp", "d.qlx", "d.qlx", "/e"}, dir_).exit_code, 0);
  EXPECT_EQ(slurp(dir_ + "/d.qlx"), converted);

  // QLX2WP rewrites the font file from the second document of a batch on.
  fs::create_directory(dir_ + "/batch");
  write_file(dir_ + "/batch/a.qlx", "First.\r\n");
  write_file(dir_ + "/batch/b.qlx", "Second.\r\n");
  faults_e2e::run("qlx2wp", {"*.qlx", "*.wp", "b.qlx", "/e"}, dir_ + "/batch");
  EXPECT_EQ(slurp(dir_ + "/batch/a.qlx"), "First.\r\n");
  EXPECT_EQ(slurp(dir_ + "/batch/b.qlx"), "Second.\r\n");
}

// Started with standard input and output closed, the program gets descriptors
// 0 and 1 for its input and output documents: what it sends to standard output
// (the progress counts of WP2QLX) must not go into the converted document.
TEST_F(FaultsFiles, ClosedStandardInputAndOutput) {
  wpbuild::Bytes body;
  std::string qlx;
  for (int i = 1; i <= 3000; ++i) {
    body += wpbuild::text("Line " + std::to_string(i)) + wpbuild::hard_return();
    qlx += "Line " + std::to_string(i) + "\r\n";
  }
  wpbuild::Document doc;
  doc.body(body);
  wpbuild::Bytes wp = doc.build();
  write_file(dir_ + "/long.wp", std::string(wp.begin(), wp.end()));
  write_file(dir_ + "/long.qlx", qlx);
  faults_e2e::Conditions closed;
  closed.input_and_output_closed = true;
  for (auto [program, input, output] :
       {std::tuple{"wp2qlx", "long.wp", "out.qlx"}, std::tuple{"qlx2wp", "long.qlx", "out.wp"}}) {
    SCOPED_TRACE(program);
    ASSERT_EQ(faults_e2e::run(program, {input, output, "/e"}, dir_).exit_code, 0);
    const std::string expected = slurp(dir_ + "/" + output);
    auto r = faults_e2e::run(program, {input, output, "/e"}, dir_, closed);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(slurp(dir_ + "/" + output), expected);
  }
}

class FaultsBatch : public ::testing::Test {
 protected:
  // In memory when the machine offers it: thousands of files are made, and the
  // programs sync the font definition file after every document.
  void SetUp() override {
    std::string tmpl = "/dev/shm/wpqlx-faults-batch-XXXXXX";
    if (access("/dev/shm", W_OK) == 0 && mkdtemp(tmpl.data()) != nullptr)
      dir_ = tmpl;
    else
      dir_ = shell_e2e::make_temp_dir("wpqlx-faults-batch");
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string name(int i, const char* extension) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "d%04d.%s", i, extension);
    return buffer;
  }
  static std::string line(int i) { return "Document " + std::to_string(i) + " of the batch."; }

  // `count` one-line documents in in/, outputs going to out/.
  void make_batch(int count) {
    fs::remove_all(dir_ + "/in");
    fs::remove_all(dir_ + "/out");
    fs::remove(dir_ + "/wpfont.def");
    fs::create_directory(dir_ + "/in");
    fs::create_directory(dir_ + "/out");
    for (int i = 1; i <= count; ++i) {
      write_file(dir_ + "/in/" + name(i, "wp"), wp_document(line(i)));
      write_file(dir_ + "/in/" + name(i, "qlx"), line(i) + "\r\n");
    }
  }

  faults_e2e::Result run_batch(const char* program) {
    faults_e2e::Conditions conditions;
    // Three standard streams, and a few descriptors for the input, the output
    // and the font definition file: one left open per document exhausts them
    // long before the end.
    conditions.max_descriptors = 32;
    // LeakSanitizer cannot check a traced process at its exit.
    conditions.measure_peak = !kAddressSanitizer;
    bool to_qlx = std::string(program) == "wp2qlx";
    return faults_e2e::run(
        program, {to_qlx ? "in/*.wp" : "in/*.qlx", to_qlx ? "out/*.qlx" : "out/*.wp", "/e"}, dir_,
        conditions);
  }

  std::string dir_;
};

// The batch runs under the descriptor limit; the peak memory of a run of 2 000
// documents is compared with that of a run of 200.
TEST_F(FaultsBatch, TwoThousandDocumentsInOneRun) {
  const char* programs[] = {"wp2qlx", "qlx2wp"};
  constexpr int kSmall = 200, kCount = 2000;
  long small_peak[2] = {-1, -1};
  bool measured = true;
  make_batch(kSmall);
  for (int p = 0; p < 2; ++p) {
    auto r = run_batch(programs[p]);
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exit_code, 0) << programs[p];
    ASSERT_EQ(names_in(dir_ + "/out").size(), static_cast<size_t>(kSmall));
    small_peak[p] = r.peak_kb;
    fs::remove_all(dir_ + "/out");
    fs::create_directory(dir_ + "/out");
  }

  make_batch(kCount);
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(programs[p]);
    bool to_qlx = p == 0;
    auto r = run_batch(programs[p]);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_code, 0) << r.err.substr(r.err.size() > 300 ? r.err.size() - 300 : 0);
    auto outputs = names_in(dir_ + "/out");
    ASSERT_EQ(outputs.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(outputs.front(), name(1, to_qlx ? "qlx" : "wp"));
    EXPECT_EQ(outputs.back(), name(kCount, to_qlx ? "qlx" : "wp"));
    for (int i : {1, 2, 777, 1024, kCount - 1, kCount}) {
      SCOPED_TRACE(i);
      std::string out = slurp(dir_ + "/out/" + name(i, to_qlx ? "qlx" : "wp"));
      if (to_qlx) {
        EXPECT_EQ(out.substr(0, 2), "\x0bL");
        EXPECT_NE(out.find("\r\n" + line(i) + "\r\n"), std::string::npos);
      } else {
        EXPECT_EQ(out.substr(0, 4),
                  "\xff"
                  "WPC");
        EXPECT_NE(out.find(line(i)), std::string::npos);
      }
      // Only its own text: nothing of the document before it.
      EXPECT_EQ(out.find(line(i - 1)), std::string::npos);
    }
    fs::remove_all(dir_ + "/out");
    fs::create_directory(dir_ + "/out");

    if (kAddressSanitizer || std::getenv("WPQLX_UNDER_VALGRIND") != nullptr) {
      // The sanitizer's quarantine holds on to freed memory; under valgrind
      // the peak is valgrind's own.
    } else if (r.peak_kb < 0 || small_peak[p] < 0) {
      measured = false;
    } else {
      // Ten times the documents; the list of 2 000 names the directory search
      // holds accounts for some tens of KB.
      EXPECT_LT(r.peak_kb - small_peak[p], 300)
          << small_peak[p] << " KB for " << kSmall << " documents, " << r.peak_kb << " KB for "
          << kCount;
    }
  }
  // The font definition file, rewritten after each document, is still a whole
  // file afterwards.
  std::string fonts = slurp(dir_ + "/wpfont.def");
  ASSERT_GT(fonts.size(), 22u);
  EXPECT_EQ(fonts.substr(0, 10), "B = Bold\r\n");
  EXPECT_EQ(fonts.substr(fonts.size() - 22), "W = Double underline\r\n");
  if (!measured) GTEST_SKIP() << "the programs cannot be traced here to measure their peak memory";
}

}  // namespace
