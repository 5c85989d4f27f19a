// Whole documents through the real Quillex reader and this writer, as qlx2wp
// runs them: inputs that once broke the writer (minimised from fuzzing), and
// the cases around them. Every output must be whole WordPerfect: each code's
// length fields agree with its bytes, and the peer reader reads the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/memory_console.h"
#include "fonts/font_file.h"
#include "fonts/font_table.h"
#include "formats/wp5.h"
#include "programs/qlx2wp_conversion.h"
#include "qlxread/reader.h"
#include "shell/batch.h"
#include "shell/report.h"
#include "wpwrite/wp_codes.h"
#include "wpwrite/writer.h"

namespace wpwrite_test {
namespace {

using namespace qlxread;

const std::string K = "\x0B";
const std::string CRLF = "\r\n";

// The font definition file of an earlier run: attributes, two fonts with
// their font change codes, one without; J, N and Z stay undefined.
constexpr std::string_view kFontFile =
    "X = Bold\r\nI = Italics\r\nU = Underline\r\n"
    "F = Courier 10cpi(209,1,6,0,0,0,0,0,6,0,1,209/1234\r\n"
    "Q = Times Roman\r\n";

// One variable-length code found in a body: where it starts, its code and
// subfunction, and its data (between the opening and closing length fields).
struct Found {
  size_t at = 0;
  uint8_t code = 0, subfunction = 0;
  Bytes data;
};

// The variable-length codes at the top level of bytes[from, to) (fixed-length
// codes and text are stepped over).
std::vector<Found> codes_in(const Bytes& b, size_t from, size_t to) {
  std::vector<Found> found;
  size_t i = from;
  while (i < to) {
    const uint8_t c = b[i];
    if (formats::wp5::is_defined_fixed_code(c)) {
      i += formats::wp5::fixed_code_size(c);
    } else if (c >= 0xD0 && i + 4 <= to) {
      const size_t n = b[i + 2] | (b[i + 3] << 8);
      if (i + 4 + n > to || n < 4) break;
      found.push_back({i, c, b[i + 1], Bytes(b.begin() + i + 4, b.begin() + i + n)});
      i += 4 + n;
    } else {
      ++i;
    }
  }
  return found;
}

std::vector<Found> codes_in(const Bytes& b) {
  return codes_in(b, 0, b.size());
}

std::string as_text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

class QlxDocument : public ::testing::Test {
 protected:
  QlxDocument() {
    dir_ = std::filesystem::temp_directory_path() /
           ("wpwrite-doc-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
  }
  ~QlxDocument() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Converts the bytes with the given version option; returns the body (after
  // the prefix and the undefined-font notice) and keeps the whole file.
  Bytes convert(const std::string& input, uint16_t version = 0) {
    std::ofstream(path("in.qlx"), std::ios::binary)
        .write(input.data(), static_cast<long>(input.size()));
    std::ofstream(path("fonts.def"), std::ios::binary)
        .write(kFontFile.data(), static_cast<long>(kFontFile.size()));

    console::MemoryConsole console{console::kMonoTextMode, false};
    std::FILE* out = std::tmpfile();
    shell::Messages messages{shell::Program::qlx2wp, console, out};
    auto conversion = std::make_unique<qlx2wp::Conversion>(messages);
    shell::RunSettings settings;
    settings.input_name = path("in.qlx");
    settings.output_name = path("out.wp");
    settings.font_file_name = path("fonts.def");
    settings.express_mode = true;
    settings.wp_version = version;
    shell::DocumentFiles files;
    console::OutputFile& wp = files.output;
    EXPECT_TRUE(files.input.open(path("in.qlx")));
    EXPECT_TRUE(wp.create(path("out.wp")));
    try {
      conversion->check_input(files, settings);
      conversion->load_fonts(files, settings);
      conversion->convert(files, settings);
    } catch (const shell::FatalError& e) {
      ADD_FAILURE() << "fatal: " << e.what();
    }
    EXPECT_TRUE(wp.close());
    std::fclose(out);

    file_ = read_file(path("out.wp"));
    if (file_.size() < 8) return {};
    body_start_ =
        file_[4] | (file_[5] << 8) | (file_[6] << 16) | (static_cast<size_t>(file_[7]) << 24);
    const size_t after_notice = body_start_ + 92;
    return file_.size() >= after_notice ? Bytes(file_.begin() + after_notice, file_.end())
                                        : Bytes{};
  }

  // The checks every output passes: whole codes from the body start on, and
  // the peer reader reads the file.
  void expect_sound_output() {
    EXPECT_EQ(first_malformed_code(file_, body_start_), -1);
    if (access(kPeerReader, X_OK) == 0) {
      const std::string command =
          std::string(kPeerReader) + " '" + path("out.wp") + "' >/dev/null 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0) << "the peer reader refused the output";
    }
  }

  static constexpr const char* kPeerReader = "/usr/bin/wpd2text";
  static inline int counter_ = 0;
  std::filesystem::path dir_;
  Bytes file_;
  size_t body_start_ = 0;
};

// Minimised fuzzing inputs; every prefix form is tried, as the length of the
// input chose it in the fuzzer.
TEST_F(QlxDocument, FuzzingFindingsGiveWholeCodes) {
  const std::pair<const char*, std::string> inputs[] = {
      {"memcpy-null-style-in-comment", K + "..\x0F"},
      {"marked-line-negative-body-after-note-end",
       "\r" + K + ".D\n\r" + K + ".K:" + K + ".D\n\r\n"},
      {"marked-line-cut-by-header-line", K + ".I:Hs" + K + ".I:" + K + ".H:\n"},
  };
  for (const auto& [name, input] : inputs) {
    for (uint16_t version : {0, 50, 52}) {
      SCOPED_TRACE(std::string(name) + " version " + std::to_string(version));
      convert(input, version);
      expect_sound_output();
    }
  }
}

// A TOC line whose note ends on the same line: the line is closed inside
// the note, as a code of its own, before the note is written.
TEST_F(QlxDocument, MarkedLineEndsWithTheNoteItLiesIn) {
  const Bytes body = convert("Text" + CRLF + K + ".D" + CRLF + "Note " + K + ".K:Entry" + K + ".D" +
                             CRLF + "After" + CRLF);
  expect_sound_output();
  const auto top = codes_in(body);
  const auto note = std::find_if(
      top.begin(), top.end(), [](const Found& f) { return f.code == 0xD6 && f.subfunction == 0; });
  ASSERT_NE(note, top.end());
  const auto inner = codes_in(note->data, 15, note->data.size());
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0].code, 0xD9);
  EXPECT_EQ(as_text(inner[0].data), std::string("\0\0\1Entry -- TOC entry", 21));
  EXPECT_NE(as_text(note->data).find("Note "), std::string::npos);
  // The rest of the line and the next line are body text again.
  EXPECT_NE(as_text(body).find("After"), std::string::npos);
  EXPECT_EQ(as_text(body).find("After"), as_text(body).rfind("After"));
}

// A marked line cut short by another dot command on it: a second marked line
// or a header ends it, and its entry is written whole before what follows.
TEST_F(QlxDocument, MarkedLineEndsWhereTheNextConstructBegins) {
  const Bytes body = convert(K + ".I:One" + K + ".I:Two" + K + ".H:Head" + CRLF + "Body" + CRLF);
  expect_sound_output();
  std::vector<std::string> entries;
  bool header = false;
  for (const Found& f : codes_in(body)) {
    if (f.code == 0xD7 && f.subfunction == 3) entries.push_back(as_text(f.data));
    if (f.code == 0xD5) {
      header = true;
      EXPECT_NE(as_text(f.data).find("Head"), std::string::npos);
      EXPECT_TRUE(entries.size() == 2) << "the entries come before the header";
    }
  }
  EXPECT_TRUE(header);
  EXPECT_EQ(entries, (std::vector<std::string>{std::string("One\0", 4), std::string("Two\0", 4)}));
}

// Marked lines inside a note that is already full are dropped whole: the note
// keeps within one code and stays readable.
TEST_F(QlxDocument, MarkedLinesInAFullNote) {
  std::string input = "Text" + CRLF + K + ".DD" + CRLF;
  for (int i = 0; i < 1100; ++i) input += std::string(70, 'z') + CRLF;
  for (int i = 0; i < 6000; ++i) input += K + ".." + CRLF;
  input += K + ".DQ" + CRLF + "After the note." + CRLF;
  const Bytes body = convert(input);
  expect_sound_output();
  const std::string text = as_text(body);
  EXPECT_NE(text.find("After the note."), std::string::npos);
}

// A header line longer than the reader's window: the header keeps what the
// window held, and nothing of the line reaches the body.
TEST_F(QlxDocument, HeaderLineLongerThanTheWindow) {
  const Bytes body = convert(K + ".H:" + std::string(10000, 'h') + CRLF + "Body text." + CRLF);
  expect_sound_output();
  const auto top = codes_in(body);
  const auto header =
      std::find_if(top.begin(), top.end(), [](const Found& f) { return f.code == 0xD5; });
  ASSERT_NE(header, top.end());
  EXPECT_EQ(std::count(header->data.begin(), header->data.end(), 'h'), 8191);
  EXPECT_EQ(std::count(body.begin(), body.end(), 'h'), 8191);
  EXPECT_NE(as_text(body).find("Body text."), std::string::npos);
}

}  // namespace
}  // namespace wpwrite_test
