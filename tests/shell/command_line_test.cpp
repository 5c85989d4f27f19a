#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace {

using shell::Program;
using shell_test::DriverRun;
using shell_test::TempDir;

// Compared with the complete output, so blanks and the final newline count. The two texts differ
// only in the program name.
const std::string kWpUsage =
    "  USAGE:  WP2QLX infile outfile [fontfile][/version] [/e] {infile != outfile}\n";
const std::string kQlxUsage =
    "  USAGE:  QLX2WP infile outfile [fontfile][/version] [/e] {infile != outfile}\n";

struct UsageCase {
  Program program;
  // Holds the arguments without the program name, so an empty list is a call with nothing typed
  // after it.
  std::vector<std::string> args;
};

// WP2QLX accepts two to five arguments and QLX2WP two to six, so the long cases have six and
// seven. Input and output names that are equal apart from case are refused before a file is
// opened.
TEST(CommandLine, MalformedCommandLinesPrintUsageExitOneAndCreateNothing) {
  TempDir dir;
  dir.write("in.wp", "input");
  const std::string in = dir / "in.wp", out = dir / "new.out";
  const UsageCase cases[] = {
      {Program::wp2qlx, {}},
      {Program::wp2qlx, {in}},
      {Program::wp2qlx, {in, out, "f.def", "/e", "/b", "/x"}},  // six: one too many
      {Program::qlx2wp, {in, out, "f.def", "/e", "/b", "/50", "/x"}},
      {Program::wp2qlx, {"a.wp", "A.WP"}},  // equal ignoring the case of a-z
      {Program::qlx2wp, {in, in}},
      {Program::wp2qlx, {dir / "In.Wp", dir / "IN.WP"}},
  };
  for (const auto& c : cases) {
    DriverRun run(c.program);
    EXPECT_EQ(run(c.args), 1);
    EXPECT_EQ(run.out.text(), c.program == Program::wp2qlx ? kWpUsage : kQlxUsage);
    EXPECT_TRUE(run.hooks.docs.empty());
  }
  // One directory serves all the cases because a refused line creates nothing; had new.out
  // appeared in one of them, it would be listed here.
  EXPECT_EQ(dir.names(), std::set<std::string>{"in.wp"});
  EXPECT_EQ(dir.read("in.wp"), "input");
}

TEST(CommandLine, NamesThatDifferOnlyInSpellingAreNotEqual) {
  // A.WP and ./A.WP are compared as typed: no usage text; the same-file
  // check then refuses the output.
  TempDir dir;
  dir.write("A.WP", "input");
  DriverRun run(Program::wp2qlx);
  EXPECT_EQ(run({dir / "A.WP", dir.path() + "/./A.WP"}), 1);
  EXPECT_EQ(run.out.text(), "\nError opening output file.\n\nPress any key to return to Quillex.\n");
  EXPECT_EQ(dir.read("A.WP"), "input");
}

