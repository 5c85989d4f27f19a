// The font table: which Quillex font letter stands for which WordPerfect
// attribute or font. Rows 0-15 are the attribute rows, one per WordPerfect
// attribute in a fixed order; rows 16-99 are font rows, which may carry the
// binary WordPerfect font change code (starting with 0xD1) after their name.
#pragma once

#include <array>
#include <cstdint>

namespace fonts {

constexpr int kRows = 100;
constexpr int kRowBytes = 100;
constexpr int kAttributeRows = 16;
constexpr int kMaxDocumentFonts = 100;
constexpr int kDisplayNameBytes = 60;  // 59 characters and a zero byte
constexpr int kNamePoolBytes = 1000;
constexpr int kNameSlotBytes = 60;
constexpr int kLetterCodeBytes = 100;

using Row = std::array<uint8_t, kRowBytes>;

struct FontTable {
  std::array<Row, kRows> rows{};
  uint16_t font_count = kAttributeRows;
  // Set by a full table or a cancel on the font assignment screen: the
  // document is not converted.
  bool stop_flag = false;
};

// QLX2WP's per-letter data, A-Z.
struct LetterData {
  std::array<uint8_t, kLetterCodeBytes> codes{};  // the letter code sequence, binary
  uint16_t code_length = 0;
  uint16_t attribute = 0;  // WordPerfect attribute number; 0 stands for none
  bool used = false;       // font used in the document
  bool held = false;       // font held by .R
  bool on = false;
  bool swallow = false;    // swallow the next toggle
};

struct LetterTable {
  std::array<LetterData, 26> letters{};
  // Cleared when the screen changes a letter and by the per-file reset; the
  // font definition file is written back only while it is clear.
  bool table_unchanged = true;
  uint16_t screen_font_count = 0;
};

// WP2QLX's fonts of the WordPerfect document, filled from the prefix.
struct DocumentFont {
  uint16_t name_offset = 0;  // into the name pool
  uint32_t identifier = 0;
  uint32_t size = 0;         // 1/3600 inch; 0 when none given
  std::array<char, kDisplayNameBytes> display_name{};
  bool scalable = false;
  int16_t row = -1;          // row assigned to it, -1 for none
  int16_t new_row = -1;      // row created for it when no file line matched
};

struct DocumentFontList {
  uint16_t font_count = 0;
  std::array<DocumentFont, kMaxDocumentFonts> fonts{};
  std::array<uint8_t, kNamePoolBytes> name_pool{};
  std::array<std::array<char, kNameSlotBytes>, kMaxDocumentFonts> name_slots{};
  uint16_t name_count = 0;
  bool wp50_records = false;  // packet type 2 seen
  bool wp51_records = false;  // packet type 15 seen
  bool wp50_document = false; // minor version 0
};

}  // namespace fonts
