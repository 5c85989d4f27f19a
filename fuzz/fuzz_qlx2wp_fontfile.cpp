// The font definition file as QLX2WP reads and rewrites it: load_font_file in
// express mode on the input as the file, the per-letter queries the Quillex
// reader and WordPerfect writer make, the undefined-font report, and the
// table written back and loaded once more.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "console/memory_console.h"
#include "fonts/font_file.h"
#include "fonts/font_table.h"
#include "fonts/undefined_report.h"
#include "fuzz_support.h"
#include "shell/report.h"

namespace {

// Touches every byte the queries hand out, so that a span reaching past its
// table shows up under the address sanitizer.
unsigned sum(std::span<const uint8_t> bytes) {
  unsigned s = 0;
  for (uint8_t b : bytes) s += b;
  return s;
}

void use_letters(fonts::Qlx2WpFonts& fonts) {
  volatile unsigned sink = 0;
  for (int i = 0; i < 26; ++i) {
    auto letter = static_cast<uint8_t>('A' + i);
    sink = sink + sum(fonts::letter_code_sequence(fonts.letters, letter));
    sink = sink + sum(fonts::letter_font_change_code(fonts.letters, letter));
    sink = sink + fonts::letter_attribute(fonts.letters, letter);
    sink = sink + fonts::letter_defined(fonts.letters, letter);
    sink = sink + fonts::letter_has_codes(fonts.letters, letter);
    fonts.letters.letters[i].used = true;
  }
  for (int r = 0; r < fonts::kRows; ++r) {
    sink = sink + sum(fonts::row_font_code(fonts.table.rows[r]));
    sink = sink + static_cast<unsigned>(fonts::row_shown_text(fonts.table.rows[r]).size());
  }
  sink = sink + static_cast<unsigned>(
                    fonts::undefined_font_report_text(fonts.table, fonts.letters).size());
}

void load(fonts::Qlx2WpFonts& fonts, const std::string& path, console::Console& console,
          shell::Messages& messages) {
  fonts::reset_font_table(fonts);
  fonts.table.stop_flag = false;  // set once, it would stay for the rest of a batch
  fonts::load_font_file(fonts, path, /*express_mode=*/true, console, messages);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::scratch_path("qlx2wp-wpfont.def");
  fuzz::write_file(path, data, size);
  int descriptors = fuzz::open_descriptor_count();

  console::MemoryConsole console(console::kMonoTextMode, false);
  fuzz::MemoryOut out;
  shell::Messages messages(shell::Program::qlx2wp, console, out.file());
  static fonts::Qlx2WpFonts fonts;  // large; reset at every load
  try {
    load(fonts, path, console, messages);
    if (!fonts.table.stop_flag) {
      use_letters(fonts);
      (void)fonts::font_file_text(fonts);
      fonts.letters.table_unchanged = false;  // as after a change on the screen
      fonts::write_font_file(fonts, path, messages);
      load(fonts, path, console, messages);
      if (!fonts.table.stop_flag) use_letters(fonts);
    }
  } catch (const shell::FatalError& e) {
    // Reading the font definition file of QLX2WP has no fatal message.
    std::fprintf(stderr, "unexpected fatal message: %s\n", e.what());
    std::abort();
  }
  fuzz::check_descriptors(descriptors, "fuzz_qlx2wp_fontfile");
  return 0;
}