// Accepted are one or more groups of a slash and a single letter or digit, where a 5 may be
// followed by a second digit. The form alone counts: /x passes without being a known option.
// Longer groups such as /ee, /5e and /512 fail, and this is what lets /tmp/e.def be taken as a
// file name.
TEST(CommandLine, OptionArgumentForm) {
  struct Case {
    const char* arg;
    bool option;
  } cases[] = {
      {"/e", true},   {"/B", true},      {"/e/b", true},        {"/50", true},
      {"/5", true},   {"/51/e", true},   {"/x", true},          {"/5/e", true},
      {"", false},    {"e", false},      {"/", false},          {"/ee", false},
      {"/e/", false}, {"//e", false},    {"/tmp/e.def", false}, {"/home/ann/memo.wp", false},
      {"/*", false},  {"/e.def", false}, {"/5e", false},        {"/512", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::is_option_argument(c.arg), c.option) << c.arg;
}

// There is no field for the input name, as it is expected to equal the first argument unchanged.
struct Placement {
  Program program;
  std::vector<std::string> args;
  std::string output, font_file;
  bool express, banner;
  uint16_t wp_version;
};

TEST(CommandLine, PlacementOfThirdAndLaterArguments) {
  // Options glued to a name are taken off its end and applied: dir/out.qlx/e/b leaves dir/out.qlx,
  // with express mode on and the banner off. In dir/out.qlx the part after the slash does not have
  // the form of an option, so the path stays whole. Lines that set nothing show the defaults:
  // wpfont.def, express off, banner on and version 0.
  const Program W = Program::wp2qlx, Q = Program::qlx2wp;
  const Placement cases[] = {
      {W, {"in.wp", "out.qlx"}, "out.qlx", "wpfont.def", false, true, 0},
      // Three: an option, or the font file.
      {W, {"in.wp", "out.qlx", "/e"}, "out.qlx", "wpfont.def", true, true, 0},
      {W, {"in.wp", "out.qlx", "my.def"}, "out.qlx", "my.def", false, true, 0},
      {W, {"in.wp", "out.qlx", "/tmp/my.def"}, "out.qlx", "/tmp/my.def", false, true, 0},
      // Four: fourth and third options; fourth option, third font; fourth not
      // an option: both ignored.
      {W, {"in.wp", "out.qlx", "/e", "/b"}, "out.qlx", "wpfont.def", true, false, 0},
      {W, {"in.wp", "out.qlx", "my.def", "/b"}, "out.qlx", "my.def", false, false, 0},
      {W, {"in.wp", "out.qlx", "my.def", "x"}, "out.qlx", "wpfont.def", false, true, 0},
      {W, {"in.wp", "out.qlx", "/e", "x"}, "out.qlx", "wpfont.def", false, true, 0},
      {W, {"in.wp", "out.qlx", "/tmp/e.def", "/b"}, "out.qlx", "/tmp/e.def", false, false, 0},
      // Five: fourth and fifth are scanned when they are options; the third is
      // the font file whatever it looks like.
      {W, {"in.wp", "out.qlx", "my.def", "x", "y"}, "out.qlx", "my.def", false, true, 0},
      {W, {"in.wp", "out.qlx", "my.def", "/e", "/b"}, "out.qlx", "my.def", true, false, 0},
      {W, {"in.wp", "out.qlx", "my.def", "/tmp/e.def", "/b"}, "out.qlx", "my.def", false, false, 0},
      // A slash-option in the font file place is scanned and leaves an empty name.
      {W, {"in.wp", "out.qlx", "/e", "x", "y"}, "out.qlx", "", true, true, 0},
      // Six (QLX2WP only).
      {Q, {"in.qlx", "out.wp", "my.def", "/e", "/b", "/50"}, "out.wp", "my.def", true, false, 50},
      // Options glued to the output and the font file names.
      {W, {"in.wp", "out.qlx/e"}, "out.qlx", "wpfont.def", true, true, 0},
      {W, {"in.wp", "out.qlx/b"}, "out.qlx", "wpfont.def", false, false, 0},
      {W, {"in.wp", "dir/out.qlx"}, "dir/out.qlx", "wpfont.def", false, true, 0},
      {W, {"in.wp", "dir/out.qlx/e/b"}, "dir/out.qlx", "wpfont.def", true, false, 0},
      {W, {"in.wp", "out/*", "/e"}, "out/*", "wpfont.def", true, true, 0},
      {W, {"in.wp", "out.qlx", "my.def/e"}, "out.qlx", "my.def", true, true, 0},
      {Q, {"in.qlx", "out.wp/50"}, "out.wp", "wpfont.def", false, true, 50},
  };
  for (const auto& c : cases) {
    // New settings for each case, so that the defaults show and no option carries over from the
    // row before.
    shell::RunSettings s;
    ASSERT_TRUE(shell::read_command_line(c.program, c.args, s)) << c.args.size();
    // Rows often end in the same argument, so the label adds the number of arguments to tell them
    // apart. It needs a list that is not empty.
    std::string label = c.args.back() + " (" + std::to_string(c.args.size()) + " arguments)";
    EXPECT_EQ(s.input_name, c.args[0]) << label;
    EXPECT_EQ(s.output_name, c.output) << label;
    EXPECT_EQ(s.font_file_name, c.font_file) << label;
    EXPECT_EQ(s.express_mode, c.express) << label;
    EXPECT_EQ(s.banner_enabled, c.banner) << label;
    EXPECT_EQ(s.wp_version, c.wp_version) << label;
  }
}

TEST(CommandLine, OptionsGluedToTheInputNameStayPartOfIt) {
  TempDir dir;
  dir.write("in.wp", "input");
  DriverRun run(Program::wp2qlx);
  EXPECT_EQ(run({dir / "in.wp/b", dir / "out.qlx"}), 1);
  EXPECT_EQ(run.out.text(), "\nError opening input file.\n\nPress any key to return to Quillex.\n");
  EXPECT_FALSE(dir.exists("out.qlx"));
}

TEST(CommandLine, VersionOptionOfQlx2wp) {
  struct Case {
    std::string option;
    uint16_t version;
    bool express;
  } cases[] = {
      {"/50", 50, false}, {"/51", 51, false},  {"/59", 59, false},  {"/5", 2, false},
      {"/5/e", 50, true}, {"/50/e", 50, true}, {"/e/51", 51, true},
  };
  for (const auto& c : cases) {
    shell::RunSettings s;
    // The second digit goes into the version as it stands: /51 gives 51 and /59 gives 59.
    ASSERT_TRUE(shell::read_command_line(Program::qlx2wp, {"in.qlx", "out.wp", c.option}, s));
    EXPECT_EQ(s.wp_version, c.version) << c.option;
    EXPECT_EQ(s.express_mode, c.express) << c.option;
    // WP2QLX has no version option: /5d is ignored.
    shell::RunSettings w;
    // The same argument is still accepted here and its /e part still works; just the version stays
    // at 0.
    ASSERT_TRUE(shell::read_command_line(Program::wp2qlx, {"in.wp", "out.qlx", c.option}, w));
    EXPECT_EQ(w.wp_version, 0) << c.option;
  }
  // The last version option scanned wins: sixth, fifth, then fourth.
  shell::RunSettings s;
  ASSERT_TRUE(shell::read_command_line(Program::qlx2wp,
                                       {"in.qlx", "out.wp", "f.def", "/51", "/e", "/50"}, s));
  // The sixth argument sets 50, /e in the fifth leaves the version alone, and the fourth then
  // replaces 50 with 51.
  EXPECT_EQ(s.wp_version, 51);
}

}  // namespace

