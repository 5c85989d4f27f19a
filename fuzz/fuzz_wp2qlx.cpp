// WP2QLX on a whole document: the input is the WordPerfect file. It runs the
// steps of the program's conversion in their order: header check, the prefix
// entries, display names, the font definition file (express mode), the
// Quillex prologue, every event handed to the writer, the end of the
// document, and the font definition file written back, through the
// program's own conversion. A fatal error ends the input as it ends the
// program's document; its message must be one of those the reader may give.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "console/memory_console.h"
#include "fuzz_support.h"
#include "programs/wp2qlx_conversion.h"
#include "shell/batch.h"
#include "shell/report.h"

namespace {

// A font definition file as an earlier run leaves it: the attribute rows, a
// font with its captured code and identifier, one not defined in WordPerfect.
constexpr std::string_view kFontFile =
    "B = Bold\r\nC = Small Caps\r\nI = Italics\r\nU = Underline\r\n"
    "F = Courier 10cpi(209,1,8,0,0,0,0,0,8,0,1,209/1234\r\n"
    "M = Helvetica 12pt                (Undefined in WordPerfect)\r\n";

// What a WordPerfect input may end with besides a converted document.
constexpr std::string_view kReaderMessages[] = {
    "Input file is not a WordPerfect file",
    "Input file is not a WordPerfect document file",
    "Input file is encrypted",
    "Error reading from input (WordPerfect) file",
    "Can't continue past unknown code",
    "Header/Footer/Footnote too long to process",
};

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_wp2qlx: %s%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

struct Paths {
  std::string input = fuzz::scratch_path("doc.wp");
  std::string output = fuzz::scratch_path("doc.qlx");
  std::string font_file = fuzz::scratch_path("wp2qlx.def");
};

// The objects the program keeps for a run, made anew for every input so that
// each input starts as the first document of a run. A reader that stands
// still (a prefix chain of blocks that never ends, events that take no input)
// holds the target until libFuzzer's time limit, which saves the input.
struct Conversion {
  console::MemoryConsole console{console::kMonoTextMode, false};
  fuzz::MemoryOut out;
  shell::Messages messages{shell::Program::wp2qlx, console, out.file()};
  shell::DocumentFiles files;
  wp2qlx::Conversion conversion{messages};
};

// The settings of a run in express mode, as /e gives them.
shell::RunSettings settings_of(const Paths& paths) {
  shell::RunSettings settings;
  settings.input_name = paths.input;
  settings.output_name = paths.output;
  settings.font_file_name = paths.font_file;
  settings.express_mode = true;
  settings.base_name = "doc";
  return settings;
}

// How one document ended: its output, or the fatal message that stopped it.
struct Outcome {
  bool fatal = false;
  std::string text;  // the output file, or the message
};

// One document of a batch, from the opening of its files to their closing.
Outcome run_document(Conversion& c, const Paths& paths) {
  Outcome outcome;
  const shell::RunSettings settings = settings_of(paths);
  if (!c.files.input.open(paths.input)) fail("cannot open the input");
  if (!c.files.output.create(paths.output)) fail("cannot create the output");
  try {
    c.conversion.check_input(c.files, settings);
    if (!c.conversion.stopped()) c.conversion.convert(c.files, settings);
    if (!c.files.output.close()) fail("closing the output failed");
    fuzz::show_messages(c.out);
    outcome.text = fuzz::read_file(paths.output);
    // The writer never puts a NUL byte into a Quillex file: QLX2WP refuses a
    // file with one among its first 8192 bytes.
    if (size_t at = outcome.text.find('\0'); at != std::string::npos) {
      std::fprintf(stderr, "fuzz_wp2qlx: NUL byte in the Quillex output at offset %zu\n", at);
      std::abort();
    }
  } catch (const shell::FatalError& e) {
    c.messages.report_fatal(e);
    fuzz::show_messages(c.out);
    std::string_view message = e.what();
    // "Can't continue past unknown code" comes after an extra line feed.
    while (message.starts_with('\n')) message.remove_prefix(1);
    bool known = false;
    for (std::string_view m : kReaderMessages) known = known || m == message;
    if (!known) fail("unexpected fatal message: ", message);
    outcome.fatal = true;
    outcome.text = message;
  }
  c.files.input.close();
  c.files.output.close();
  return outcome;
}

}  // namespace

// The input is converted twice, as the first and the second document of one
// batch with the same font definition file: WP2QLX keeps nothing from one
// document to the next, so both must end alike, byte for byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Paths paths;
  fuzz::write_file(paths.input, data, size);
  int descriptors = fuzz::open_descriptor_count();
  {
    auto c = std::make_unique<Conversion>();
    fuzz::write_file(paths.font_file, kFontFile);
    Outcome first = run_document(*c, paths);
    // The per-document reset of the program, after every document.
    c->conversion.reset();
    fuzz::write_file(paths.font_file, kFontFile);
    Outcome second = run_document(*c, paths);
    if (first.fatal != second.fatal || first.text != second.text) {
      size_t at = 0;
      while (at < first.text.size() && at < second.text.size() && first.text[at] == second.text[at])
        ++at;
      std::fprintf(stderr,
                   "fuzz_wp2qlx: the second document of a batch ends otherwise than the first "
                   "(%s, %zu bytes / %s, %zu bytes; first difference at byte %zu)\n",
                   first.fatal ? "fatal" : "converted", first.text.size(),
                   second.fatal ? "fatal" : "converted", second.text.size(), at);
      std::abort();
    }
  }
  fuzz::check_descriptors(descriptors, "fuzz_wp2qlx");
  return 0;
}
