// QLX2WP on a whole document: the input is the Quillex (or plain ASCII) file.
// It runs the steps of the program's conversion in their order: the input
// check, the font definition file (express mode), the WordPerfect header and
// prefix, the start state and every further state handed to the writer, the
// undefined-font report, the end of the output and the font definition file
// written back. A fatal report ends the input as it ends the program's
// document; its message must be one of those the reader may give.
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

#include "console/files.h"
#include "console/memory_console.h"
#include "fonts/font_file.h"
#include "fonts/font_table.h"
#include "fuzz_support.h"
#include "qlxread/reader.h"
#include "qlxread/state.h"
#include "shell/report.h"
#include "wpwrite/writer.h"

namespace {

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
// each input starts as the first document of a run.
struct Conversion {
  console::MemoryConsole console{console::kMonoTextMode, false};
  fuzz::MemoryOut out;
  shell::Messages messages{shell::Program::qlx2wp, console, out.file()};
  fonts::Qlx2WpFonts fonts;
  console::InputFile input;
  console::OutputFile output;
  qlxread::Reader reader{messages, fonts.table, fonts.letters};
  wpwrite::QuillexReaderLink link{reader};
  wpwrite::Writer writer{messages, fonts.table, fonts.letters, reader.layout(), link};
};

void convert(Conversion& c, const Paths& paths, size_t input_size, uint16_t wp_version) {
  c.reader.attach(c.input);
  c.reader.check_input();
  fonts::load_font_file(c.fonts, paths.font_file, /*express_mode=*/true, c.console, c.messages);
  if (c.fonts.table.stop_flag) return;

  c.writer.attach_output(c.output);
  c.writer.set_wp_version(wp_version);
  c.writer.write_wp_prefix();
  c.reader.start_document();
  c.writer.dispatch_state(c.reader.record());
  // Every state takes at least one byte of the input or ends a line the reader
  // held back; far more states than bytes means the reader stands still.
  const size_t state_limit = 64 * (input_size + 1024);
  size_t states = 0;
  for (;;) {
    c.reader.next_state();
    if (c.reader.record().state == qlxread::ST_END) break;
    c.writer.dispatch_state(c.reader.record());
    if (++states > state_limit) fail("no end of input: next_state does not advance");
  }
  c.writer.write_undefined_font_report();
  c.writer.finish();
  fonts::write_font_file(c.fonts, paths.font_file, c.messages);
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
  constexpr size_t kFixedLength[8] = {4, 9, 11, 3, 3, 5, 6, 7};
  size_t i = start;
  while (i < file.size()) {
    uint8_t b = byte(i);
    if (b < 0xC0 || (b >= 0xC8 && b < 0xD0)) {
      i += 1;
    } else if (b < 0xC8) {
      size_t n = kFixedLength[b - 0xC0];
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
    if (!c->input.open(paths.input)) fail("cannot open the input");
    if (!c->output.create(paths.output)) fail("cannot create the output");
    try {
      convert(*c, paths, size, wp_version);
      if (!c->output.close()) fail("closing the output failed");
      fuzz::show_messages(c->out);
      if (!c->fonts.table.stop_flag) check_wordperfect_output(fuzz::read_file(paths.output));
    } catch (const shell::FatalError& e) {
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
