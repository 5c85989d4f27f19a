/*
 * Checks how a batch run pairs input names with output names through wildcards, and what a failure
 * leaves behind in files, messages and exit code. The first tests call the classifying and pairing
 * functions directly; the later ones run the whole driver over real files in a temporary
 * directory. There the run's hooks take the place of the conversion and record the documents, the
 * order of calls and the resets. The output they write is the path of its input, so reading an
 * output tells which document it came from. Document numbers given to the hooks start at 1 and
 * follow the sorted order of the matches.
 */
#include "shell/batch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "shell/wildcards.h"
#include "shell_fixture.h"

namespace {

using shell::Program;
using shell::WildcardFlags;
using shell_test::DriverRun;
using shell_test::TempDir;

// The leading line feed follows the one that ends the message line, so a blank line separates the
// message from the prompt.
const std::string kPressAnyKey = "\nPress any key to return to Quillex.";

// Without a terminal no key wait follows the prompt, which ends with a line
// feed.
std::string fatal(const std::string& message) {
  // For the message "Too many WildCards" this gives an empty line, "Too many WildCards.", another
  // empty line, the prompt and a line feed.
  return "\n" + message + ".\n" + kPressAnyKey + "\n";
}

// The first flag stands for an extension wildcard, the second for a name wildcard, so name.* is
// {true, false} and *.wp is {false, true}. An asterisk mixed with letters sets no flag by itself:
// a*.wp has neither, and *.w* has only the name flag. With .* at the end, though, a*.* has both,
// just like *.*.
TEST(Wildcards, Classification) {
  struct Case {
    const char* name;
    WildcardFlags flags;
  } cases[] = {
      {"name.*", {true, false}},    {"*.wp", {false, true}},    {"dir/*.wp", {false, true}},
      {"*", {false, true}},         {"*.*", {true, true}},      {"a*.wp", {false, false}},
      {"a?.wp", {false, false}},    {"doc.wp", {false, false}}, {"dir/a*", {false, false}},
      {"/tmp/x/*.*", {true, true}}, {"a*.*", {true, true}},     {"*.w*", {false, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::classify_wildcards(c.name), c.flags) << c.name;
}

TEST(Wildcards, PairingChoice) {
  using S = shell::PairingStep;
  // The four values cover each combination of the two flags, so the table below can name its input
  // and output by kind.
  const WildcardFlags none{}, ext{true, false}, name{false, true}, both{true, true};
  struct Case {
    WildcardFlags in, out;
    S step;
  } cases[] = {
      {ext, ext, S::substitute_extension},
      {name, name, S::substitute_name},
      {both, name, S::substitute_name_keep_extension},
      {both, ext, S::substitute_extension_keep_name},
      {none, name, S::substitute_name},
      {none, ext, S::substitute_extension},
      {none, none, S::none},
      {both, both, S::cannot_pair},
      {name, none, S::cannot_pair},
      {ext, none, S::cannot_pair},
      {name, ext, S::cannot_pair},
      {ext, name, S::cannot_pair},
      {none, both, S::cannot_pair},
      {both, none, S::cannot_pair},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::choose_pairing_step(c.in, c.out), c.step);
}

// The base name ends at the first dot after the last slash: memo.v2.wp gives memo, and the dot in
// the directory a.b does not cut a.b/c.
TEST(Wildcards, BaseName) {
  EXPECT_EQ(shell::base_name_of("dir/sub/memo.v2.wp"), "memo");
  EXPECT_EQ(shell::base_name_of("memo"), "memo");
  EXPECT_EQ(shell::base_name_of("a.b/c"), "c");
}

// One run of the driver: the files to create, the arguments to pass and the documents expected
// from them. A row of docs holds the input and the output, and a third name only where the font
// file is checked too.
struct PairingCase {
  const char* title;
  std::vector<std::string> files;  // created in the directory
  std::vector<std::string> args;   // names relative to the directory; "-" prefix: as is
  // input -> output (and font file) per document, in order.
  std::vector<std::vector<std::string>> docs;
};

// Runs WP2QLX's driver over real files and returns the documents it ran.
std::vector<shell_test::Document> run_pairing(const TempDir& dir, const PairingCase& c,
                                              int* rc = nullptr) {
  for (const auto& f : c.files) dir.write(f, "doc " + f);
  std::vector<std::string> args;
  // An argument that starts with a slash goes through unchanged, so options such as /e are not
  // taken for file names; anything else is placed in the temporary directory.
  for (const auto& a : c.args) args.push_back(a[0] == '/' ? a : dir / a);
  DriverRun run(Program::wp2qlx);
  int code = run(args);
  if (rc) *rc = code;
  return run.hooks.docs;
}

// The first case shows the order and the matching: C.WP matches *.wp despite its case and comes
// before a.b.wp because capitals have lower byte values, while .hidden.wp is passed over. Only the
// last extension is replaced, so a.b.wp becomes a.b.qlx. In the second case memo has no extension
// to carry over and becomes plain memo2, without a dot.
TEST(Wildcards, PairingStepsOnRealFiles) {
  const PairingCase cases[] = {
      {"substitute_name: every match, ascending byte order, names as found",
       {"a.b.wp", "c.wp", "C.WP", "notes.txt", ".hidden.wp"},
       {"*.wp", "*.qlx", "/e"},
       {{"C.WP", "C.qlx"}, {"a.b.wp", "a.b.qlx"}, {"c.wp", "c.qlx"}}},
      {"substitute_extension: memo.* memo2.*, a match without extension",
       {"memo", "memo.txt", "memo.wp", "memo2x.wp"},
       {"memo.*", "memo2.*", "/e"},
       {{"memo", "memo2"}, {"memo.txt", "memo2.txt"}, {"memo.wp", "memo2.wp"}}},
      {"substitute_name_keep_extension: *.* *.qlx",
       {"a.wp", "b.txt", "readme"},
       {"*.*", "*.qlx", "/e"},
       {{"a.wp", "a.qlx"}, {"b.txt", "b.qlx"}, {"readme", "readme.qlx"}}},
      {"substitute_extension_keep_name: *.* out.*",
       {"a.wp", "b.txt"},
       {"*.*", "out.*", "/e"},
       {{"a.wp", "out.wp"}, {"b.txt", "out.txt"}}},
      {"no wildcard in, extension wildcard out: the search finds the file itself",
       {"doc.wp"},
       {"doc.wp", "out.*", "/e"},
       {{"doc.wp", "out.wp"}}},
      {"no wildcard in, name wildcard out: the name as found",
       {"DOC.WP"},
       {"doc.wp", "*.qlx", "/e"},
       {{"DOC.WP", "DOC.qlx"}}},
      {"the font file name follows its own wildcard",
       {"a.wp", "b.wp"},
       {"*.wp", "*.qlx", "*.def", "/e", "/b"},
       {{"a.wp", "a.qlx", "a.def"}, {"b.wp", "b.qlx", "b.def"}}},
      {"a font file name without the step's wildcard stays as given",
       {"a.wp"},
       {"*.wp", "*.qlx", "f.*", "/e", "/b"},
       {{"a.wp", "a.qlx", "f.*"}}},
      {"extension step on the font file name",
       {"x.wp", "x.doc"},
       {"x.*", "y.*", "f.*", "/e", "/b"},
       {{"x.doc", "y.doc", "f.doc"}, {"x.wp", "y.wp", "f.wp"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    // Starts at a value that is not the expected exit code, so a code that was never stored fails
    // the check.
    int rc = -1;
    auto docs = run_pairing(dir, c, &rc);
    EXPECT_EQ(rc, 0);
    // Must stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(docs.size(), c.docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
      EXPECT_EQ(docs[i].input, dir / c.docs[i][0]);
      EXPECT_EQ(docs[i].output, dir / c.docs[i][1]);
      if (c.docs[i].size() > 2) {
        EXPECT_EQ(docs[i].font_file, dir / c.docs[i][2]);
      }
      // The file found is the file opened and the output holds its conversion.
      EXPECT_EQ(dir.read(c.docs[i][1]), dir / c.docs[i][0]);
    }
  }
}

// The base name is taken from the file found, not from the pattern, and is shorter than the stem
// used for the output: one.v1.wp has the base name one.
TEST(Wildcards, BaseNameOfEachMatch) {
  TempDir dir;
  auto docs = run_pairing(dir, {"", {"one.v1.wp", "two.wp"}, {"*.wp", "*.qlx", "/e"}, {}});
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0].base_name, "one");
  EXPECT_EQ(docs[1].base_name, "two");
}

// A pattern without a directory yields names without one, a.wp and not a full path. The files are
// created in reverse order, so the expected order cannot come from the order of creation.
TEST(Wildcards, RelativePatternSearchesTheCurrentDirectory) {
  TempDir dir;
  dir.write("b.wp", "b");
  dir.write("a.wp", "a");
  std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  DriverRun run(Program::qlx2wp);
  int rc = run({"*.wp", "*.out", "/e"});
  // The working directory belongs to the whole process, so it is restored before the checks on the
  // result; a failed ASSERT there would otherwise leave later tests in the temporary directory.
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(run.hooks.docs.size(), 2u);
  EXPECT_EQ(run.hooks.docs[0].input, "a.wp");
  EXPECT_EQ(run.hooks.docs[1].output, "b.out");
  EXPECT_EQ(dir.read("a.out"), "a.wp");
}

// The two programs word the same refusal differently. The unchanged directory listing and the
// empty document list show that the run stops before it creates an output or reaches a conversion.
TEST(Wildcards, CombinationsNoStepCoversAreFatalBeforeAnythingIsOpened) {
  struct Case {
    Program program;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {Program::wp2qlx, {"*.wp", "out.qlx"}, "Cannot process wildcards"},
      {Program::qlx2wp, {"*.qlx", "out.wp"}, "Too many WildCards"},
      {Program::wp2qlx, {"*.*", "x.qlx"}, "Cannot process wildcards"},
      {Program::qlx2wp, {"*.qlx", "out.*"}, "Too many WildCards"},
      {Program::wp2qlx, {"*.*", "*.*x"}, "Cannot process wildcards"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("a.wp", "a");
    dir.write("a.qlx", "q");
    DriverRun run(c.program);
    EXPECT_EQ(run({dir / c.args[0], dir / c.args[1]}), 1);
    EXPECT_EQ(run.out.text(), fatal(c.message));
    EXPECT_TRUE(run.hooks.docs.empty());
    EXPECT_EQ(dir.names(), (std::set<std::string>{"a.qlx", "a.wp"}));
  }
}

// The file a1.wp would match a*.wp if that were expanded, so the failure to open shows that the
// pattern was used as a literal name.
TEST(Wildcards, NoMatchOrAsteriskInsideANameFailsToOpenTheInput) {
  // a*.wp is no wildcard for the pairing: with a plain output name it is
  // opened as it stands.
  const std::pair<const char*, const char*> cases[] = {{"*.zz", "*.qlx"}, {"a*.wp", "out.qlx"}};
  for (auto [in, out] : cases) {
    TempDir dir;
    dir.write("a1.wp", "a");
    DriverRun run(Program::wp2qlx);
    EXPECT_EQ(run({dir / in, dir / out}), 1) << in;
    EXPECT_EQ(run.out.text(), fatal("Error opening input file"));
    EXPECT_EQ(dir.names(), std::set<std::string>{"a1.wp"});
  }
}

// Only QLX2WP has a fonts step, and it comes between the check and the conversion. In both
// programs the reset comes last.
TEST(Batch, PerDocumentSequenceOfEachProgram) {
  TempDir dir;
  dir.write("a.wp", "a");
  {
    DriverRun run(Program::wp2qlx);
    EXPECT_EQ(run({dir / "a.wp", dir / "a.qlx", "/e"}), 0);
    EXPECT_EQ(run.hooks.sequence, "check convert reset ");
  }
  {
    DriverRun run(Program::qlx2wp);
    EXPECT_EQ(run({dir / "a.wp", dir / "a.out", "/e"}), 0);
    EXPECT_EQ(run.hooks.sequence, "check fonts convert reset ");
  }
}

// The outputs finished before the failure stay, and the fourth document is never begun. Only two
// resets are counted because the fatal error leaves the third document before its reset.
TEST(Batch, FatalErrorInTheThirdDocumentEndsTheBatch) {
  TempDir dir;
  for (auto n : {"1.wp", "2.wp", "3.wp", "4.wp"}) dir.write(n, n);
  DriverRun run(Program::wp2qlx);
  run.hooks.fail_at = 3;
  EXPECT_EQ(run({dir / "*.wp", dir / "*.qlx", "/e"}), 1);
  EXPECT_EQ(run.out.text(), fatal("Error writing to output (QLX) file"));
  EXPECT_EQ(dir.read("1.qlx"), dir / "1.wp");
  EXPECT_EQ(dir.read("2.qlx"), dir / "2.wp");
  // The third output was begun in a temporary file, which the fatal error
  // removed: no cut document is left, nor any temporary file.
  EXPECT_FALSE(dir.exists("3.qlx"));
  EXPECT_FALSE(dir.exists("4.qlx"));
  EXPECT_EQ(dir.names(), (std::set<std::string>{"1.qlx", "1.wp", "2.qlx", "2.wp", "3.wp", "4.wp"}));
  EXPECT_EQ(run.hooks.resets, 2);
}

// A stopped document is still recorded and still reset, which is why three documents and three
// resets are expected although only two outputs exist. It does not change the exit code, unlike an
// input failure under /k.
TEST(Batch, StoppedDocumentIsSkippedAndTheBatchGoesOn) {
  TempDir dir;
  for (auto n : {"1.wp", "2.wp", "3.wp"}) dir.write(n, n);
  DriverRun run(Program::wp2qlx);
  run.hooks.stop_at = {2};
  EXPECT_EQ(run({dir / "*.wp", dir / "*.qlx", "/e"}), 0);
  ASSERT_EQ(run.hooks.docs.size(), 3u);
  EXPECT_FALSE(run.hooks.docs[1].converted);
  // A document not converted touches no file.
  EXPECT_FALSE(dir.exists("2.qlx"));
  EXPECT_EQ(dir.read("3.qlx"), dir / "3.wp");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"1.qlx", "1.wp", "2.wp", "3.qlx", "3.wp"}));
  EXPECT_EQ(run.hooks.resets, 3);
}

// The three outputs reach in.wp by a symbolic link, a hard link and a doubled slash. Their
// spelling differs from the input's, so comparing the names as text would not find them equal. The
// content is read back because opening the output for writing could already have emptied the
// input.
TEST(Batch, OutputThatIsTheInputOnDiskIsRefused) {
  TempDir dir;
  dir.write("in.wp", "precious");
  ASSERT_EQ(symlink((dir / "in.wp").c_str(), (dir / "sym.qlx").c_str()), 0);
  ASSERT_EQ(link((dir / "in.wp").c_str(), (dir / "hard.qlx").c_str()), 0);
  for (std::string out : {dir / "sym.qlx", dir / "hard.qlx", dir.path() + "//in.wp"}) {
    DriverRun run(Program::qlx2wp);
    EXPECT_EQ(run({dir / "in.wp", out, "/e"}), 1) << out;
    EXPECT_EQ(run.out.text(), fatal("Error opening output file"));
    EXPECT_TRUE(run.hooks.docs.empty());
    EXPECT_EQ(dir.read("in.wp"), "precious");
  }
}

// The output's parent directories do not exist and are not created for it.
TEST(Batch, OutputThatCannotBeCreatedIsFatal) {
  TempDir dir;
  dir.write("in.wp", "x");
  DriverRun run(Program::wp2qlx);
  EXPECT_EQ(run({dir / "in.wp", dir / "no/such/dir.qlx", "/e"}), 1);
  EXPECT_EQ(run.out.text(), fatal("Error opening output file"));
}

// The Linux device /dev/full can be opened, but writes to it fail for lack of space. This gets the
// run past the opening of the output and leaves the write as the step that fails, with a message
// that differs by program.
TEST(Batch, FailedWriteOfTheOutputAtCloseIsTheProgramsWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  dir.write("in.wp", "x");
  for (auto program : {Program::wp2qlx, Program::qlx2wp}) {
    DriverRun run(program);
    EXPECT_EQ(run({dir / "in.wp", "/dev/full", "/e"}), 1);
    EXPECT_EQ(run.out.text(),
              fatal(program == Program::wp2qlx ? "Error writing to output (QLX) file"
                                               : "Error writing to output (WordPerfect) file"));
  }
}

// Banners are counted by the keys they consume: two documents take two keys, and either option
// brings that to none. Four keys are queued, more than needed, so that an extra wait would show up
// as a higher count.
TEST(Batch, BannerBeforeEachDocumentUnlessExpressOrNoBanner) {
  struct Case {
    std::vector<std::string> options;
    int banners;
  } cases[] = {{{}, 2}, {{"/e"}, 0}, {{"/b"}, 0}, {{"/e/b"}, 0}};
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("a.wp", "a");
    dir.write("b.wp", "b");
    DriverRun run(Program::wp2qlx, true);
    for (int i = 0; i < 4; ++i) run.console.press('x');
    std::vector<std::string> args{dir / "*.wp", dir / "*.qlx"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(run.console.keys_read(), c.banners);
  }
}

// A key is queued although none should be read, so a wait would show in the count.
TEST(Batch, WithoutTerminalTheFatalMessageDoesNotWait) {
  TempDir dir;
  DriverRun run(Program::wp2qlx, false);
  run.console.press('x');
  EXPECT_EQ(run({dir / "missing.wp", dir / "out.qlx"}), 1);
  EXPECT_EQ(run.console.keys_read(), 0);
}

// An extended key arrives as two codes, and both must be taken for the one wait. The count is
// therefore 2, and the y queued behind it has to remain.
TEST(Batch, FatalMessageWaitsForOneKeyIncludingAnExtendedKey) {
  TempDir dir;
  DriverRun run(Program::wp2qlx, true);
  run.console.press_extended(console::kKeyF9);
  run.console.press('y');
  EXPECT_EQ(run({dir / "missing.wp", dir / "out.qlx"}), 1);
  EXPECT_EQ(run.console.keys_read(), 2);
  EXPECT_EQ(run.console.keys_left(), 1u);
}

}  // namespace

