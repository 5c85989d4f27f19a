// A disk that fills up: while the converted document is written (the
// character device that is always full, a file-size limit that cuts a write
// short, a small file system that runs out of room) and while the font
// definition file is rewritten, where the file the user already had must
// survive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/files.h"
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

constexpr const char* kQlxWriteError = "Error writing to output (QLX) file";
constexpr const char* kWpWriteError = "Error writing to output (WordPerfect) file";

std::string wp_document(int lines) {
  wpbuild::Bytes body;
  for (int i = 1; i <= lines; ++i)
    body += wpbuild::text("Line " + std::to_string(i) + " of a document that fills the disk.") +
            wpbuild::hard_return();
  wpbuild::Document doc;
  doc.body(body);
  wpbuild::Bytes b = doc.build();
  return {b.begin(), b.end()};
}

std::string qlx_document(int lines) {
  std::string s;
  for (int i = 1; i <= lines; ++i)
    s += "Line " + std::to_string(i) + " of a document that fills the disk.\r\n";
  return s;
}

// Standard error of a run that a fatal message ends: the document's
// "Converting" line with the count of the lines read, then the message; returns
// that count, 0 when the message came before the first line, or -1 when the
// text is anything else.
int last_count_before(const std::string& err, const std::string& message) {
  const std::string tail = fatal_text(message);
  if (err.size() < tail.size() || err.compare(err.size() - tail.size(), tail.size(), tail) != 0)
    return -1;
  const std::string progress = err.substr(0, err.size() - tail.size());
  if (progress.empty()) return 0;
  const std::string label = " Lines processed\n";
  const size_t label_at = progress.find(label);
  if (progress.rfind("Converting ", 0) != 0 || label_at == std::string::npos ||
      label_at + label.size() != progress.size() || label_at < 6)
    return -1;
  // The count stands right before the label, in six characters or more.
  size_t digits_at = label_at;
  while (digits_at > 0 && std::isdigit(static_cast<unsigned char>(progress[digits_at - 1])))
    --digits_at;
  const std::string count_line = progress.substr(std::min(digits_at, label_at - 6));
  if (count_line.size() < 6 + label.size() ||
      count_line.compare(count_line.size() - label.size(), label.size(), label) != 0)
    return -1;
  const std::string count = count_line.substr(0, count_line.size() - label.size());
  const size_t digits = count.find_first_not_of(' ');
  if (digits == std::string::npos || count.find_first_not_of("0123456789", digits) != std::string::npos)
    return -1;
  return std::stoi(count.substr(digits));
}

class FaultsDisk : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = shell_e2e::make_temp_dir("wpqlx-faults-disk"); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

// The long document's lines of about 48 bytes make several times what an
// output buffer holds, so the failure shows at a write in the middle of the
// document; 2 lines only at the final flush when the file is closed.
TEST_F(FaultsDisk, OutputToAFullDeviceEndsWithTheWriteError) {
  constexpr int kLong = static_cast<int>(4 * console::OutputFile::kBufferSize / 40);
  for (int lines : {kLong, 2}) {
    SCOPED_TRACE(lines);
    write_file(dir_ + "/in.wp", wp_document(lines));
    write_file(dir_ + "/in.qlx", qlx_document(lines));
    // A rewrite would drop the last line, which has no CR LF.
    const std::string fonts = "B = Bold\r\n\r\nY = no line end";
    write_file(dir_ + "/wpfont.def", fonts);

    auto w = faults_e2e::run("wp2qlx", {"in.wp", "/dev/full", "/e"}, dir_);
    EXPECT_EQ(w.exit_code, 1);
    int count = last_count_before(w.err, kQlxWriteError);
    EXPECT_GE(count, 0) << w.err.substr(w.err.size() > 200 ? w.err.size() - 200 : 0);
    EXPECT_EQ(w.out, "");
    if (lines == kLong) {
      // Stopped at the first failed write, long before the end, and the font
      // definition file is not rewritten from a document cut short.
      EXPECT_GT(count, 0);
      EXPECT_LT(count, kLong / 2);
      EXPECT_EQ(slurp(dir_ + "/wpfont.def"), fonts);
    }

    auto q = faults_e2e::run("qlx2wp", {"in.qlx", "/dev/full", "/e"}, dir_);
    EXPECT_EQ(q.exit_code, 1);
    EXPECT_GE(last_count_before(q.err, kWpWriteError), 0) << q.err;
    EXPECT_EQ(q.out, "");

    EXPECT_EQ(slurp(dir_ + "/in.wp"), wp_document(lines));
    EXPECT_EQ(slurp(dir_ + "/in.qlx"), qlx_document(lines));
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A file-size limit makes the write that crosses it short (the bytes up to the
// limit are written) and the next one fail: the partial write must not be
// taken for a whole one. The cut document was a temporary file, which is
// removed: an earlier output of that name stays as it was.
TEST_F(FaultsDisk, WriteCutShortByTheFileSizeLimitIsAWriteError) {
  constexpr rlim_t kLimit = 40000;
  write_file(dir_ + "/in.wp", wp_document(3000));
  write_file(dir_ + "/in.qlx", qlx_document(3000));
  write_file(dir_ + "/out.qlx", "earlier output");
  faults_e2e::Conditions limited;
  limited.max_file_size = kLimit;

  auto w = faults_e2e::run("wp2qlx", {"in.wp", "out.qlx", "/e"}, dir_, limited);
  ASSERT_TRUE(w.started);
  EXPECT_EQ(w.exit_code, 1);
  EXPECT_GT(last_count_before(w.err, kQlxWriteError), 0);
  EXPECT_EQ(w.out, "");
  EXPECT_EQ(slurp(dir_ + "/out.qlx"), "earlier output");

  auto q = faults_e2e::run("qlx2wp", {"in.qlx", "out.wp", "/e"}, dir_, limited);
  ASSERT_TRUE(q.started);
  EXPECT_EQ(q.exit_code, 1);
  EXPECT_GE(last_count_before(q.err, kWpWriteError), 0) << q.err;
  EXPECT_EQ(q.out, "");
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"in.qlx", "in.wp", "out.qlx"}));
}

