// What people see: the WordPerfect files of the round trip opened in
// LibreOffice Writer (headless) beside the originals. Word by word, the bold,
// italic and underline of each word and the alignment and line spacing of its
// paragraph must be as in the original. LibreOffice runs once for all files.
//
// Lines that WordPerfect centres with a centring code (not by the paragraph's
// alignment) come back as lines centred with spaces; such words may show a
// different alignment, which is why alignment and spacing have a small margin
// and attributes none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "e2e/formatting_support.h"
#include "e2e/qlx2wp_support.h"
#include "formats/wp5.h"

namespace formatting_e2e {
namespace {

using qlx2wp_e2e::Workspace;
using qlx2wp_e2e::corpus_documents;

// The round trips of every corpus document (back as 5.1 and as 5.0) and the
// originals, converted to HTML by one LibreOffice run.
class OfficeRun {
 public:
  static OfficeRun& get() {
    static OfficeRun run;
    return run;
  }
  // The HTML of a file of the run: "<n>-orig", "<n>-51", "<n>-50".
  std::string html(const std::string& stem) const {
    return shell_e2e::slurp(work_.path("html/" + stem + ".html"));
  }
  int index(const std::string& document) const {
    auto it = index_.find(document);
    return it == index_.end() ? -1 : it->second;
  }
  bool converted() const { return converted_; }
  std::string failure;

 private:
  OfficeRun() {
    if (!have_office()) return;
    std::vector<std::string> files;
    int n = 0;
    for (const auto& name : corpus_documents()) {
      const std::string source = std::string(WPQLX_CORPUS_DIR) + "/wp5/" + name;
      if (!std::filesystem::exists(source)) continue;
      const std::string stem = std::to_string(n);
      std::filesystem::copy_file(source, work_.path(stem + "-orig.wp"));
      auto there = work_.run("wp2qlx", {stem + "-orig.wp", stem + ".qlx", "/e"});
      auto back51 = work_.run("qlx2wp", {stem + ".qlx", stem + "-51.wp", "/e"});
      auto back50 = work_.run("qlx2wp", {stem + ".qlx", stem + "-50.wp", "/e", "/50"});
      if (there.exit_code != 0 || back51.exit_code != 0 || back50.exit_code != 0) {
        failure += name + " did not convert\n";
        continue;
      }
      for (const char* kind : {"-orig.wp", "-51.wp", "-50.wp"})
        files.push_back(work_.path(stem + kind));
      index_[name] = n++;
    }
    std::filesystem::create_directory(work_.path("html"));
    converted_ = office_to_html(files, work_.path("html"), work_.path("profile"));
    if (!converted_) failure += "LibreOffice did not convert the files\n";
  }
  Workspace work_;
  std::map<std::string, int> index_;
  bool converted_ = false;
};

// Whether a WordPerfect 5.x document body holds a justification code: D0 06,
// or the older single bytes 0x81 and 0x82. A walk over the codes, so that no
// byte inside a code's data is taken for one.
bool sets_justification(const std::string& doc) {
  if (doc.size() < 16) return false;
  size_t p = static_cast<uint8_t>(doc[4]) | static_cast<uint8_t>(doc[5]) << 8 |
             static_cast<size_t>(static_cast<uint8_t>(doc[6])) << 16;
  while (p < doc.size()) {
    const auto b = static_cast<uint8_t>(doc[p]);
    if (b == 0x81 || b == 0x82) return true;
    if (b >= 0xD0) {
      if (p + 4 > doc.size()) return false;
      if (b == 0xD0 && doc[p + 1] == 6) return true;
      p += 4 + (static_cast<uint8_t>(doc[p + 2]) | static_cast<uint8_t>(doc[p + 3]) << 8);
    } else if (formats::wp5::is_defined_fixed_code(b)) {
      p += formats::wp5::fixed_code_size(b);
    } else {
      ++p;
    }
  }
  return false;
}

// One test for the whole corpus, so that LibreOffice starts once.
TEST(RealClient, CorpusRoundTripsLookLikeTheirOriginalsInLibreOffice) {
  if (!have_office())
    GTEST_SKIP() << "LibreOffice (soffice, Debian libreoffice-writer-nogui) is not installed";
  OfficeRun& run = OfficeRun::get();
  ASSERT_TRUE(run.converted()) << run.failure;
  for (const auto& document : corpus_documents()) {
    SCOPED_TRACE(document);
    const int n = run.index(document);
    ASSERT_GE(n, 0) << run.failure;
    auto original = html_words(run.html(std::to_string(n) + "-orig"));
    EXPECT_FALSE(original.empty()) << "LibreOffice shows no words of the original";
    // WordPerfect starts a document fully justified (the corpus documents that
    // set justification give full as the mode before their first code), where
    // LibreOffice starts at left: in a document that never sets justification,
    // what LibreOffice shows as left, WordPerfect shows justified. wp2qlx keeps
    // WordPerfect's meaning, a J ruler.
    const std::string source = std::string(WPQLX_CORPUS_DIR) + "/wp5/" + document;
    if (!sets_justification(shell_e2e::slurp(source))) {
      for (auto& w : original) {
        if (w.look.align == "left") w.look.align = "justify";
      }
    }
    for (const char* version : {"51", "50"}) {
      SCOPED_TRACE(std::string("back as ") + version);
      const auto round_trip = html_words(run.html(std::to_string(n) + "-" + version));
      const Differences d = compare_words(original, round_trip);
      std::printf(
          "%s /%s: %zu words, attributes %.2f %%, alignment %.2f %% (and %.2f %% centred with "
          "spaces), spacing %.2f %%\n",
          document.c_str(), version, d.words, d.share(d.attributes), d.share(d.alignment),
          d.share(d.centred_with_spaces), d.share(d.spacing));
      EXPECT_GE(d.words * 20, d.comparable * 19)
          << "the words of the round trip part from the original";
      EXPECT_EQ(d.attributes, 0u) << "first at " << d.first_attribute;
      EXPECT_LT(d.share(d.alignment), 2.0) << "first at " << d.first_alignment;
      EXPECT_LT(d.share(d.spacing), 2.0) << "first at " << d.first_spacing;
    }
  }
}

}  // namespace
}  // namespace formatting_e2e