namespace {

// /k: documents whose own input fails are reported and skipped, the others
// converted; the run ends with exit code 1 and the summary line. Without /k
// the first such document ends the batch, and with /k a fatal error that is
// not the input's still does.
TEST(Batch, KeepGoingSkipsDocumentsWhoseInputFails) {
  // In fail_at, 0 means that no document meets a fatal error. The resets tell the two kinds of
  // failure apart: under /k a document with a bad input is still reset, so the first case counts
  // all 5, while a fatal error skips the reset. In the last case documents 1 and 2 are reset and
  // document 3 ends the run, which gives 2 and no summary line.
  struct Case {
    std::vector<std::string> options;
    std::set<int> input_fails_at;
    int fail_at;
    int exit_code;
    std::set<std::string> converted;
    std::string messages;
    int resets;
  } cases[] = {
      {{"/e/k"},
       {2, 4},
       0,
       1,
       {"1.qlx", "3.qlx", "5.qlx"},
       "\nInput file is not a WordPerfect file.\n\nInput file is not a WordPerfect file.\n"
       "2 of 5 documents not converted\n",
       5},
      {{"/e", "/K"}, {}, 0, 0, {"1.qlx", "2.qlx", "3.qlx", "4.qlx", "5.qlx"}, "", 5},
      {{"/e"}, {2, 4}, 0, 1, {"1.qlx"}, fatal("Input file is not a WordPerfect file"), 1},
      {{"/k/e"}, {2}, 3, 1, {"1.qlx"}, "\nInput file is not a WordPerfect file.\n" +
                                         fatal("Error writing to output (QLX) file"), 2},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Single digits make the byte order of the names equal to the document numbers used by the
    // hooks.
    for (auto n : {"1.wp", "2.wp", "3.wp", "4.wp", "5.wp"}) dir.write(n, n);
    DriverRun run(Program::wp2qlx);
    run.hooks.input_fails_at = c.input_fails_at;
    run.hooks.fail_at = c.fail_at;
    std::vector<std::string> args{dir / "*.wp", dir / "*.qlx"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(run(args), c.exit_code) << c.options[0];
    EXPECT_EQ(run.out.text(), c.messages) << c.options[0];
    std::set<std::string> converted;
    for (const auto& d : run.hooks.docs)
      if (d.converted) converted.insert(d.output.substr(d.output.rfind('/') + 1));
    EXPECT_EQ(converted, c.converted) << c.options[0];
    // The input's name is rebuilt from the first character, so 3.qlx must hold the path of 3.wp;
    // this relies on the names having one character before the dot.
    for (const auto& name : c.converted) EXPECT_EQ(dir.read(name), dir / (name.substr(0, 1) + ".wp"));
    EXPECT_EQ(run.hooks.resets, c.resets) << c.options[0];
  }
}

}  // namespace