namespace {

// /k is scanned wherever the other options are: in an option argument, in
// either case, and glued to the output or font file name; elsewhere it is
// part of a name.
TEST(CommandLine, KeepGoingOption) {
  struct Case {
    std::vector<std::string> args;
    bool keep_going;
    bool express;
  } cases[] = {
      {{"in.wp", "out.qlx", "/k"}, true, false},
      {{"in.wp", "out.qlx", "/e/K"}, true, true},
      {{"in.wp", "out.qlx", "my.def", "/e", "/k"}, true, true},
      {{"in.wp", "out.qlx/k"}, true, false},
      {{"in.wp", "out.qlx", "my.def/k/e"}, true, true},
      {{"in.wp", "out.qlx", "/e"}, false, true},
      {{"in.wp/k", "out.qlx"}, false, false},
      {{"in.wp", "out.qlx", "/k", "x"}, false, false},
  };
  for (const auto& c : cases) {
    shell::RunSettings s;
    ASSERT_TRUE(shell::read_command_line(Program::wp2qlx, c.args, s));
    EXPECT_EQ(s.keep_going, c.keep_going) << c.args.back();
    EXPECT_EQ(s.express_mode, c.express) << c.args.back();
  }
}

// Only the exact arguments, in first place, ask for the help text or the
// version; they are written to the stream given for standard output, and
// nothing else is: the run opens no file and writes no message.
TEST(CommandLine, HelpAndVersionOnlyAsTheFirstArgument) {
  using shell::Information;
  struct Case {
    std::vector<std::string> args;
    Information asked;
  } cases[] = {
      {{"--help"}, Information::help},
      {{"-h"}, Information::help},
      {{"--version"}, Information::version},
      {{"-V"}, Information::version},
      {{"-h", "a", "b"}, Information::help},
      {{"a.wp", "-h"}, Information::none},
      {{"a.wp", "b.qlx", "--version"}, Information::none},
      {{"-H"}, Information::none},
      {{"-v"}, Information::none},
      {{"--help=x"}, Information::none},
      {{"/?"}, Information::none},
      {{}, Information::none},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::information_asked(c.args), c.asked) << (c.args.empty() ? "" : c.args[0]);
  for (auto program : {Program::wp2qlx, Program::qlx2wp}) {
    TempDir dir;
    shell_test::Capture stdout_capture;
    DriverRun run(program);
    EXPECT_EQ(shell::run_batch(program, {"-V"}, run.hooks, run.messages, stdout_capture.file()),
              0);
    EXPECT_EQ(stdout_capture.text(), program == Program::wp2qlx ? "wp2qlx 1.0\n" : "qlx2wp 1.0\n");
    EXPECT_EQ(run.out.text(), "");
    EXPECT_TRUE(run.hooks.docs.empty());
  }
}

}  // namespace
