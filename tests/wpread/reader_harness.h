// A reader over a document built in memory: a temporary file, the console and
// the message stream the reader reports to, the font table and font list.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/memory_console.h"
#include "fonts/font_table.h"
#include "shell/report.h"
#include "support/wp_builder.h"
#include "wpread/reader.h"
#include "support/fatal_report.h"

namespace wpread_test {

using wpbuild::Bytes;
using wpread::ev::Event;

// What a test looks at in one event.
struct Seen {
  int16_t event = 0;
  int16_t value0 = 0;
  int16_t value1 = 0;
  uint16_t kind0 = 0;
  uint16_t kind1 = 0;
  std::string text;  // text_length bytes at text for events that carry text
};

class ReaderHarness {
 public:
  ReaderHarness() : out_(open_memstream(&out_buffer_, &out_size_)) {
    messages_ = std::make_unique<shell::Messages>(shell::Program::wp2qlx, console_, out_);
    reader_ = std::make_unique<wpread::Reader>(*messages_, table_, fonts_);
  }
  ~ReaderHarness() {
    std::fclose(out_);
    std::free(out_buffer_);
  }

  // Opens the bytes as the input file and runs the per-document reset.
  void open(const Bytes& file) {
    input_.close();
    file_ = std::make_unique<wpbuild::TempFile>(file);
    ASSERT_TRUE(input_.open(file_->path()));
    reader_->reset();
    reader_->attach(input_);
  }
  void open_path(const std::string& path) {
    input_.close();
    ASSERT_TRUE(input_.open(path));
    reader_->reset();
    reader_->attach(input_);
  }

  // The header check and the whole prefix; returns the prefix calls made.
  int read_prefix() {
    reader_->check_wordperfect_header();
    int calls = 0;
    do {
      reader_->read_prefix_entry();
      ++calls;
    } while (reader_->record().event != -1 && calls < 100000);
    return calls;
  }

  // A 5.1 (or 5.0) document whose document area is `body`, read to its area.
  void start(const Bytes& body, uint8_t minor = 1) {
    wpbuild::Document doc;
    doc.minor_version(minor).body(body);
    open(doc.build());
    read_prefix();
  }

  const wpread::EventRecord& next() {
    reader_->read_event();
    return reader_->record();
  }

  // Events up to (not including) end_of_document, no_event included.
  std::vector<Seen> events(size_t limit = 100000) {
    std::vector<Seen> seen;
    while (seen.size() < limit) {
      const wpread::EventRecord& r = next();
      if (r.event == wpread::ev::end_of_document) break;
      Seen s{r.event, r.value[0], r.value[1], r.kind[0], r.kind[1], {}};
      // Every text the reader hands over has bytes: the writer takes them
      // without a test.
      if (r.event == wpread::ev::text) {
        EXPECT_NE(r.text, nullptr);
        EXPECT_GE(r.text_length, 1);
      }
      if (carries_text(r.event) && r.text != nullptr && r.text_length > 0) {
        s.text.assign(reinterpret_cast<const char*>(r.text), static_cast<size_t>(r.text_length));
      } else if (r.event == wpread::ev::unknown_code) {
        s.text = reinterpret_cast<const char*>(r.text);
      }
      seen.push_back(s);
    }
    return seen;
  }

  // Events of `body` other than no_event.
  std::vector<Seen> significant(const Bytes& body, uint8_t minor = 1) {
    start(body, minor);
    std::vector<Seen> all = events();
    std::vector<Seen> kept;
    for (const Seen& s : all) {
      if (s.event != wpread::ev::no_event) kept.push_back(s);
    }
    return kept;
  }

  // Everything the reader sent to standard error.
  std::string output() {
    messages_->flush();
    return std::string(out_buffer_, out_size_);
  }

  wpread::Reader& reader() { return *reader_; }
  shell::Messages& messages() { return *messages_; }
  fonts::FontTable& table() { return table_; }
  fonts::DocumentFontList& fonts() { return fonts_; }
  console::MemoryConsole& console() { return console_; }

 private:
  static bool carries_text(int16_t event) {
    using namespace wpread::ev;
    return event == text || event == comment || event == generate_text || event == style_begin ||
           event == style_end || event == table_of_authority ||
           event == paragraph_number_definition;
  }

  console::MemoryConsole console_{console::kMonoTextMode, false};
  char* out_buffer_ = nullptr;
  size_t out_size_ = 0;
  std::FILE* out_;
  std::unique_ptr<shell::Messages> messages_;
  fonts::FontTable table_;
  fonts::DocumentFontList fonts_;
  std::unique_ptr<wpread::Reader> reader_;
  std::unique_ptr<wpbuild::TempFile> file_;
  console::InputFile input_;
};

// The bytes a fatal report writes for `message` without a terminal: the
// prompt, which no key wait follows, ends with a line feed.
inline std::string fatal_text(const std::string& message) {
  return "\n" + message + ".\n\nPress any key to return to Quillex.\n";
}

}  // namespace wpread_test
