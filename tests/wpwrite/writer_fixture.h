// Drives the WordPerfect writer with synthetic conversion states: a stand-in
// for the Quillex reader (tab stops, the unread input, note and header
// settings), a real output file in a temporary directory, and helpers that
// build the expected WordPerfect codes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/memory_console.h"
#include "fonts/font_table.h"
#include "qlxread/reader.h"
#include "shell/report.h"
#include "support/wp_builder.h"
#include "wpwrite/wp_codes.h"
#include "wpwrite/writer.h"

namespace wpwrite_test {

class FakeReader : public wpwrite::ReaderLink {
 public:
  std::span<int16_t, qlxread::kTabStopCount> tab_stops() override { return stops; }
  std::span<const uint8_t> unread_input() const override { return unread; }
  qlxread::NoteSettings& notes() override { return note_settings; }
  qlxread::HeaderFooterSettings& header_footer() override { return hf_settings; }
  void restart() override { ++restarts; }

  std::array<int16_t, qlxread::kTabStopCount> stops{};
  Bytes unread;
  qlxread::NoteSettings note_settings;
  qlxread::HeaderFooterSettings hf_settings;
  int restarts = 0;
};

class WriterTest : public ::testing::Test {
 protected:
  static constexpr size_t kBodyStart = 76 + 92;

  WriterTest() {
    dir_ = std::filesystem::temp_directory_path() /
           ("wpwrite-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "out.wp").string();
    fonts::reset_font_table(fonts_);
    fonts::set_letter_attributes(fonts_.table, fonts_.letters);
  }
  // Every file the writer produced is read by the peer reader.
  void TearDown() override {
    if (file_.is_open() && file_.flush() && access(kPeerReader, X_OK) == 0) {
      file_.close();
      std::string command = std::string(kPeerReader) + " '" + path_ + "' >/dev/null 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0) << "the peer reader refused " << path_;
    }
  }
  ~WriterTest() override {
    file_.close();
    std::fclose(out_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Opens the output and writes the prefix of the given version.
  void start(uint16_t version = 0) {
    ASSERT_TRUE(file_.create(path_));
    writer_.attach_output(file_);
    writer_.set_wp_version(version);
    writer_.write_wp_prefix();
  }

  void state(int16_t number, int16_t value = 0, int16_t value2 = 0) {
    record_.state = number;
    record_.values[0] = value;
    record_.values2[0] = value2;
    writer_.dispatch_state(record_);
  }
  void text(std::string_view s) {
    text_ = s;
    record_.state = qlxread::ST_TEXT;
    record_.text = reinterpret_cast<const uint8_t*>(text_.data());
    record_.length = static_cast<uint16_t>(text_.size());
    writer_.dispatch_state(record_);
  }
  // A letter given as its code sequence (binary, as the font file loads it).
  void set_codes(char letter, const Bytes& codes) {
    auto& data = fonts_.letters.letters[static_cast<size_t>(letter - 'A')];
    std::copy(codes.begin(), codes.end(), data.codes.begin());
    data.code_length = static_cast<uint16_t>(codes.size());
  }
  fonts::LetterData& letter(char l) { return fonts_.letters.letters[static_cast<size_t>(l - 'A')]; }

  Bytes file_bytes() {
    EXPECT_TRUE(file_.flush());
    // Until it is closed the output is a temporary file beside its name.
    return read_file(file_.is_open() ? file_.writing_path() : path_);
  }
  // What the body holds after the prefix and the undefined-font notice.
  Bytes body() {
    Bytes all = file_bytes();
    return all.size() >= kBodyStart ? Bytes(all.begin() + kBodyStart, all.end()) : Bytes{};
  }
  std::string console_output() {
    std::fflush(out_);
    std::rewind(out_);
    std::string s;
    int c;
    while ((c = std::fgetc(out_)) != EOF) s += static_cast<char>(c);
    return s;
  }

  static constexpr const char* kPeerReader = "/usr/bin/wpd2text";
  static inline int counter_ = 0;
  std::filesystem::path dir_;
  std::string path_;
  console::MemoryConsole console_{console::kColourTextMode, false};
  std::FILE* out_ = std::tmpfile();
  shell::Messages messages_{shell::Program::qlx2wp, console_, out_};
  fonts::Qlx2WpFonts fonts_;
  qlxread::LayoutSettings layout_;
  FakeReader reader_;
  console::OutputFile file_;
  wpwrite::Writer writer_{messages_, fonts_.table, fonts_.letters, layout_, reader_};
  qlxread::StateRecord record_;
  std::string text_;
};

}  // namespace wpwrite_test
