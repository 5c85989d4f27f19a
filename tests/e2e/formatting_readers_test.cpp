// Formatting as the readers people use show it: qlx2wp's alignment and line
// spacing, and a bold run over an indented line end in both directions, read
// back by wpd2html and by LibreOffice Writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "e2e/formatting_support.h"
#include "e2e/qlx2wp_support.h"
#include "support/wp_builder.h"

namespace formatting_e2e {
namespace {

using qlx2wp_e2e::Workspace;

const std::string kCrLf = "\r\n";

std::string ruler(char letter) {
  return "\x0bL----+----1----+----2----+----3----+----4----+----5----+----6----" +
         std::string(1, letter) + kCrLf;
}

// The look of the word in a reader's words; fails when the word is missing.
const Look* look_of(const std::vector<Word>& words, const std::string& text) {
  for (const Word& w : words) {
    if (w.text == text) return &w.look;
  }
  return nullptr;
}

// What both readers show of a WordPerfect file: wpd2html's words and, when
// LibreOffice is installed, LibreOffice's (empty when it is not).
struct ReaderViews {
  std::vector<Word> html_reader, office;
};

// The views of several files; LibreOffice reads them all in one run.
std::map<std::string, ReaderViews> read_with_both(const Workspace& work,
                                                  const std::vector<std::string>& files) {
  std::map<std::string, ReaderViews> views;
  std::vector<std::string> paths;
  for (const auto& file : files) {
    views[file].html_reader = html_words(html_reader(work.path(file), work.path("")));
    paths.push_back(work.path(file));
  }
  if (!have_office()) {
    std::printf("LibreOffice (soffice) is not installed: wpd2html alone reads %s\n",
                files.front().c_str());
    return views;
  }
  std::filesystem::create_directories(work.path("html"));
  EXPECT_TRUE(office_to_html(paths, work.path("html"), work.path("profile")));
  for (const auto& file : files) {
    const std::string stem = std::filesystem::path(file).stem().string();
    views[file].office = html_words(shell_e2e::slurp(work.path("html/" + stem + ".html")));
    EXPECT_FALSE(views[file].office.empty()) << "LibreOffice did not read " << file;
  }
  return views;
}

// Every alignment letter of a ruler and line spacings of one, one and a half,
// two and three lines: each paragraph shows its own in both readers, after
// others that differ (so that a code that is not written shows as the one
// before it).
TEST(QuillexFormattingInReaders, EachAlignmentLetterAndLineSpacing) {
  if (!have_html_reader()) GTEST_SKIP() << "wpd2html (libwpd-tools) is not installed";
  struct Paragraph {
    char letter;
    const char* spacing;  // .S: and .M: lines, or none
    const char* word;     // a word of the paragraph's own
    const char* align;    // as the readers name it
    int percent;
  };
  const Paragraph paragraphs[] = {
      {'J', nullptr, "justifiedfirst", "justify", 100},
      {'C', nullptr, "centred", "center", 100},
      {'J', nullptr, "justified", "justify", 100},
      {'F', nullptr, "flushright", "right", 100},
      {'R', nullptr, "ragged", "left", 100},
      {'S', nullptr, "fillspaces", "justify", 100},
      {'R', "\x0b.S:4\r\n\x0b.M:1\r\n", "oneandahalf", "left", 150},
      {'C', "\x0b.S:6\r\n\x0b.M:2\r\n", "double", "center", 200},
      {'R', "\x0b.S:6\r\n\x0b.M:3\r\n", "triple", "left", 300},
      {'J', "\x0b.S:6\r\n\x0b.M:1\r\n", "single", "justify", 100},
  };
  std::string doc;
  for (const Paragraph& p : paragraphs) {
    if (p.spacing != nullptr) doc += p.spacing;
    doc += ruler(p.letter);
    doc += std::string("The ") + p.word + " paragraph has words enough to fill a line of its" +
           kCrLf + "ruler and goes on to a second line." + kCrLf + kCrLf;
  }
  for (const char* version : {"/51", "/50"}) {
    SCOPED_TRACE(version);
    Workspace work;
    work.write("in.qlx", doc);
    ASSERT_EQ(work.run("qlx2wp", {"in.qlx", "out.wp", "/e", version}).exit_code, 0);
    const ReaderViews views = read_with_both(work, {"out.wp"})["out.wp"];
    const bool five_zero = std::string(version) == "/50";
    for (const auto& [reader, words] :
         {std::pair{"wpd2html", &views.html_reader}, std::pair{"LibreOffice", &views.office}}) {
      if (words->empty() && std::string(reader) == "LibreOffice") continue;
      SCOPED_TRACE(reader);
      for (const Paragraph& p : paragraphs) {
        SCOPED_TRACE(p.word);
        const Look* look = look_of(*words, p.word);
        ASSERT_NE(look, nullptr);
        // WordPerfect 5.0 has no centred or flush-right paragraphs: those are
        // ragged (justification off) there.
        const std::string align =
            five_zero && (p.letter == 'C' || p.letter == 'F') ? "left" : p.align;
        EXPECT_EQ(look->align, align);
        EXPECT_NEAR(look->spacing, p.percent, 2);
      }
    }
  }
}

// "**factors** considered. --" in an indented paragraph whose previous line
// ends with bold on: WordPerfect -> Quillex -> WordPerfect keeps bold on
// exactly the words that had it, and so does a Quillex document typed by hand
// with one toggle per run.
TEST(QuillexFormattingInReaders, BoldOverAnIndentedLineEndStaysOnItsWords) {
  if (!have_html_reader()) GTEST_SKIP() << "wpd2html (libwpd-tools) is not installed";
  using wpbuild::operator+;
  const wpbuild::Bytes body =
      wpbuild::indent_code(0, 1800) +
      wpbuild::text("The court, in reaching its decision, weighed the ") +
      wpbuild::attribute_on(12) + wpbuild::text("important") + wpbuild::soft_return() +
      wpbuild::text("factors") + wpbuild::attribute_off(12) +
      wpbuild::text(" considered. -- and more text follows here.") + wpbuild::hard_return();
  const wpbuild::Bytes original = wpbuild::Document().body(body).build();

  Workspace work;
  work.write("in.wp", std::string(original.begin(), original.end()));
  ASSERT_EQ(work.run("wp2qlx", {"in.wp", "mid.qlx", "/e"}).exit_code, 0);
  const wpbuild::Bytes mid_bytes = work.read("mid.qlx");
  const std::string mid(mid_bytes.begin(), mid_bytes.end());
  // wp2qlx: bold goes on over the line end, written again after the indent.
  EXPECT_NE(mid.find("\x02important\r\n     \x02"
                     "factors\x02 considered."),
            std::string::npos)
      << mid;
  ASSERT_EQ(work.run("qlx2wp", {"mid.qlx", "back.wp", "/e"}).exit_code, 0);

  // Typed by hand: one toggle per run, over the indented line end or not.
  work.write("typed.qlx", "     The court weighed the \x02important" + kCrLf + "     \x02" +
                              "factors\x02 considered. -- and \x02more\x02 text." + kCrLf);
  ASSERT_EQ(work.run("qlx2wp", {"typed.qlx", "typed.wp", "/e"}).exit_code, 0);
  // The same under hanging-paragraph rulers (E, G), whose line preparation
  // rewrites the indent of the next line after the reader has looked at it.
  for (const char letter : {'E', 'G'}) {
    const std::string name(1, letter);
    work.write(name + ".qlx",
               "\x0b" + name + "----+----1----+----2----+----3----+----4----+----5----R" + kCrLf +
                   "\tThe court weighed the \x02important" + kCrLf + "     \x02" +
                   "factors\x02 considered. -- and \x02more\x02 text." + kCrLf);
    ASSERT_EQ(work.run("qlx2wp", {name + ".qlx", name + ".wp", "/e"}).exit_code, 0);
  }

  const std::vector<std::pair<const char*, bool>> kTyped = {
      {"weighed", false},     {"important", true}, {"factors", true},
      {"considered.", false}, {"more", true},      {"text.", false}};
  struct Expect {
    const char* file;
    std::vector<std::pair<const char*, bool>> words;
  };
  const Expect expects[] = {
      {"in.wp",
       {{"weighed", false}, {"important", true}, {"factors", true}, {"considered.", false}}},
      {"back.wp",
       {{"weighed", false}, {"important", true}, {"factors", true}, {"considered.", false}}},
      {"typed.wp", kTyped},
      {"E.wp", kTyped},
      {"G.wp", kTyped},
  };
  std::vector<std::string> files;
  for (const Expect& e : expects) files.push_back(e.file);
  auto all_views = read_with_both(work, files);
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.file);
    const ReaderViews& views = all_views[e.file];
    for (const auto& [reader, words] :
         {std::pair{"wpd2html", &views.html_reader}, std::pair{"LibreOffice", &views.office}}) {
      if (words->empty() && std::string(reader) == "LibreOffice") continue;
      SCOPED_TRACE(reader);
      for (const auto& [word, bold] : e.words) {
        const Look* look = look_of(*words, word);
        ASSERT_NE(look, nullptr) << word;
        EXPECT_EQ(look->bold, bold) << word;
      }
    }
  }
}

}  // namespace
}  // namespace formatting_e2e
