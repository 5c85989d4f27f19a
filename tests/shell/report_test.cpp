/*
 * Checks the texts and progress counts that shell::Messages sends to a captured stream and a
 * memory console, and how a fatal report ends. Each test builds a Capture and a console, then a
 * Messages that ties both to one Program value. The progress tests set the document names first
 * and flush before they compare. The expected texts differ by program: wp2qlx puts the counts on
 * the stream and its heading on the console, while qlx2wp puts everything on the console.
 */
#include "shell/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell_fixture.h"

namespace {

using shell::Program;
using shell_test::Capture;

TEST(Report, NoticeIsLineFeedMessageFullStopLineFeedAndReturns) {
  Capture out;
  console::MemoryConsole con(console::kColourTextMode, true);
  // The waiting key proves that a notice reads nothing: keys_read() must stay 0.
  con.press('k');
  shell::Messages messages(Program::wp2qlx, con, out.file());
  messages.report("Unknown WordPerfect fixed-length code encountered", false);
  EXPECT_EQ(out.text(), "\nUnknown WordPerfect fixed-length code encountered.\n");
  EXPECT_EQ(con.keys_read(), 0);
}

TEST(Report, FatalAsksForAKeyAndThrows) {
  struct Case {
    bool extended;
    // Counts reads, not key presses: an extended key takes two. In both cases the 'z' queued
    // behind it must be left over.
    int keys_read;
  } cases[] = {{false, 1}, {true, 2}};
  for (const auto& c : cases) {
    Capture out;
    console::MemoryConsole con(console::kColourTextMode, true);
    if (c.extended) {
      con.press_extended(console::kKeyUp);
    } else {
      con.press('a');
    }
    con.press('z');
    shell::Messages messages(Program::qlx2wp, con, out.file());
    EXPECT_THROW(messages.report("Error opening input file", true), shell::FatalError);
    EXPECT_EQ(out.text(), "\nError opening input file.\n\nPress any key to return to Quillex.");
    EXPECT_EQ(con.keys_read(), c.keys_read);
    EXPECT_EQ(con.keys_left(), 1u);
    // A full-screen view is left before the message is written.
    EXPECT_EQ(con.screens_left(), 1);
  }
}

TEST(Progress, Wp2qlxCountsOnStandardOutputAndTheRestOnTheConsole) {
  Capture out;
  console::MemoryConsole con;
  shell::Messages messages(Program::wp2qlx, con, out.file());
  messages.set_document_names("in.wp", "out.qlx");
  for (int32_t count : {1, 2, 123456}) messages.show_progress(count);
  messages.flush();
  // 123456 keeps its low 16 bits: 57920, shown signed as -7616.
  EXPECT_EQ(out.text(), "     1     2\r -7616\r");
  EXPECT_EQ(con.text(), "Converting in.wp to out.qlx\r\n Lines processed\r");
}

TEST(Progress, Qlx2wpWritesCountAndCarriageReturnToTheConsole) {
  Capture out;
  console::MemoryConsole con;
  shell::Messages messages(Program::qlx2wp, con, out.file());
  messages.set_document_names("memo.qlx", "memo.wp");
  // 65535 is FFFFh and shows as -1; 65543 wraps to 7. The label follows the first count only.
  for (int32_t count : {1, 2, 65535, 65536 + 7}) messages.show_progress(count);
  messages.flush();
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(con.text(),
            "Converting memo.qlx to memo.wp\r\n     1 Lines processed\r     2\r    -1\r     7\r");
}

// Counting on line by line past every carry and through the 16-bit wrap
// shows each count exactly as "%6d" shows its low 16 bits, signed.
TEST(Progress, EveryCountOfALongDocumentIsShownAsSixCharacters) {
  Capture out;
  console::MemoryConsole con;
  shell::Messages messages(Program::wp2qlx, con, out.file());
  messages.set_document_names("in.wp", "out.qlx");
  std::string expected;
  char text[16];
  // 140000 lies beyond 2 * 65536 = 131072, so the run meets both the sign change and the wrap to 0
  // twice.
  for (int32_t count = 1; count <= 140000; ++count) {
    messages.show_progress(count);
    std::snprintf(text, sizeof text, "%6d", static_cast<int16_t>(static_cast<uint16_t>(count)));
    expected += text;
    // The first count of a document has no carriage return after it.
    if (count != 1) expected += '\r';
  }
  // A new document starts again at 1; a count that jumps is written anew.
  for (int32_t count : {1, 2, 100, 99}) {
    messages.show_progress(count);
    std::snprintf(text, sizeof text, "%6d", count);
    expected += text;
    if (count != 1) expected += '\r';
  }
  messages.flush();
  EXPECT_EQ(out.text(), expected);
}

}  // namespace
