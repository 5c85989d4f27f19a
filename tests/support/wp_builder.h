// Builds WordPerfect 5.x documents for tests from readable pieces: the 16-byte
// header, the prefix (chained index blocks of four packet entries, font packets
// of types 2, 7 and 15, any other packet), and a document area of text bytes,
// fixed-length codes (C0h-C7h) and variable-length codes (D0h-FFh).
//
// Offsets given to the code builders count from the code byte, as WordPerfect
// documentation does: the word at offset 6 of a code is bytes 6 and 7.
//
//   using namespace wpbuild;
//   Document doc;
//   doc.minor_version(1).fonts_51({{"Courier 10cpi", 0x1234, 0}});
//   doc.body(text("Hello") + font_change(0, 0x1234) + hard_return());
//   Bytes file = doc.build();
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wpbuild {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b);
Bytes& operator+=(Bytes& a, const Bytes& b);

// Raw bytes and plain text.
Bytes bytes(std::initializer_list<uint8_t> values);
Bytes text(std::string_view s);
Bytes repeat(uint8_t value, size_t count);

// Single bytes of the document area.
Bytes hard_return();  // 0Ah
Bytes soft_return();  // 0Dh
Bytes page_number();  // 02h
Bytes hard_page();    // 0Ch

// Fixed-length codes, each ending with a copy of its code byte.
Bytes extended_character(uint8_t set, uint8_t number);  // C0h number set C0h
Bytes tab_code(uint8_t flags, uint16_t position);       // C1h, 9 bytes, position at 4
Bytes indent_code(uint8_t flags, uint16_t position);    // C2h, 11 bytes, position at 6
Bytes attribute_on(uint8_t attribute);                  // C3h a C3h
Bytes attribute_off(uint8_t attribute);                 // C4h a C4h
Bytes block_protect(uint8_t flags);                     // C5h, 5 bytes
Bytes end_of_indent();                                  // C6h, 6 bytes
Bytes hyphenation_display();                            // C7h, 7 bytes
// Any fixed-length frame: code, the given middle bytes, code.
Bytes fixed_code(uint8_t code, const Bytes& middle);

// A variable-length code of `size` bytes in all (its length word n = size - 4):
// group, subfunction, n, data, n, subfunction, group. Fields are set at
// offsets from the code byte; they must lie in the data (4 .. n-1).
class VariableCode {
 public:
  VariableCode(uint8_t group, uint8_t subfunction, uint32_t size);
  VariableCode& byte(uint32_t offset, uint8_t value);
  VariableCode& word(uint32_t offset, uint16_t value);
  VariableCode& data(uint32_t offset, const Bytes& values);
  VariableCode& text(uint32_t offset, std::string_view s);  // with no zero byte added
  // Bad input: a length word (at offset 2 only) other than the real one.
  VariableCode& declared_length(uint16_t n);
  Bytes build() const;
  operator Bytes() const { return build(); }

 private:
  Bytes bytes_;
  std::optional<uint16_t> declared_;
};

// Frequently used variable-length codes.
Bytes font_change(uint8_t font_number, uint16_t identifier, uint16_t size_3600 = 0,
                  uint32_t size = 39);                   // D1h 01h
Bytes margins(uint16_t left_1200, uint16_t right_1200);  // D0h 01h, new margins at 8 and 10
Bytes line_height(uint16_t height_1200);                 // D0h 00h, new height at 6
Bytes tab_set(const std::vector<uint16_t>& positions_1200,
              const std::vector<uint8_t>& types);  // D0h 04h, 8000h-ended list
