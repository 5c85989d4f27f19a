// The font definition file (default "wpfont.def"): CR LF text lines of a
// letter, " = ", a name and an optional letter code sequence, which both
// programs load into the font table before a conversion and write back after
// it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "fonts/font_table.h"
#include "shell/report.h"

namespace fonts {

// Longest line text read from the file; the rest of a longer line is dropped.
constexpr int kWp2QlxLineLimit = 512;
constexpr int kQlx2WpLineLimit = 200;
// Longest number field of a code sequence; further characters are ignored.
constexpr int kNumberFieldLimit = 19;

// A font line with its code sequence turned into binary: the line's text up
// to "(" followed by the code bytes and, when the line had "/", the 16-bit
// identifier (low byte first).
struct ParsedLine {
  Row row{};
  int length = 0;        // bytes of row in use
  int code_offset = -1;  // offset of the 0xD1 byte in row, -1 for none
  int code_length = 0;   // code bytes, without the identifier
  bool has_identifier = false;
  uint16_t identifier = 0;
  // The text did not fit the row and was cut, or the code sequence did not
  // fit with it and was left out.
  bool cut = false;
};

// Parses "(209,..." in a line (text without its CR): fields separated by ",",
// each a decimal number stored as its low byte; "/" starts the identifier.
// A text before "(" longer than 99 bytes is cut; a code sequence that does
// not fit the row together with that text (and the identifier) is left out.
ParsedLine parse_letter_codes(std::string_view line);

// WP2QLX: the display name of every document font, from its name and size.
void build_display_names(DocumentFontList& list);

// Loads the font definition file into the table and, unless express_mode,
// runs the font assignment screen. Sets table.stop_flag when the document
// must not be converted (a full table, sets too_many_fonts too, or a cancel).
void load_font_file(Wp2QlxFonts& fonts, const std::string& font_file_name, bool express_mode,
                    console::Console& console, shell::Messages& messages);
void load_font_file(Qlx2WpFonts& fonts, const std::string& font_file_name, bool express_mode,
                    console::Console& console, shell::Messages& messages);

// The file contents each program writes back from the table.
std::string font_file_text(const Wp2QlxFonts& fonts);
std::string font_file_text(const Qlx2WpFonts& fonts);

// Rewrites the font definition file: the new text goes to a temporary file in
// the same directory that replaces the old one in one rename, keeping its
// permissions, under a lock that runs at the same time also take, so that the
// rows and codes each of them learned are all kept. QLX2WP writes only while
// letters.table_unchanged is clear. A file that cannot be created or written
// is the notice "Error writing font definition file NAME" and leaves the old
// file as it was; the result is then false. No name (the file counts as one
// that cannot be opened) writes nothing.
bool write_font_file(const Wp2QlxFonts& fonts, const std::string& font_file_name,
                     shell::Messages& messages);
bool write_font_file(const Qlx2WpFonts& fonts, const std::string& font_file_name,
                     shell::Messages& messages);

// Replaces the file's contents with `text` through a temporary file and a
// rename; a file that already holds exactly `text` is left untouched.
// Returns kNotCreated when no temporary file could be made (or the
// file is not writable), kWriteFailed when writing or renaming failed.
enum class ReplaceResult { kDone, kNotCreated, kWriteFailed };
ReplaceResult replace_file(const std::string& path, std::string_view text);

}  // namespace fonts