// A real file system of 64 KB that runs out of room under the output.
TEST_F(FaultsDisk, OutputOnAFileSystemThatFillsUp) {
  write_file(dir_ + "/in.wp", wp_document(3000));
  write_file(dir_ + "/in.qlx", qlx_document(3000));
  const std::string small = dir_ + "/small";
  struct Case {
    const char* program;
    const char* input;
    const char* output;
    const char* message;
  } cases[] = {{"wp2qlx", "in.wp", "out.qlx", kQlxWriteError},
               {"qlx2wp", "in.qlx", "out.wp", kWpWriteError}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    fs::remove_all(small + "-after");
    auto r = faults_e2e::run_on_small_file_system(
        64, small, [] {}, c.program, {c.input, small + "/" + c.output, "/e"}, dir_, dir_);
    if (!r) GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_TRUE(r->started);
    EXPECT_EQ(r->exit_code, 1);
    EXPECT_GT(last_count_before(r->err, c.message), 0) << r->err;
    EXPECT_EQ(r->out, "");
    // Nothing of the cut document is left.
    EXPECT_TRUE(fs::is_empty(small + "-after"));
  }
}

// The font definition file a user already has: 16 attribute lines, 80 font
// lines (the file is several KB, more than the documents), an empty line and a
// last line without its CR LF. QLX2WP rewrites it as `kept` (it skips the
// empty line and does not read a last line without CR), so a rewrite that
// happened is visible. WP2QLX keeps the text from the empty line on, and
// `changed` gives it a line it drops (a font without a letter or a code).
struct FontFile {
  std::string kept, full, changed;
  FontFile() {
    const char* attributes[] = {
        "B = Bold",        "C = Small Caps", "C = Fine",       "C = Small",
        "D = Extra Large", "D = Very Large", "D = Large",      "H = Superscript",
        "I = Italics",     "L = Subscript",  "O = Strike-out", "S = Outline",
        "S = Shadow",      "U = Underline",  "W = Redline",    "W = Double underline"};
    for (const char* a : attributes) kept += std::string(a) + "\r\n";
    for (int i = 0; i < 80; ++i)
      kept += std::string(1, static_cast<char>('E' + i % 20)) + " = Typeface number " +
              std::to_string(100 + i) + " of the office collection (Undefined in WordPerfect)\r\n";
    full = kept + "\r\nY = a last line without its line end";
    changed = kept + "? = Unassigned typeface\r\n" + full.substr(kept.size());
  }
};

// A temporary file of the rewrite; the lock file beside the font file stays.
bool temporary_left(const std::string& dir) {
  for (const auto& name : names_in(dir))
    if (name.find(".fonts.def.") == 0 && name != ".fonts.def.lock") return true;
  return false;
}

class FaultsFontFile : public FaultsDisk {
 protected:
  void SetUp() override {
    FaultsDisk::SetUp();
    // Documents of a few hundred bytes.
    write_file(dir_ + "/in.wp", wp_document(2));
    write_file(dir_ + "/a.qlx", qlx_document(2));
    write_file(dir_ + "/b.qlx", qlx_document(3));
  }
  // WP2QLX rewrites the font file after every document; QLX2WP (with no screen
  // to change a letter) from the second document of a batch on.
  faults_e2e::Result run_wp2qlx(const std::string& fonts, const faults_e2e::Conditions& c) {
    return faults_e2e::run("wp2qlx", {"in.wp", "out.qlx", fonts, "/e"}, dir_, c);
  }
  faults_e2e::Result run_qlx2wp(const std::string& fonts, const faults_e2e::Conditions& c) {
    return faults_e2e::run("qlx2wp", {"*.qlx", "*.wp", fonts, "/e"}, dir_, c);
  }
  FontFile font_file_;
};

