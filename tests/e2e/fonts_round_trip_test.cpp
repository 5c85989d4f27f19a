// The font definition file carries a WordPerfect font from one program to the
// other: wp2qlx captures the document's font change code into the font's
// line, and qlx2wp puts exactly that code into the style of the font's letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell_process.h"
#include "support/wp_builder.h"

namespace {

using namespace wpbuild;

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

int count(const Bytes& haystack, const Bytes& needle) {
  int n = 0;
  for (auto it = haystack.begin();; ++it) {
    it = std::search(it, haystack.end(), needle.begin(), needle.end());
    if (it == haystack.end()) return n;
    ++n;
  }
}

std::string decimal_list(const Bytes& bytes) {
  std::string s;
  for (size_t i = 0; i < bytes.size(); ++i) s += (i ? "," : "") + std::to_string(bytes[i]);
  return s;
}

class FontsRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = shell_e2e::make_temp_dir("wpqlx-fonts"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(FontsRoundTrip, Wp2QlxWritesTheFontCodeThatQlx2WpPutsInTheLettersStyle) {
  const Bytes helvetica = font_change(1, 0x2345);
  const Bytes courier = font_change(0, 0x1234);
  Document doc;
  doc.minor_version(1).fonts_51({{"Courier 10cpi", 0x1234, 1200}, {"Helvetica", 0x2345, 600}});
  doc.body(text("Plain ") + helvetica + text("In Helvetica") + courier + text(" back") +
           hard_return());
  write_file(dir_ + "/memo.wp", doc.build());
  // The user has given Helvetica the letter E before; Courier has no line.
  std::ofstream(dir_ + "/wpfont.def", std::ios::binary) << "E = Helvetica 12pt\r\n";

  auto to_qlx = shell_e2e::run_program("wp2qlx", {"memo.wp", "memo.qlx", "/e"}, dir_);
  ASSERT_EQ(to_qlx.exit_code, 0) << to_qlx.out << to_qlx.err;
  const std::string def = shell_e2e::slurp(dir_ + "/wpfont.def");
  EXPECT_NE(def.find("\r\nE = Helvetica 12pt (" + decimal_list(helvetica) + "\r\n"),
            std::string::npos)
      << def;
  // Courier came with the document: its "?" row carries its code too.
  EXPECT_NE(def.find("\r\n? = Courier 10cpi (" + decimal_list(courier) + "\r\n"), std::string::npos)
      << def;

  auto to_wp = shell_e2e::run_program("qlx2wp", {"memo.qlx", "back.wp", "/e"}, dir_);
  ASSERT_EQ(to_wp.exit_code, 0) << to_wp.out << to_wp.err;
  const Bytes back = read_file(dir_ + "/back.wp");
  EXPECT_GE(count(back, text("QLX-E")), 2);
  // The style on and off codes of E each carry Helvetica's font change code.
  EXPECT_GE(count(back, helvetica), 2);
  // A "?" row gives no letter, but the document's reference to Courier
  // ("<<00>>", named by its font list) is Courier's font change code, once,
  // where Courier begins, and never text (the font list's comment keeps it).
  EXPECT_EQ(count(back, courier), 1);
  EXPECT_EQ(count(back, courier + text(" back")), 1);
  EXPECT_EQ(count(back, text("<<00>> back")), 0);
  EXPECT_EQ(count(back, text("In Helvetica")), 1);
}

TEST_F(FontsRoundTrip, ADocumentSkippedForAFullFontTableEndsTheRunWithExitCode1) {
  Document doc;
  doc.minor_version(1);
  doc.body(text("Text") + hard_return());
  write_file(dir_ + "/memo.wp", doc.build());
  std::ofstream(dir_ + "/memo.qlx", std::ios::binary) << "Text\r\n";
  std::string full;
  for (int i = 0; i < 90; ++i) full += "E = Font number " + std::to_string(i) + "\r\n";
  std::ofstream(dir_ + "/full.def", std::ios::binary) << full;

  auto wp = shell_e2e::run_program("wp2qlx", {"memo.wp", "out.qlx", "full.def", "/e"}, dir_);
  EXPECT_EQ(wp.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.qlx"));  // not converted, nothing made
  EXPECT_NE(wp.err.find("There are too many fonts in the font definition file"), std::string::npos)
      << wp.err;

  auto q = shell_e2e::run_program("qlx2wp", {"memo.qlx", "out.wp", "full.def", "/e"}, dir_);
  EXPECT_EQ(q.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.wp"));
  EXPECT_NE(q.err.find("Too many fonts in FONT FILE please use new file."), std::string::npos)
      << q.err;
  EXPECT_EQ(shell_e2e::slurp(dir_ + "/full.def"), full);  // left as it was
}

}  // namespace
