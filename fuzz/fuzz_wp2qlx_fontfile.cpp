// The font definition file as WP2QLX reads and rewrites it: load_font_file in
// express mode on the input as the file, matched against a small document
// font list, then the table written back and that file loaded once more.
//
// The input is the file's contents. Its length decides the document's
// version: an odd length stands for a WordPerfect 5.0 document (font lines
// are then matched by their "/" identifier), an even one for 5.1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console/memory_console.h"
#include "fonts/font_file.h"
#include "fonts/font_table.h"
#include "fuzz_support.h"
#include "shell/report.h"

namespace {

// A document font list like the prefix of a real document leaves it: names in
// the pool, identifiers, sizes (1/3600 inch; 0 for none).
void add_document_fonts(fonts::DocumentFontList& list, bool wp50) {
  struct Font {
    const char* name;
    uint32_t identifier, size;
  };
  constexpr Font kFonts[] = {
      {"Courier 10cpi", 1234, 0},
      {"Helvetica", 7, 600},
      {"Times Roman", 12, 0},
      {"Univers 8pt", 65535, 400},
  };
  uint16_t offset = 0;
  for (const Font& f : kFonts) {
    size_t n = std::strlen(f.name) + 1;
    std::memcpy(list.name_pool.data() + offset, f.name, n);
    auto& font = list.fonts[list.font_count++];
    font.name_offset = offset;
    font.identifier = f.identifier;
    font.size = f.size;
    offset = static_cast<uint16_t>(offset + n);
  }
  list.wp50_document = wp50;
  list.wp50_records = wp50;
  list.wp51_records = !wp50;
}

void load(fonts::Wp2QlxFonts& fonts, const std::string& path, console::Console& console,
          shell::Messages& messages, bool wp50) {
  fonts::reset_font_table(fonts);
  add_document_fonts(fonts.document, wp50);
  fonts::build_display_names(fonts.document);
  fonts::load_font_file(fonts, path, /*express_mode=*/true, console, messages);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::scratch_path("wp2qlx-wpfont.def");
  fuzz::write_file(path, data, size);
  bool wp50 = (size & 1) != 0;
  int descriptors = fuzz::open_descriptor_count();

  console::MemoryConsole console(console::kMonoTextMode, false);
  fuzz::MemoryOut out;
  shell::Messages messages(shell::Program::wp2qlx, console, out.file());
  static fonts::Wp2QlxFonts fonts;  // large; reset at every load
  try {
    load(fonts, path, console, messages, wp50);
    if (!fonts.table.stop_flag) {
      (void)fonts::font_file_text(fonts);
      fonts::write_font_file(fonts, path, messages);
      // What was written back is what the next run reads.
      load(fonts, path, console, messages, wp50);
    }
  } catch (const shell::FatalError& e) {
    // Only a failed write of the file may end the run, and there is room here.
    std::fprintf(stderr, "unexpected fatal message: %s\n", e.what());
    std::abort();
  }
  fuzz::check_descriptors(descriptors, "fuzz_wp2qlx_fontfile");
  return 0;
}
