// Real WordPerfect files: every 5.x document reads to its end in step with its
// codes, and every file that is not a 5.x document is refused with the
// message of the header check.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "formats/wp5.h"
#include "reader_harness.h"
#include "support/fatal_report.h"

namespace wpread_test {
namespace {

namespace fs = std::filesystem;
namespace ev = wpread::ev;

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> files;
  EXPECT_TRUE(fs::is_directory(dir)) << "missing corpus folder " << dir;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.is_regular_file() && entry.path().extension() != ".txt")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

uint32_t dword(const Bytes& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

// The code structure of a document area, walked without the reader: single
// bytes below C0h, fixed-length codes C0h-C7h, variable-length codes by their
// length word. Maps each item's start to its end.
std::map<uint64_t, uint64_t> walk_codes(const Bytes& file, uint64_t start) {
  std::map<uint64_t, uint64_t> items;
  uint64_t at = start;
  while (at < file.size()) {
    uint8_t b = file[at];
    uint64_t size = 1;
    if (formats::wp5::is_defined_fixed_code(b)) {
      size = formats::wp5::fixed_code_size(b);
    } else if (b >= 0xD0 && at + 3 < file.size()) {
      size = (uint32_t{file[at + 2]} | uint32_t{file[at + 3]} << 8) + 4u;
    }
    items[at] = at + size;
    at += size;
  }
  return items;
}

TEST(Corpus, EveryDocumentReadsToItsEndInStep) {
  std::vector<fs::path> files = files_in(fs::path(WPQLX_CORPUS_DIR) / "wp5");
  ASSERT_FALSE(files.empty());
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    Bytes file = wpbuild::read_file(path.string());
    std::map<uint64_t, uint64_t> items = walk_codes(file, dword(file, 4));
    ASSERT_FALSE(items.empty());

    ReaderHarness h;
    h.open_path(path.string());
    ASSERT_NO_THROW(h.read_prefix());
    wpread::Reader& reader = h.reader();
    EXPECT_EQ(reader.read_offset(), dword(file, 4));

    uint64_t previous_end = reader.read_offset();
    size_t events = 0, texts = 0, codes = 0;
    for (;;) {
      ASSERT_NO_THROW(reader.read_event());
      int16_t event = reader.record().event;
      if (event == ev::end_of_document) break;
      ++events;
      uint64_t start = reader.event_offset();
      uint64_t end = reader.read_offset();
      // Each event starts where the previous one ended, at an item of the walk,
      // and ends at one.
      ASSERT_EQ(start, previous_end) << "event " << event;
      ASSERT_TRUE(items.count(start)) << "event " << event << " at " << start;
      ASSERT_TRUE(end == file.size() || items.count(end)) << "event " << event << " at " << start;
      if (end > start && file[start] >= 0xC0) {
        ++codes;
        // A code is consumed whole, and only a style may take the code after it.
        if (event != ev::style_font_on && event != ev::style_font_off) {
          ASSERT_EQ(end, items[start]) << "event " << event << " at " << start;
        }
      }
      if (event == ev::text) {
        ++texts;
        ASSERT_EQ(static_cast<uint64_t>(reader.record().text_length), end - start);
      }
      previous_end = end;
    }
    EXPECT_EQ(previous_end, file.size());
    EXPECT_EQ(reader.read_offset(), file.size());
    EXPECT_GT(texts, 0u);
    EXPECT_EQ(h.output().find("Press any key"), std::string::npos);
    RecordProperty(path.filename().string(),
                   std::to_string(events) + " events, " + std::to_string(codes) + " codes");
  }
}

TEST(Corpus, FontsOfTheDocumentsAreRead) {
  struct Case {
    const char* file;
    uint16_t count;
    const char* first_name;
    uint32_t first_identifier, first_size;
  };
  // The documents of the corpus that carry font packets; the others have none.
  const Case cases[] = {
      {"eroux_SANYIG01.C3P", 11, "TibetanMangala Normal", 0xADD8, 1500},
      {"qwazr_file.wpd", 1, "Courier 10cpi", 0x6A3B, 600},
      {"tika_testWordPerfect_5_0.wp", 2, "Times New Roman  (TT)", 0x101, 600},
      {"tika_testWordPerfect_5_1.wp", 2, "Arial  (TT)", 0x101, 500},
      {"opf_testWordPerfect_51_52.wp", 0, nullptr, 0, 0},
      {"aperture_corel-wordperfect-5.0.wp", 0, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ReaderHarness h;
    h.open_path((fs::path(WPQLX_CORPUS_DIR) / "wp5" / c.file).string());
    h.read_prefix();
    const fonts::DocumentFontList& f = h.fonts();
    ASSERT_EQ(f.font_count, c.count);
    if (c.count == 0) continue;
    const fonts::DocumentFont& first = f.fonts[0];
    EXPECT_STREQ(reinterpret_cast<const char*>(f.name_pool.data() + first.name_offset),
                 c.first_name);
    EXPECT_EQ(first.identifier, c.first_identifier);
    EXPECT_EQ(first.size, c.first_size);
  }
}

TEST(Corpus, FilesThatAreNotDocumentsAreRefused) {
  const std::map<std::string, std::string> expected = {
      {"aperture_corel-presentations-3.0.shw", "Input file is not a WordPerfect document file"},
      {"aperture_corel-wordperfect-5.1-far-east.wp",
       "Input file is not a WordPerfect document file"},
      {"filefmt_sample1_header_only.wpg", "Input file is not a WordPerfect document file"},
      {"filefmt_sample1_truncated_header.wpd", "Input file is not a WordPerfect file"},
      // WordPerfect 6 documents: major version 2.
      {"opf_testWordPerfect_6_61.wpd", "Input file is not a WordPerfect document file"},
      {"tika_testWordPerfect.wpd", "Input file is not a WordPerfect document file"},
  };
  fs::path bad = fs::path(WPQLX_CORPUS_DIR) / "bad";
  std::vector<fs::path> files = files_in(bad);
  for (const fs::path& p : files_in(bad / "wp6")) files.push_back(p);
  ASSERT_EQ(files.size(), expected.size());
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto it = expected.find(path.filename().string());
    ASSERT_NE(it, expected.end());
    ReaderHarness h;
    h.open_path(path.string());
    EXPECT_THROW(testsupport::reported(h.messages(), [&] { h.read_prefix(); }), shell::FatalError);
    EXPECT_EQ(h.output(), fatal_text(it->second));
  }
}

}  // namespace
}  // namespace wpread_test
