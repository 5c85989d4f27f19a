// The font table: which Quillex font letter stands for which WordPerfect
// attribute or font. Rows 0-15 are the attribute rows, one per WordPerfect
// attribute in a fixed order; rows 16-99 are font rows, which may carry the
// binary WordPerfect font change code (starting with 0xD1) after their name.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fonts {

constexpr int kRows = 100;
constexpr int kRowBytes = 100;
constexpr int kAttributeRows = 16;
constexpr int kMaxDocumentFonts = 100;
constexpr int kDisplayNameBytes = 60;  // 59 characters and a zero byte
constexpr int kNamePoolBytes = 1000;
constexpr int kNameSlotBytes = 60;
constexpr int kLetterCodeBytes = 100;

// First byte of a WordPerfect font change code (0xD1, subfunction 1, a 16-bit
// length n, n more bytes: n + 4 bytes in all).
constexpr uint8_t kFontCodeByte = 0xD1;

using Row = std::array<uint8_t, kRowBytes>;

// The attribute rows: their text at start and after every reset, and the
// WordPerfect attribute number each row keeps by position whatever letter is
// later put in front of it.
constexpr std::array<std::string_view, kAttributeRows> kAttributeRowText = {
    "B = Bold",        "C = Small Caps", "C = Fine",       "C = Small",
    "D = Extra Large", "D = Very Large", "D = Large",      "H = Superscript",
    "I = Italics",     "L = Subscript",  "O = Strike-out", "S = Outline",
    "S = Shadow",      "U = Underline",  "W = Redline",    "W = Double underline",
};
constexpr std::array<uint16_t, kAttributeRows> kAttributeNumber = {
    12, 15, 4, 3, 0, 1, 2, 5, 8, 6, 13, 7, 9, 14, 10, 11,
};

// The table at program start: the attribute rows, every font row empty.
constexpr std::array<Row, kRows> initial_font_rows() {
  std::array<Row, kRows> rows{};
  for (int r = 0; r < kAttributeRows; ++r)
    for (size_t i = 0; i < kAttributeRowText[r].size(); ++i)
      rows[r][i] = static_cast<uint8_t>(kAttributeRowText[r][i]);
  return rows;
}

struct FontTable {
  std::array<Row, kRows> rows = initial_font_rows();
  uint16_t font_count = kAttributeRows;
  // Set by a full table or a cancel on the font assignment screen: the
  // document is not converted.
  bool stop_flag = false;
  // Set when a document was skipped because the table was full. Never
  // cleared by the per-file reset: such a run ends with exit code 1, while a
  // cancel on the screen (stop_flag alone) is the user's choice.
  bool too_many_fonts = false;
};

// QLX2WP's per-letter data, A-Z.
struct LetterData {
  std::array<uint8_t, kLetterCodeBytes> codes{};  // the letter code sequence, binary
  uint16_t code_length = 0;
  uint16_t attribute = 0;  // WordPerfect attribute number; 0 stands for none
  bool used = false;       // font used in the document
  bool held = false;       // font held by .R
  bool on = false;
  bool swallow = false;  // swallow the next toggle
};

struct LetterTable {
  std::array<LetterData, 26> letters{};
  // Set at program start; cleared when the screen changes a letter and by the
  // per-file reset; the font definition file is written back only while it is
  // clear. So the first document writes the file only when the user changed a
  // letter, and every later document of a batch writes it.
  bool table_unchanged = true;
  uint16_t screen_font_count = 0;
};

// WP2QLX's fonts of the WordPerfect document, filled from the prefix.
struct DocumentFont {
  uint16_t name_offset = 0;  // into the name pool
  uint32_t identifier = 0;
  uint32_t size = 0;  // 1/3600 inch; 0 when none given
  std::array<char, kDisplayNameBytes> display_name{};
  bool scalable = false;
  int16_t row = -1;      // row assigned to it, -1 for none
  int16_t new_row = -1;  // row created for it when no file line matched
};

struct DocumentFontList {
  uint16_t font_count = 0;
  std::array<DocumentFont, kMaxDocumentFonts> fonts{};
  std::array<uint8_t, kNamePoolBytes> name_pool{};
  std::array<std::array<char, kNameSlotBytes>, kMaxDocumentFonts> name_slots{};
  uint16_t name_count = 0;
  bool wp50_records = false;   // packet type 2 seen
  bool wp51_records = false;   // packet type 15 seen
  bool wp50_document = false;  // minor version 0
};

