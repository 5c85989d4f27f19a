// QLX2WP on a whole document: the input is the Quillex (or plain ASCII) file.
// It runs the steps of the program's conversion in their order: the input
// check, the font definition file (express mode), the WordPerfect header and
// prefix, the start state and every further state handed to the writer, the
// undefined-font report, the end of the output and the font definition file
// written back, through the program's own conversion. A fatal error ends the
// input as it ends the program's document; its message must be one of those
// the reader may give.
//
// The input's length picks the prefix form, as the /5d option would: a
// remainder of 0 after division by 3 gives the fixed 5.1 prefix, 1 the 5.0
// style prefix (the reader then starts the input again), 2 the styles
// without codes (/52).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/memory_console.h"
#include "formats/wp5.h"
#include "fuzz_support.h"
#include "programs/qlx2wp_conversion.h"
#include "shell/batch.h"
#include "shell/report.h"

namespace {

namespace wp5 = formats::wp5;

// A font definition file as an earlier run leaves it: attribute lines, fonts
// with their WordPerfect font change codes (one with an identifier), and a
// font without codes. J and N stay undefined, so their bytes become style
// markers and note numbers.
constexpr std::string_view kFontFile =
    "X = Bold\r\nC = Small Caps\r\nI = Italics\r\nU = Underline\r\nD = Large\r\n"
    "F = Courier 10cpi(209,1,8,0,0,0,0,0,8,0,1,209/1234\r\n"
    "M = Helvetica 12pt(209,1,8,0,1,2,3,4,8,0,1,209\r\n"
    "Q = Times Roman\r\n";

// What a Quillex input may end with besides a converted document.
constexpr std::string_view kReaderMessages[] = {
    "Input file is not a Quillex or ASCII file",
    "Error reading from input (Quillex) file",
    "Ruler line too long, please shorten ruler and rerun filter",
};

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_qlx2wp: %s%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

struct Paths {
  std::string input = fuzz::scratch_path("doc.qlx");
  std::string output = fuzz::scratch_path("doc.wp");
  std::string font_file = fuzz::scratch_path("qlx2wp.def");
};

// The objects the program keeps for a run, made anew for every input so that
// each input starts as the first document of a run. A reader that stands
// still holds the target until libFuzzer's time limit, which saves the input.
struct Conversion {
  console::MemoryConsole console{console::kMonoTextMode, false};
  fuzz::MemoryOut out;
  shell::Messages messages{shell::Program::qlx2wp, console, out.file()};
  shell::DocumentFiles files;
  qlx2wp::Conversion conversion{messages};
};

// The settings of a run in express mode, as /e and /5d give them.
shell::RunSettings settings_of(const Paths& paths, uint16_t wp_version) {
  shell::RunSettings settings;
  settings.input_name = paths.input;
  settings.output_name = paths.output;
  settings.font_file_name = paths.font_file;
  settings.express_mode = true;
  settings.wp_version = wp_version;
  return settings;
}

// The program's steps of one document: the input check, the font definition
// file, and the conversion unless the font table stopped it.
void convert(Conversion& c, const shell::RunSettings& settings) {
  c.conversion.check_input(c.files, settings);
  c.conversion.load_fonts(c.files, settings);
  if (!c.conversion.stopped()) c.conversion.convert(c.files, settings);
}

[[noreturn]] void malformed(const char* what, size_t offset) {
  std::fprintf(stderr, "fuzz_qlx2wp: malformed WordPerfect output: %s at offset %zu\n", what,
               offset);
  std::abort();
}

// The output must read as a WordPerfect 5.x document: the header, and a
// document area of single bytes, fixed-length codes that end with their own
// code byte, and variable-length codes whose closing length, subfunction and
// code repeat the opening ones. A code cut short or framed with a wrong length
// would make a WordPerfect reader lose the rest of the document.
void check_wordperfect_output(std::string_view file) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(file[i]); };
  auto word = [&](size_t i) { return static_cast<size_t>(byte(i) | (byte(i + 1) << 8)); };
  if (file.size() < 16) malformed("a file shorter than the header", 0);
  if (file.substr(0, 4) != "\xffWPC") malformed("no signature", 0);
  if (byte(8) != 1 || byte(9) != 0x0A) malformed("not a document", 8);
  size_t start = word(4) | (word(6) << 16);
  if (start < 16 || start > file.size()) malformed("a document area outside the file", 4);
  size_t i = start;
  while (i < file.size()) {
    uint8_t b = byte(i);
    if (b < wp5::kFirstFixedCode || (b > wp5::kLastDefinedFixedCode && b <= wp5::kLastFixedCode)) {
      i += 1;
    } else if (wp5::is_defined_fixed_code(b)) {
      size_t n = wp5::fixed_code_size(b);
      if (i + n > file.size()) malformed("a fixed-length code cut short", i);
      if (byte(i + n - 1) != b) malformed("a fixed-length code without its closing byte", i);
      i += n;
    } else {
      if (i + 4 > file.size()) malformed("a variable-length code cut short", i);
      size_t n = 4 + word(i + 2);
      if (n < 8 || i + n > file.size()) malformed("a variable-length code longer than the file", i);
      if (word(i + n - 4) != word(i + 2) || byte(i + n - 2) != byte(i + 1) || byte(i + n - 1) != b)
        malformed("a variable-length code whose closing does not repeat its opening", i);
      i += n;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Paths paths;
  constexpr uint16_t kVersions[] = {0, 50, 52};
  uint16_t wp_version = kVersions[size % 3];
  fuzz::write_file(paths.input, data, size);
  fuzz::write_file(paths.font_file, kFontFile);
  int descriptors = fuzz::open_descriptor_count();
  {
    auto c = std::make_unique<Conversion>();
    if (!c->files.input.open(paths.input)) fail("cannot open the input");
    if (!c->files.output.create(paths.output)) fail("cannot create the output");
    try {
      convert(*c, settings_of(paths, wp_version));
      if (!c->files.output.close()) fail("closing the output failed");
      fuzz::show_messages(c->out);
      if (!c->conversion.stopped()) check_wordperfect_output(fuzz::read_file(paths.output));
    } catch (const shell::FatalError& e) {
      c->messages.report_fatal(e);
      fuzz::show_messages(c->out);
      std::string_view message = e.what();
      bool known = false;
      for (std::string_view m : kReaderMessages) known = known || m == message;
      if (!known) fail("unexpected fatal message: ", message);
    }
  }
  fuzz::check_descriptors(descriptors, "fuzz_qlx2wp");
  return 0;
}
