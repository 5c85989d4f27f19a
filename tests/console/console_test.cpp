#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/files.h"
#include "console/memory_console.h"
#include "console/terminal.h"

namespace {

TEST(Cp437, FrameCharactersAndEveryByteMapsBack) {
  EXPECT_EQ(console::kCp437ToUnicode[0xC9], U'\x2554');
  EXPECT_EQ(console::kCp437ToUnicode[0xCD], U'\x2550');
  EXPECT_EQ(console::kCp437ToUnicode[0xBB], U'\x2557');
  EXPECT_EQ(console::kCp437ToUnicode[0xBA], U'\x2551');
  EXPECT_EQ(console::kCp437ToUnicode[0xC8], U'\x255A');
  EXPECT_EQ(console::kCp437ToUnicode[0xBC], U'\x255D');
  EXPECT_EQ(console::kCp437ToUnicode[0x82], U'\x00E9');
  EXPECT_EQ(console::kCp437ToUnicode['A'], U'A');
  // One code point per byte: the table holds no duplicate that would show two
  // bytes alike (byte 0 shows as a blank, like the space).
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(console::cp437_from_unicode(console::kCp437ToUnicode[b]), b) << b;
}

TEST(MemoryConsole, MoveTextCopiesOverlappingBlocksWhole) {
  console::MemoryConsole con;
  con.clear_screen();
  con.go_to(1, 1);
  con.put_string("abcdef");
  con.move_text(1, 1, 4, 1, 3, 1);
  EXPECT_EQ(con.row_text(1).substr(0, 6), "ababcd");
  con.move_text(1, 1, 6, 1, 1, 2);
  EXPECT_EQ(con.row_text(2).substr(0, 6), "ababcd");
}

TEST(ConsoleWithoutTerminal, DrawsNothingWaitsForNothingAndWritesToStandardError) {
  auto con = console::open_console_without_terminal();
  EXPECT_FALSE(con->interactive());
  EXPECT_EQ(con->text_mode(), console::kMonoTextMode);
  EXPECT_EQ(con->read_key(), -1);
  con->go_to(10, 5);
  EXPECT_EQ(con->cursor_column(), 10);

  std::FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  con->write_text("Converting a to b\r\n");
  con->put_string("not shown");
  con->flush_text();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::rewind(capture);
  char buffer[64] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer, capture);
  std::fclose(capture);
  EXPECT_EQ(std::string(buffer, n), "Converting a to b\r\n");
}

// An empty file of its own in /tmp, removed again when the test ends.
struct TempFile {
  char path[32] = "/tmp/output-file-test-XXXXXX";
  int fd = mkstemp(path);
  TempFile() {
    if (fd >= 0) ::close(fd);
  }
  ~TempFile() {
    if (fd >= 0) std::remove(path);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  bool made() const { return fd >= 0; }
};

TEST(OutputFile, WritesToAFileThatIsNotOpenFailWithoutTouchingMemory) {
  console::OutputFile out;
  EXPECT_FALSE(out.put('x'));
  EXPECT_FALSE(out.write("abc", 3));
  EXPECT_TRUE(out.close());
}

TEST(OutputFile, FullDiskShowsAsAFailedWriteOrClose) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  console::OutputFile out;
  ASSERT_TRUE(out.create("/dev/full"));
  EXPECT_TRUE(out.put('x'));  // still in the buffer
  std::string big(2 * console::OutputFile::kBufferSize, 'y');
  EXPECT_FALSE(out.write(big.data(), big.size()));
  // The buffer has room again, but every later write still fails.
  EXPECT_FALSE(out.put('z'));
  EXPECT_FALSE(out.write("ab", 2));
  EXPECT_FALSE(out.close());
}

TEST(OutputFile, WritesAfterCloseFail) {
  TempFile file;
  ASSERT_TRUE(file.made());
  console::OutputFile out;
  ASSERT_TRUE(out.create(file.path));
  EXPECT_TRUE(out.write("abc", 3));
  EXPECT_TRUE(out.close());
  EXPECT_FALSE(out.put('x'));
  EXPECT_FALSE(out.write("de", 2));
}