// Header or footer (D5h 00h-03h): occurrence byte at 11, body from offset 22.
Bytes header_footer(uint8_t subfunction, uint8_t occurrence, const Bytes& body);
// Footnote (D6h 00h): number at 5, byte 7 = 0, body from offset 19.
Bytes footnote(uint16_t number, const Bytes& body);
// Endnote (D6h 01h): number at 5, body from offset 11.
Bytes endnote(uint16_t number, const Bytes& body);
// Index entry (D7h 03h): body from offset 4.
Bytes index_entry(const Bytes& body);
// Marked text (D7h 00h begin, 01h end), 9 bytes, level byte at 4.
Bytes mark_begin(uint8_t level);
Bytes mark_end(uint8_t level);
// Comment (D9h 02h): text from offset 7, a zero byte after it.
Bytes comment(std::string_view s);
// Styles (DBh): on with the name at 16, off with the name at 22, global at 7.
Bytes style_on(std::string_view name);
Bytes style_off(std::string_view name);
Bytes global_style(std::string_view name);

// A document font for the prefix.
struct Font {
  std::string name;
  uint16_t identifier = 0;
  uint16_t size_3600 = 0;  // 1/3600 inch, 0 for none
};

// Packet payloads of the font packets.
Bytes font_names_packet(const std::vector<Font>& fonts);       // type 7
Bytes font_records_51_packet(const std::vector<Font>& fonts);  // type 15, 86-byte records
Bytes font_records_50_packet(const std::vector<Font>& fonts);  // type 2, 86-byte records

// A whole document. build() lays it out as header, all index blocks one after
// another from offset 16, the packets, then the document area.
class Document {
 public:
  Document& product(uint8_t v) {
    product_ = v;
    return *this;
  }
  Document& file_type(uint8_t v) {
    file_type_ = v;
    return *this;
  }
  Document& major_version(uint8_t v) {
    major_ = v;
    return *this;
  }
  Document& minor_version(uint8_t v) {
    minor_ = v;
    return *this;
  }
  Document& encryption(uint16_t v) {
    encryption_ = v;
    return *this;
  }

  // A packet in the next free entry (four entries to a block).
  Document& packet(uint16_t type, Bytes data);
  // An entry whose length and offset are given as they are, with no data.
  Document& raw_entry(uint16_t type, uint32_t length, uint32_t offset);
  // The names packet and the 5.1 (type 15) or 5.0 (type 2) font records.
  Document& fonts_51(const std::vector<Font>& fonts);
  Document& fonts_50(const std::vector<Font>& fonts);
  // At least this many index blocks (empty entries fill the rest).
  Document& blocks(size_t count);
  // The next-block offset of block `from` points at block `to` (a loop when
  // `to` <= `from`), or holds `offset` as given.
  Document& link_block(size_t from, size_t to);
  Document& next_block_offset(size_t block, uint32_t offset);
  // The document-start offset written in the header instead of the real one.
  Document& document_start(uint32_t offset) {
    document_start_ = offset;
    return *this;
  }

  Document& body(const Bytes& b) {
    body_ += b;
    return *this;
  }

  Bytes build() const;
  // File offset of the document area in the last build().
  uint32_t body_offset() const { return body_offset_; }
  // File offset of index block i in a build.
  static uint32_t block_offset(size_t i) { return 16 + 50 * static_cast<uint32_t>(i); }

 private:
  struct Entry {
    uint16_t type = 0;
    Bytes data;
    bool raw = false;
    uint32_t length = 0;
    uint32_t offset = 0;
  };
  uint8_t product_ = 1;
  uint8_t file_type_ = 0x0A;
  uint8_t major_ = 0;
  uint8_t minor_ = 1;
  uint16_t encryption_ = 0;
  std::vector<Entry> entries_;
  size_t min_blocks_ = 1;
  std::vector<std::pair<size_t, std::optional<size_t>>> links_;
  std::vector<std::pair<size_t, uint32_t>> raw_links_;
  std::optional<uint32_t> document_start_;
  Bytes body_;
  mutable uint32_t body_offset_ = 0;
};

// A file in the system's temporary directory holding the bytes, removed when
// the object goes.
class TempFile {
 public:
  explicit TempFile(const Bytes& contents);
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Reads a whole file (an empty result for a missing one).
Bytes read_file(const std::string& path);

}  // namespace wpbuild
