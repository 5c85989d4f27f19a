// Runs the Quillex reader over Quillex text written to a temporary file and
// describes the states it hands on in a compact text form, for instance
//   RULER "Hello" SOFT FONT_ON(B) "world" FONT_OFF(B) HARD END
// (ST_NONE is left out, text states show their text, font states their letter).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/memory_console.h"
#include "fonts/font_table.h"
#include "qlxread/reader.h"
#include "qlxread/state.h"
#include "shell/report.h"
#include "support/qlx_builder.h"

namespace qlxread_test {

const char* state_name(int16_t state);

// One state as handed on, with copies of its data.
struct Step {
  int16_t state = 0;
  std::string text;
  int16_t value = 0;
  int16_t value2 = 0;
  int16_t alignment = 0;
  uint16_t length = 0;
  char32_t code = 0;  // an ST_HIGH_CHAR of UTF-8 text: its code point
  qlxread::LayoutSettings layout;
};

class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest();
  ~ReaderTest() override;

  // Writes the bytes to a file, attaches it, checks the input and starts the
  // document (the first step is ST_START or ST_TAB_STOPS).
  void open(const std::string& bytes);
  void open(const qlxbuild::Text& text) { open(text.bytes()); }
  // The states up to and including ST_END; fails the test after `limit` states.
  std::vector<Step> run(size_t limit = 200000);
  // run() described: ST_START and ST_NONE left out.
  std::string describe();
  static std::string describe(const std::vector<Step>& steps);
  // The first step with the state (a default Step with state ST_NONE when none).
  static Step first_of(const std::vector<Step>& steps, int16_t state);
  // Text written to standard error (the messages).
  std::string output();

  console::MemoryConsole console_{console::kMonoTextMode, false};
  char* out_buffer_ = nullptr;
  size_t out_size_ = 0;
  std::FILE* out_ = nullptr;
  std::unique_ptr<shell::Messages> messages_;
  fonts::FontTable table_;
  fonts::LetterTable letters_;
  std::unique_ptr<qlxread::Reader> reader_;
  std::unique_ptr<qlxbuild::TempFile> file_;
  console::InputFile input_;
};

}  // namespace qlxread_test