// Pieces of every length up to 70 bytes, written one after another until the
// buffer has been written out several times, arrive whole and in order: the
// short pieces are copied by overlapping words and blocks.
TEST(OutputFile, PiecesOfEveryLengthArriveWholeAcrossBufferBoundaries) {
  TempFile file;
  ASSERT_TRUE(file.made());
  std::string expected;
  {
    console::OutputFile out;
    ASSERT_TRUE(out.create(file.path));
    uint8_t next = 1;
    while (expected.size() < 3 * console::OutputFile::kBufferSize) {
      for (size_t n = 0; n <= 70; ++n) {
        std::string piece;
        for (size_t i = 0; i < n; ++i) piece += static_cast<char>(next++);
        ASSERT_TRUE(out.write(piece.data(), piece.size()));
        expected += piece;
      }
    }
    EXPECT_EQ(out.position(), expected.size());
    ASSERT_TRUE(out.close());
  }
  std::FILE* in = std::fopen(file.path, "rb");
  ASSERT_NE(in, nullptr);
  std::string got(expected.size() + 1, '\0');
  got.resize(std::fread(got.data(), 1, got.size(), in));
  std::fclose(in);
  EXPECT_TRUE(got == expected) << "file of " << got.size() << " bytes, " << expected.size()
                               << " expected";
}

}  // namespace

namespace {

// The output reaches its name only when it is closed complete: until then
// an old file of that name stays as it was (or no file is there), and a
// discarded output leaves nothing in the folder.
class OutputReplacement : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/wpqlx-replace-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static unsigned mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  std::string dir_;
};

TEST_F(OutputReplacement, ANewFileGetsItsNameWhenCompleteWithTheUmasksMode) {
  const std::string path = dir_ + "/new.out";
  for (mode_t mask : {mode_t{022}, mode_t{077}}) {
    const mode_t old_mask = umask(mask);
    std::filesystem::remove(path);
    console::OutputFile out;
    ASSERT_TRUE(out.create(path));
    EXPECT_TRUE(out.write("complete", 8));
    EXPECT_TRUE(out.flush());
    EXPECT_TRUE(names().empty());  // nothing by any name while it is written
    EXPECT_EQ(read(out.writing_path()), "complete");
    EXPECT_TRUE(out.close());
    umask(old_mask);
    EXPECT_EQ(read(path), "complete");
    EXPECT_EQ(mode_of(path), 0666u & ~mask);
    EXPECT_EQ(names(), std::vector<std::string>{"new.out"});
  }
  // Discarded: no file at all.
  std::filesystem::remove(path);
  console::OutputFile out;
  ASSERT_TRUE(out.create(path));
  EXPECT_TRUE(out.write("half", 4));
  out.discard();
  EXPECT_TRUE(names().empty());
}

TEST_F(OutputReplacement, AnOldFileStaysUntilTheNewOneIsCompleteAndKeepsItsMode) {
  const std::string path = dir_ + "/old.out";
  write(path, "old contents");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  {
    console::OutputFile out;
    ASSERT_TRUE(out.create(path));
    EXPECT_TRUE(out.write("half", 4));
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(read(path), "old contents");
    out.discard();
  }
  EXPECT_EQ(read(path), "old contents");
  EXPECT_EQ(names(), std::vector<std::string>{"old.out"});
  {
    console::OutputFile out;
    ASSERT_TRUE(out.create(path));
    EXPECT_TRUE(out.write("new contents", 12));
    EXPECT_EQ(read(path), "old contents");
    EXPECT_TRUE(out.close());
  }
  EXPECT_EQ(read(path), "new contents");
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"old.out"});
  // A destroyed output that was never closed is not put in place either.
  {
    console::OutputFile out;
    ASSERT_TRUE(out.create(path));
    EXPECT_TRUE(out.write("abandoned", 9));
  }
  EXPECT_EQ(read(path), "new contents");
  EXPECT_EQ(names(), std::vector<std::string>{"old.out"});
}

// Another run made a file of the output's name while this one was written:
// the complete output replaces it, and nothing else is left.
TEST_F(OutputReplacement, AFileThatAppearsMeanwhileIsReplaced) {
  const std::string path = dir_ + "/race.out";
  console::OutputFile out;
  ASSERT_TRUE(out.create(path));
  EXPECT_TRUE(out.write("ours", 4));
  write(path, "theirs");
  EXPECT_TRUE(out.close());
  EXPECT_EQ(read(path), "ours");
  EXPECT_EQ(names(), std::vector<std::string>{"race.out"});
}

// A device is written in place (there is no file to keep); a directory, or
// a file the user may not write, is refused.
TEST_F(OutputReplacement, DevicesInPlaceDirectoriesRefused) {
  console::OutputFile out;
  ASSERT_TRUE(out.create("/dev/null"));
  EXPECT_TRUE(out.write("x", 1));
  EXPECT_TRUE(out.close());
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_FALSE(out.create(dir_));
  if (geteuid() != 0) {
    const std::string locked = dir_ + "/locked.out";
    write(locked, "keep");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    EXPECT_FALSE(out.create(locked));
    EXPECT_EQ(read(locked), "keep");
  }
}

}  // namespace