// The font mapping state of each program for the whole run. The reader,
// writer and screen of the program work on these through references.
// The font definition file as the last load read it: the rewrite keeps what
// another run added since. `loaded` is false before the first load.
struct FontFileAsRead {
  bool loaded = false;
  bool present = false;  // a regular file was there and was read
  std::string bytes;
  // What the file's status said when it was read: a file whose status still
  // says the same holds the same bytes (a rewrite renames a new file over it,
  // an edit in place changes its times).
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modified_ns = 0, changed_ns = 0;
};

struct Wp2QlxFonts {
  FontTable table;
  DocumentFontList document;
  FontFileAsRead file_as_read;
};

struct Qlx2WpFonts {
  FontTable table;
  LetterTable letters;
  FontFileAsRead file_as_read;
};

// The per-file reset of the font table. WP2QLX: attribute rows back, font rows
// cleared, count 16, the document font list (display names, assignments,
// scalable marks) cleared and the stop flag cleared, so that the next file of
// a batch is converted again. QLX2WP: the same rows, the letter code
// sequences, attribute numbers and per-letter flags cleared, the
// table-unchanged flag cleared; its stop flag stays set for the whole batch.
void reset_font_table(Wp2QlxFonts& fonts);
void reset_font_table(Qlx2WpFonts& fonts);

// Matches a font definition line (text without its CR) against rows 0 to
// last_row: the first row whose name begins with the line's name, ignoring
// case, gets the line's text copied over its beginning (so a longer old name
// keeps its tail). Returns the row, or -1. WP2QLX passes 99, QLX2WP 16.
int match_attribute_row(FontTable& table, std::string_view line, int last_row);

// QLX2WP: after the screen, each letter standing first in an attribute row
// gets that row's attribute number (rows in order, later ones override).
void set_letter_attributes(const FontTable& table, LetterTable& letters);

// --- Queries used by the readers and writers ---

// The letter of a row: its first byte (a letter in either case, or "?").
inline uint8_t row_letter(const FontTable& table, int row) {
  return (row >= 0 && row < kRows) ? table.rows[row][0] : 0;
}

// The letter of the attribute row that carries WordPerfect attribute number
// `attribute` (0-15), read from the row each time.
uint8_t attribute_letter(const FontTable& table, int attribute);

// Length of a row's text up to its zero byte (a captured code may follow
// directly where a space replaced that zero).
int row_text_length(const Row& row);

// The row text as shown and written: up to its first CR, zero byte or 0xD1.
std::string_view row_shown_text(const Row& row);

// The first 0xD1 in bytes before a zero byte, as a font change code of
// 4 + its length word bytes, cut to the bytes given. Empty when there is none.
std::span<const uint8_t> find_font_code(std::span<const uint8_t> bytes);

// The code a row carries after its name (find_font_code over the row); the
// offset of its 0xD1 byte, or -1.
int row_code_offset(const Row& row);
std::span<const uint8_t> row_font_code(const Row& row);

// Upper-case letter index 0-25 of a letter in either case, or -1.
int letter_index(uint8_t letter);

// QLX2WP per-letter queries; `letter` in either case.
std::span<const uint8_t> letter_code_sequence(const LetterTable& letters, uint8_t letter);
bool letter_has_codes(const LetterTable& letters, uint8_t letter);  // first byte not 0
uint16_t letter_attribute(const LetterTable& letters, uint8_t letter);
bool letter_defined(const LetterTable& letters, uint8_t letter);
// The letter's code sequence when it is a font change code (0xD1, 1, length):
// 4 + length bytes, cut to the bytes stored. Empty otherwise.
std::span<const uint8_t> letter_font_change_code(const LetterTable& letters, uint8_t letter);

// WP2QLX: the row assigned to document font i, or -1.
inline int document_font_row(const DocumentFontList& list, int font) {
  return (font >= 0 && font < kMaxDocumentFonts) ? list.fonts[font].row : -1;
}

}  // namespace fonts