TEST_F(FaultsFontFile, RewriteReplacesTheFileWhenThereIsRoom) {
  write_file(dir_ + "/fonts.def", font_file_.changed);
  fs::permissions(dir_ + "/fonts.def", fs::perms(0640));
  auto w = run_wp2qlx("fonts.def", {});
  EXPECT_EQ(w.exit_code, 0);
  EXPECT_EQ(slurp(dir_ + "/fonts.def"), font_file_.full);
  EXPECT_EQ(fs::status(dir_ + "/fonts.def").permissions(), fs::perms(0640));

  write_file(dir_ + "/fonts.def", font_file_.full);
  auto q = run_qlx2wp("fonts.def", {});
  EXPECT_EQ(q.exit_code, 0);
  EXPECT_EQ(slurp(dir_ + "/fonts.def"), font_file_.kept);
  EXPECT_FALSE(temporary_left(dir_));
}

// The rewrite fails part way (the file-size limit stops the temporary file
// after 4 KB, while the documents stay far below it): each program says that
// it could not write the font definition file and ends with exit code 1; the
// converted documents stay, and the old file is there as it was, with no
// temporary file left beside it.
TEST_F(FaultsFontFile, RewriteCutShortLeavesTheOldFile) {
  faults_e2e::Conditions limited;
  limited.max_file_size = 4096;
  ASSERT_GT(font_file_.kept.size(), 4096u);
  const std::string notice = "\nError writing font definition file fonts.def.\n";
  write_file(dir_ + "/fonts.def", font_file_.changed);

  auto w = run_wp2qlx("fonts.def", limited);
  ASSERT_TRUE(w.started);
  EXPECT_EQ(w.exit_code, 1);
  EXPECT_NE(w.err.find(notice), std::string::npos) << w.err;
  EXPECT_EQ(w.out, "");
  EXPECT_EQ(slurp(dir_ + "/fonts.def"), font_file_.changed);
  EXPECT_EQ(slurp(dir_ + "/out.qlx").substr(0, 2), "\x0bL");
  EXPECT_FALSE(temporary_left(dir_));

  write_file(dir_ + "/fonts.def", font_file_.full);
  auto q = run_qlx2wp("fonts.def", limited);
  ASSERT_TRUE(q.started);
  EXPECT_EQ(q.exit_code, 1);
  // Rewritten after b.qlx and out.qlx (WP2QLX's document above).
  size_t notices = 0;
  for (size_t at = q.err.find(notice); at != std::string::npos; at = q.err.find(notice, at + 1))
    ++notices;
  EXPECT_EQ(notices, 2u) << q.err;
  EXPECT_EQ(q.out, "");
  EXPECT_EQ(slurp(dir_ + "/fonts.def"), font_file_.full);
  EXPECT_EQ(slurp(dir_ + "/b.wp").substr(0, 4),
            "\xff"
            "WPC");
  EXPECT_FALSE(temporary_left(dir_));
}

// The same on a file system that is full: the old file and a filler leave no
// room for the temporary file.
TEST_F(FaultsFontFile, RewriteOnAFullFileSystemLeavesTheOldFile) {
  const std::string small = dir_ + "/small";
  const std::string full = font_file_.changed;
  auto prepare = [small, full] {
    write_file(small + "/fonts.def", full);
    std::ofstream filler(small + "/filler", std::ios::binary);
    std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  };
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {"wp2qlx", {"in.wp", "out.qlx", small + "/fonts.def", "/e"}, 1},
      {"qlx2wp", {"*.qlx", "*.wp", small + "/fonts.def", "/e"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    fs::remove_all(small + "-after");
    auto r =
        faults_e2e::run_on_small_file_system(64, small, prepare, c.program, c.args, dir_, dir_);
    if (!r) GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_TRUE(r->started);
    EXPECT_EQ(r->exit_code, c.exit_code);
    EXPECT_NE(r->err.find("\nError writing font definition file " + small + "/fonts.def.\n"),
              std::string::npos)
        << r->err;
    EXPECT_EQ(r->out, "");
    EXPECT_EQ(slurp(small + "-after/fonts.def"), full);
    // The lock file of the rewrite stays; no temporary file does.
    EXPECT_EQ(names_in(small + "-after"),
              (std::vector<std::string>{".fonts.def.lock", "filler", "fonts.def"}));
  }
}

}  // namespace
