// Drives the Quillex writer with hand-made conversion events, the way the
// WordPerfect reader fills its record, and reads back the bytes written.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/memory_console.h"
#include "fonts/font_table.h"
#include "qlxwrite/writer.h"
#include "shell/report.h"
#include "support/wp_builder.h"
#include "wpread/event.h"
#include "support/fatal_report.h"

namespace qlxtest {

namespace ev = wpread::ev;

// Pieces of expected Quillex output.
inline std::string crlf(std::string s) {
  return s + "\r\n";
}
inline std::string dot(std::string s) {
  return "\x0b." + s + "\r\n";
}
inline std::string note(std::string s) {
  return "\x0b.." + s + "\r\n";
}
// The default ruler: margins 10 and 10 on a page 85 columns wide, justified.
inline const std::string kDefaultRuler =
    "\x0bL@10i----1----+----2---------3----+----4----+----5----+----6----J\r\n";
inline const std::string kRulerLines = kDefaultRuler + dot("XI:10") + dot("XJ:10");
inline const std::string kMargins = dot("XT:6") + dot("XB:6");

// The lines of an output, each without its CR LF.
inline std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = s.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(s.substr(start, at - start));
  return lines;
}

class Harness {
 public:
  explicit Harness(const std::string& output_path = "")
      : out_(std::tmpfile()), messages_(shell::Program::wp2qlx, console_, out_) {
    fonts::reset_font_table(fonts_);
    path_ = output_path;
    if (path_.empty()) {
      temp_.emplace(wpbuild::Bytes{});
      path_ = temp_->path();
    }
    file_.create(path_);
    writer_.attach(file_);
    writer_.reset_writer();
  }
  ~Harness() {
    file_.close();
    std::fclose(out_);
  }

  qlxwrite::Writer& writer() { return writer_; }
  fonts::Wp2QlxFonts& fonts() { return fonts_; }
  wpread::SharedFormat& format() { return format_; }
  const qlxwrite::WriterState& state() const { return writer_.state(); }

  Harness& prologue(const char* base_name = "doc") {
    writer_.write_prologue(base_name);
    return *this;
  }
  // An event with value[i] and kind[i] from the lists; [0..19] are cleared
  // first, as the reader does, and text/text_length stay as they were.
  Harness& event(int16_t number, std::initializer_list<int> values = {},
                 std::initializer_list<int> kinds = {}) {
    record_.event = number;
    for (int i = 0; i < 20; ++i) record_.value[i] = record_.kind[i] = 0;
    int i = 0;
    for (int v : values) record_.value[i++] = static_cast<int16_t>(v);
    i = 0;
    for (int k : kinds) record_.kind[i++] = static_cast<uint16_t>(k);
    writer_.dispatch_event(record_);
    return *this;
  }
  // An event carrying bytes (text runs, comments, unknown codes).
  Harness& with_text(int16_t number, std::string bytes, std::initializer_list<int> values = {},
                     std::initializer_list<int> kinds = {}) {
    // The reader never hands over an empty text, and the writer relies on it.
    if (number == ev::text && bytes.empty()) ADD_FAILURE() << "empty text event";
    texts_.push_back(std::move(bytes));
    record_.text = reinterpret_cast<const uint8_t*>(texts_.back().data());
    record_.text_length = static_cast<int16_t>(texts_.back().size());
    return event(number, values, kinds);
  }
  Harness& text(std::string s) { return with_text(ev::text, std::move(s)); }

  std::string finish() {
    writer_.finish_document();
    return contents();
  }
  std::string contents() {
    file_.flush();
    // Until it is closed the output is a temporary file beside its name.
    const wpbuild::Bytes b = wpbuild::read_file(file_.is_open() ? file_.writing_path() : path_);
    return std::string(b.begin(), b.end());
  }
  shell::Messages& reporter() { return messages_; }
  std::string messages() {
    std::fflush(out_);
    std::rewind(out_);
    std::string s;
    for (int c; (c = std::fgetc(out_)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
  }

 private:
  console::MemoryConsole console_{console::kColourTextMode, false};
  std::FILE* out_;
  shell::Messages messages_;
  fonts::Wp2QlxFonts fonts_;
  wpread::SharedFormat format_;
  std::optional<wpbuild::TempFile> temp_;
  std::string path_;
  console::OutputFile file_;
  qlxwrite::Writer writer_{messages_, fonts_.table, fonts_.document, format_};
  wpread::EventRecord record_;
  std::deque<std::string> texts_;
};

}  // namespace qlxtest
