// Drives the WordPerfect writer with synthetic conversion states: a stand-in
// for the Quillex reader (tab stops, the unread input, note and header
// settings), a real output file in a temporary directory, and helpers that
// build the expected WordPerfect codes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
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
#include "wpwrite/writer.h"

namespace wpwrite_test {

using wpbuild::Bytes;
using wpbuild::operator+;
using wpbuild::operator+=;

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

// A variable-length code with `data_length` data bytes; field offsets are
// counted from the code byte (data starts at 4).
inline wpbuild::VariableCode var(uint8_t code, uint8_t subfunction, uint32_t data_length) {
  return wpbuild::VariableCode(code, subfunction, data_length + 8);
}

inline Bytes margin_code(uint16_t left, uint16_t right) {
  return var(0xD0, 1, 8).word(8, left).word(10, right);
}

// The first body codes of a document whose margins were never set.
inline Bytes default_page_format() {
  return margin_code(400, 0) + Bytes{0x82};
}

inline Bytes notice(uint8_t kind, std::string_view text) {
  return var(0xD9, 2, static_cast<uint32_t>(3 + text.size())).byte(6, kind).text(7, text);
}

inline Bytes style_on_code(char letter) {
  return var(0xDB, 0, 18)
      .byte(13, static_cast<uint8_t>(letter))
      .text(16, "QLX-")
      .byte(20, static_cast<uint8_t>(letter));
}

inline Bytes style_off_code(char letter) {
  return var(0xDB, 1, 24)
      .byte(10, 1)
      .byte(11, static_cast<uint8_t>(letter))
      .byte(19, static_cast<uint8_t>(letter - 'A' + 'a'))
      .text(22, "QLX-")
      .byte(26, static_cast<uint8_t>(letter));
}

inline Bytes style_end_code() {
  return var(0xDB, 3, 1);
}

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every code of a WordPerfect document body is whole: a variable-length code
// closes with its own length, subfunction and code byte, and no code runs
// past the end. Returns the offset of the first fault, or -1.
inline long first_malformed_code(const Bytes& b, size_t start) {
  static constexpr uint8_t kFixed[8] = {4, 9, 11, 3, 3, 5, 6, 7};
  size_t i = start;
  while (i < b.size()) {
    uint8_t c = b[i];
    if (c >= 0xC0 && c <= 0xC7) {
      size_t n = kFixed[c - 0xC0];
      if (i + n > b.size() || b[i + n - 1] != c) return static_cast<long>(i);
      i += n;
    } else if (c >= 0xD0) {
      if (i + 4 > b.size()) return static_cast<long>(i);
      size_t n = b[i + 2] | (b[i + 3] << 8);
      size_t end = i + 4 + n;
      if (n < 4 || end > b.size() || b[end - 1] != c || b[end - 2] != b[i + 1] ||
          b[end - 4] != b[i + 2] || b[end - 3] != b[i + 3]) {
        return static_cast<long>(i);
      }
      i = end;
    } else {
      ++i;
    }
  }
  return -1;
}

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
    return read_file(path_);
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
