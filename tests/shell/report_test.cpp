#include "shell/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell_fixture.h"

namespace {

using shell::Program;
using shell_test::Capture;

TEST(Report, NoticeIsLineFeedMessageFullStopLineFeedAndReturns) {
  for (bool on_terminal : {false, true}) {
    Capture err;
    console::MemoryConsole con(console::kColourTextMode, true);
    con.press('k');
    shell::Messages messages(Program::wp2qlx, con, err.file(), on_terminal);
    messages.notice("Unknown WordPerfect fixed-length code encountered");
    EXPECT_EQ(err.text(), "\nUnknown WordPerfect fixed-length code encountered.\n");
    EXPECT_EQ(con.keys_read(), 0);
    EXPECT_EQ(con.text(), "");
  }
}

// The fatal prompt waits for a key only where it is seen on the terminal and a
// key can come from it; otherwise it ends with a line feed.
TEST(Report, FatalWaitsForAKeyOnlyWhereThePromptIsSeen) {
  struct Case {
    bool interactive, on_terminal, extended;
    int keys_read;
  } cases[] = {
      {true, true, false, 1},
      {true, true, true, 2},
      {true, false, false, 0},
      {false, true, false, 0},
      {false, false, false, 0},
  };
  for (const auto& c : cases) {
    Capture err;
    console::MemoryConsole con(console::kColourTextMode, c.interactive);
    if (c.extended) {
      con.press_extended(console::kKeyUp);
    } else {
      con.press('a');
    }
    con.press('z');
    shell::Messages messages(Program::qlx2wp, con, err.file(), c.on_terminal);
    messages.report_fatal(shell::FatalError(shell::Fault::opening_input));
    const bool wait = c.keys_read > 0;
    EXPECT_EQ(err.text(), std::string("\nError opening input file.\n\nPress any key to return to "
                                      "Quillex.") + (wait ? "" : "\n"));
    EXPECT_EQ(con.keys_read(), c.keys_read);
    EXPECT_EQ(con.keys_left(), wait ? 1u : (c.extended ? 3u : 2u));
    // A full-screen view is left before the message is written.
    EXPECT_EQ(con.screens_left(), 1);
  }
}

// An error in the document's own input: marked so, and in a keep-going batch
// shown as a notice is, with no prompt and no key wait.
TEST(Report, InputErrorIsMarkedAndKeepGoingShowsItWithoutPrompt) {
  for (bool keep_going : {false, true}) {
    Capture err;
    console::MemoryConsole con(console::kColourTextMode, true);
    con.press('a');
    shell::Messages messages(Program::wp2qlx, con, err.file(), true);
    messages.set_keep_going(keep_going);
    bool in_input = false;
    try {
      shell::fatal(shell::Fault::not_wordperfect);
    } catch (const shell::FatalError& e) {
      in_input = e.in_input();
      messages.report_fatal(e);
    }
    EXPECT_TRUE(in_input);
    EXPECT_EQ(err.text(), keep_going ? "\nInput file is not a WordPerfect file.\n"
                                     : "\nInput file is not a WordPerfect file.\n\n"
                                       "Press any key to return to Quillex.");
    EXPECT_EQ(con.keys_read(), keep_going ? 0 : 1);
  }
  Capture err;
  console::MemoryConsole con;
  shell::Messages messages(Program::wp2qlx, con, err.file());
  messages.set_keep_going(true);
  try {
    shell::fatal(shell::Fault::writing_qlx);
  } catch (const shell::FatalError& e) {
    EXPECT_FALSE(e.in_input());
    EXPECT_STREQ(e.what(), "Error writing to output (QLX) file");
    messages.report_fatal(e);
  }
  // Not the input's fault: the prompt even in a keep-going batch.
  EXPECT_EQ(err.text(), "\nError writing to output (QLX) file.\n\nPress any key to return to Quillex.\n");
}

// Without a terminal a log gets one line per document: the "Converting"
// line and the final count at the end of the document; no count per line. Counts
// are 32 bits wide and shown in six characters, wider when they need more.
TEST(Progress, WithoutTerminalTheConvertingLineAndTheFinalCount) {
  for (auto program : {Program::wp2qlx, Program::qlx2wp}) {
    Capture err;
    console::MemoryConsole con(console::kColourTextMode, false);
    shell::Messages messages(program, con, err.file());
    struct Doc {
      const char* in;
      uint32_t lines;
      const char* count;
    } docs[] = {{"a.wp", 3, "     3"},
                {"long.wp", 100000, "100000"},
                {"huge.wp", 1234567, "1234567"},
                {"b.wp", 1, "     1"}};
    std::string expected;
    for (const auto& d : docs) {
      messages.set_document_names(d.in, "out.qlx");
      messages.show_progress(1);
      // Nothing is out before the document ends: the count joins the line.
      EXPECT_EQ(err.text(), expected);
      expected += std::string("Converting ") + d.in + " to out.qlx";
      for (uint32_t count = 2; count <= d.lines; ++count) messages.show_progress(count);
      messages.flush();
      expected += std::string(d.count) + " Lines processed\n";
    }
    EXPECT_EQ(err.text(), expected);
    EXPECT_EQ(con.text(), "");
    // Past the 16-bit range the count reads on: 65537 lines, not 1.
    messages.set_document_names("c.wp", "c.qlx");
    for (uint32_t count = 1; count <= 65537; ++count) messages.show_progress(count);
    messages.flush();
    EXPECT_EQ(err.text(), expected + "Converting c.wp to c.qlx 65537 Lines processed\n");
  }
}

// A message inside a document: without a terminal the count line comes at the
// end of the document; a fatal one puts the count reached before it.
TEST(Progress, WithoutTerminalMessagesAndTheCountLine) {
  Capture err;
  console::MemoryConsole con(console::kColourTextMode, false);
  shell::Messages messages(Program::wp2qlx, con, err.file());
  messages.set_document_names("a.wp", "a.qlx");
  for (uint32_t count = 1; count <= 40000; ++count) {
    messages.show_progress(count);
    if (count == 30000) messages.notice("Unknown WordPerfect fixed-length code encountered");
  }
  messages.flush();
  messages.set_document_names("b.wp", "b.qlx");
  for (uint32_t count = 1; count <= 50; ++count) messages.show_progress(count);
  messages.report_fatal(shell::FatalError(shell::Fault::writing_qlx));
  messages.flush();
  EXPECT_EQ(err.text(),
            "Converting a.wp to a.qlx\n"
            "\nUnknown WordPerfect fixed-length code encountered.\n"
            " 40000 Lines processed\n"
            "Converting b.wp to b.qlx    50 Lines processed\n"
            "\nError writing to output (QLX) file.\n\nPress any key to return to Quillex.\n");
}

// On a terminal the progress line overwrites itself: "Converting", the first
// count with its label, later counts each ended by a carriage return, and the
// final count at the end of the document. Which counts come between depends
// on the clock; each is a count that was reached, in order.
TEST(Progress, OnTheTerminalTheLineOverwritesItselfAndEndsWithTheFinalCount) {
  for (auto program : {Program::wp2qlx, Program::qlx2wp}) {
    Capture err;
    console::MemoryConsole con;
    shell::Messages messages(program, con, err.file(), true);
    messages.set_document_names("in.wp", "out.qlx");
    for (uint32_t count = 1; count <= 1234567; ++count) messages.show_progress(count);
    messages.flush();
    const std::string head = "Converting in.wp to out.qlx\r\n     1 Lines processed\r";
    const std::string& text = con.text();
    ASSERT_EQ(text.substr(0, head.size()), head);
    ASSERT_GE(text.size(), head.size() + 8);
    EXPECT_EQ(text.substr(text.size() - 8), "1234567\r");
    long last = 1;
    size_t start = head.size();
    while (start < text.size()) {
      const size_t end = text.find('\r', start);
      ASSERT_NE(end, std::string::npos);
      const std::string count = text.substr(start, end - start);
      EXPECT_GE(count.size(), 6u) << count;
      const long value = std::stol(count);
      EXPECT_GT(value, last);
      last = value;
      start = end + 1;
    }
    EXPECT_EQ(last, 1234567);
    EXPECT_EQ(err.text(), "");
    // The run ends on a fresh line.
    messages.end_terminal_line();
    EXPECT_EQ(con.text().substr(con.text().size() - 3), "\r\r\n");
  }
}

// A message on the terminal first brings the count there up to date, so
// that the count it stands below is the line where it was met.
TEST(Progress, OnTheTerminalAMessageFollowsTheCountReached) {
  Capture err;
  console::MemoryConsole con;
  shell::Messages messages(Program::wp2qlx, con, err.file(), true);
  messages.set_document_names("in.wp", "out.qlx");
  for (uint32_t count = 1; count <= 100; ++count) messages.show_progress(count);
  messages.notice("Unknown WordPerfect fixed-length code encountered");
  EXPECT_EQ(con.text(), "Converting in.wp to out.qlx\r\n     1 Lines processed\r   100\r");
  // The message on the terminal ended that line; the counts after it leave
  // a new one open, which the end of the run ends.
  for (uint32_t count = 101; count <= 5000; ++count) messages.show_progress(count);
  messages.flush();
  messages.end_terminal_line();
  const std::string& text = con.text();
  ASSERT_GE(text.size(), 9u);
  EXPECT_EQ(text.substr(text.size() - 9), "  5000\r\r\n");
}

}  // namespace
