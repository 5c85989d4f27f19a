/*
 * Assembles WordPerfect files as byte vectors, from single codes up to a whole document. Free
 * functions make the codes, either fixed-length ones framed by their code byte or variable-length
 * ones whose class writes group, subfunction and length at both ends, and the results are joined
 * with + into longer runs. The document class first collects packets and link overrides; build
 * then lays out header, index blocks, packet data and body in that order and fills in the offsets
 * that depend on the layout. Lengths, entries and links can also be given values that do not match
 * it.
 */
#include "support/wp_builder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "formats/wp5.h"

namespace wpbuild {

namespace {

// Low byte first: 0x1234 is stored as 34 12. Nothing checks the index, so at + 1 must lie inside
// the vector.
void put_word(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put_dword(Bytes& b, size_t at, uint32_t v) {
  put_word(b, at, static_cast<uint16_t>(v));
  put_word(b, at + 2, static_cast<uint16_t>(v >> 16));
}

constexpr size_t kFontRecordSize = 86;
// A 10-byte block head and four 10-byte entries make 10 + 4 * 10 = 50, so this and the entry count
// change together.
constexpr size_t kBlockSize = 50;
constexpr size_t kEntriesPerBlock = 4;

}  // namespace

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes& operator+=(Bytes& a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes bytes(std::initializer_list<uint8_t> values) {
  return Bytes(values);
}
Bytes text(std::string_view s) {
  return Bytes(s.begin(), s.end());
}
Bytes repeat(uint8_t value, size_t count) {
  return Bytes(count, value);
}

Bytes hard_return() {
  return {0x0A};
}
Bytes soft_return() {
  return {0x0D};
}
Bytes page_number() {
  return {0x02};
}
Bytes hard_page() {
  return {0x0C};
}

Bytes fixed_code(uint8_t code, const Bytes& middle) {
  return Bytes{code} + middle + Bytes{code};
}

namespace {

namespace wp5 = formats::wp5;

// A fixed-length code that WordPerfect defines: the middle bytes given, then
// zeros up to the code's size.
Bytes defined_code(uint8_t code, Bytes middle) {
  // The 2 taken off is the code byte at each end. resize also shortens, so a middle longer than
  // the code allows loses its tail.
  middle.resize(wp5::fixed_code_size(code) - 2u, 0);
  return fixed_code(code, middle);
}

}  // namespace

Bytes extended_character(uint8_t set, uint8_t number) {
  // The character number is stored before the set, the reverse of the parameters.
  return defined_code(wp5::kExtendedCharacter, {number, set});
}

Bytes tab_code(uint8_t flags, uint16_t position) {
  Bytes code = defined_code(wp5::kTab, {flags});
  // Offsets count the leading code byte: flags at 1, position at 4 and 5, the bytes between left
  // zero.
  put_word(code, 4, position);
  return code;
}

Bytes indent_code(uint8_t flags, uint16_t position) {
  Bytes code = defined_code(wp5::kIndent, {flags});
  put_word(code, 6, position);
  return code;
}

Bytes attribute_on(uint8_t attribute) {
  return defined_code(wp5::kAttributeOn, {attribute});
}
Bytes attribute_off(uint8_t attribute) {
  return defined_code(wp5::kAttributeOff, {attribute});
}
Bytes block_protect(uint8_t flags) {
  return defined_code(wp5::kBlockProtect, {flags});
}
Bytes end_of_indent() {
  return defined_code(wp5::kEndOfIndent, {});
}
Bytes hyphenation_display() {
  return defined_code(wp5::kHyphenationDisplay, {});
}

VariableCode::VariableCode(uint8_t group, uint8_t subfunction, uint32_t size) : bytes_(size, 0) {
  // Eight bytes are the four at the head and the four at the tail with no fields; the upper limit
  // keeps size - 4 within a 16-bit word.
  if (size < 8 || size > 0xFFFF + 4) throw std::invalid_argument("variable code size");
  // The length counts what follows the first four bytes. Size 12 gives n = 8: the word 8 stands at
  // offsets 2 and 8, the subfunction at 1 and 10, the group at 0 and 11.
  auto n = static_cast<uint16_t>(size - 4);
  bytes_[0] = group;
  bytes_[1] = subfunction;
  put_word(bytes_, 2, n);
  put_word(bytes_, n, n);
  bytes_[n + 2] = subfunction;
  bytes_[n + 3] = group;
}

VariableCode& VariableCode::byte(uint32_t offset, uint8_t value) {
  // Head and tail cannot be overwritten as fields: with size 12, offsets 4 to 7 pass and 8 throws.
  if (offset < 4 || offset + 4 >= bytes_.size()) throw std::out_of_range("code field");
  bytes_[offset] = value;
  return *this;
}

VariableCode& VariableCode::word(uint32_t offset, uint16_t value) {
  byte(offset, static_cast<uint8_t>(value));
  return byte(offset + 1, static_cast<uint8_t>(value >> 8));
}

VariableCode& VariableCode::data(uint32_t offset, const Bytes& values) {
  // Each byte goes through the range check, so data that is too long throws on reaching the tail,
  // with the bytes before it already stored.
  for (size_t i = 0; i < values.size(); ++i) byte(offset + static_cast<uint32_t>(i), values[i]);
  return *this;
}

VariableCode& VariableCode::text(uint32_t offset, std::string_view s) {
  return data(offset, Bytes(s.begin(), s.end()));
}

VariableCode& VariableCode::declared_length(uint16_t n) {
  declared_ = n;
  return *this;
}

Bytes VariableCode::build() const {
  Bytes b = bytes_;
  // Only the leading length word changes; the trailing one keeps the real length, so a reader can
  // meet two that disagree.
  if (declared_) put_word(b, 2, *declared_);
  return b;
}

// The identifier ends at offset 31, so size must be at least 36 or setting it throws.
Bytes font_change(uint8_t font_number, uint16_t identifier, uint16_t size_3600, uint32_t size) {
  return VariableCode(0xD1, 0x01, size)
      .word(5, size_3600)
      .byte(29, font_number)
      .word(30, identifier);
}

Bytes margins(uint16_t left_1200, uint16_t right_1200) {
  return VariableCode(0xD0, 0x01, 16).word(8, left_1200).word(10, right_1200);
}

Bytes line_height(uint16_t height_1200) {
  return VariableCode(0xD0, 0x00, 12).word(6, height_1200);
}

Bytes tab_set(const std::vector<uint16_t>& positions_1200, const std::vector<uint8_t>& types) {
  // Old settings: 40 words from 8 and 20 type bytes from 88; new: 40 words
  // from 104 (ended by a word of 8000h or more) and 20 type bytes from 184.
  VariableCode code(0xD0, 0x04, 208);
  // Slots past the given positions hold FFFF, which ends the list; positions after the fortieth
  // are dropped.
  for (uint32_t i = 0; i < 40; ++i) {
    code.word(8 + 2 * i, 0xFFFF);
    code.word(104 + 2 * i, i < positions_1200.size() ? positions_1200[i] : 0xFFFF);
  }
  for (uint32_t i = 0; i < types.size() && i < 40; ++i) {
    // Two types share a byte, the even one in the high half: types 2 and 3 both go to byte 185.
    // The byte is read back first so that the second type keeps the first. Type 39 lands in byte
    // 203, the last before the tail.
    uint32_t at = 184 + i / 2;
    uint8_t packed = code.build()[at];
    packed = (i % 2 == 0) ? static_cast<uint8_t>((packed & 0x0F) | (types[i] << 4))
                          : static_cast<uint8_t>((packed & 0xF0) | (types[i] & 0x0F));
    code.byte(at, packed);
  }
  return code;
}

Bytes header_footer(uint8_t subfunction, uint8_t occurrence, const Bytes& body) {
  // 22 bytes come before the body and 4 after it, so the body ends right against the tail.
  auto size = static_cast<uint32_t>(22 + body.size() + 4);
  return VariableCode(0xD5, subfunction, size).byte(11, occurrence).data(22, body);
}

Bytes footnote(uint16_t number, const Bytes& body) {
  auto size = static_cast<uint32_t>(19 + body.size() + 4);
  return VariableCode(0xD6, 0x00, size).word(5, number).byte(7, 0).data(19, body);
}

Bytes endnote(uint16_t number, const Bytes& body) {
  // The number sits at 5 as in a footnote, but the body starts at 11 instead of 19.
  auto size = static_cast<uint32_t>(11 + body.size() + 4);
  return VariableCode(0xD6, 0x01, size).word(5, number).data(11, body);
}

Bytes index_entry(const Bytes& body) {
  auto size = static_cast<uint32_t>(4 + body.size() + 4);
  if (size < 8) size = 8;
  return VariableCode(0xD7, 0x03, size).data(4, body);
}

Bytes mark_begin(uint8_t level) {
  return VariableCode(0xD7, 0x00, 9).byte(4, level);
}
Bytes mark_end(uint8_t level) {
  return VariableCode(0xD7, 0x01, 9).byte(4, level);
}

Bytes comment(std::string_view s) {
  // The extra byte is never set and stays zero, which ends the string.
  auto size = static_cast<uint32_t>(7 + s.size() + 1 + 4);
  return VariableCode(0xD9, 0x02, size).text(7, s);
}

Bytes style_on(std::string_view name) {
  return VariableCode(0xDB, 0x00, static_cast<uint32_t>(16 + name.size() + 1 + 4)).text(16, name);
}

Bytes style_off(std::string_view name) {
  return VariableCode(0xDB, 0x01, static_cast<uint32_t>(22 + name.size() + 1 + 4)).text(22, name);
}

Bytes global_style(std::string_view name) {
  // A three-letter name needs only 7 + 3 + 1 + 4 = 15 bytes and is raised to 16, the rest being
  // zeros after the name.
  auto size = std::max<uint32_t>(static_cast<uint32_t>(7 + name.size() + 1 + 4), 16);
  return VariableCode(0xDB, 0x02, size).text(7, name);
}

Bytes font_names_packet(const std::vector<Font>& fonts) {
  Bytes b;
  for (const Font& f : fonts) b += text(f.name) + Bytes{0};
  return b;
}

// Name offsets point at each name in the names packet.
static Bytes font_records(const std::vector<Font>& fonts, bool wp51) {
  Bytes b(fonts.size() * kFontRecordSize, 0);
  uint16_t name_offset = 0;
  for (size_t i = 0; i < fonts.size(); ++i) {
    size_t at = i * kFontRecordSize;
    put_word(b, at + 18, name_offset);
    // The two layouts hold the same fields at different offsets; only the name offset at 18 is
    // common to both.
    if (wp51) {
      put_word(b, at + 21, fonts[i].identifier);
      put_word(b, at + 47, fonts[i].size_3600);
    } else {
      put_word(b, at + 22, fonts[i].size_3600);
      put_word(b, at + 24, fonts[i].identifier);
    }
    // The 1 is the zero byte after each name: "Courier" at 0 puts the next name at 8. This holds
    // only if the names packet is made from the same list in the same order.
    name_offset = static_cast<uint16_t>(name_offset + fonts[i].name.size() + 1);
  }
  return b;
}

Bytes font_records_51_packet(const std::vector<Font>& fonts) {
  return font_records(fonts, true);
}
Bytes font_records_50_packet(const std::vector<Font>& fonts) {
  return font_records(fonts, false);
}

Document& Document::packet(uint16_t type, Bytes data) {
  entries_.push_back(Entry{type, std::move(data)});
  return *this;
}

Document& Document::raw_entry(uint16_t type, uint32_t length, uint32_t offset) {
  // The index gets this length and offset as given and no data is added, so the entry may point
  // anywhere, even past the end of the file.
  entries_.push_back(Entry{type, {}, true, length, offset});
  return *this;
}

Document& Document::fonts_51(const std::vector<Font>& fonts) {
  packet(7, font_names_packet(fonts));
  return packet(15, font_records_51_packet(fonts));
}

Document& Document::fonts_50(const std::vector<Font>& fonts) {
  // Records come before names here, the other way round from fonts_51; index entries and packet
  // data both follow call order.
  packet(2, font_records_50_packet(fonts));
  return packet(7, font_names_packet(fonts));
}

Document& Document::blocks(size_t count) {
  // The count is only ever raised; a smaller later call changes nothing.
  min_blocks_ = std::max(min_blocks_, count);
  return *this;
}

Document& Document::link_block(size_t from, size_t to) {
  links_.emplace_back(from, to);
  return *this;
}

Document& Document::next_block_offset(size_t block, uint32_t offset) {
  raw_links_.emplace_back(block, offset);
  return *this;
}

Bytes Document::build() const {
  // Rounds up: 5 entries need (5 + 3) / 4 = 2 blocks, and the packets then start at 16 + 2 * 50 =
  // 116.
  size_t block_count =
      std::max(min_blocks_, (entries_.size() + kEntriesPerBlock - 1) / kEntriesPerBlock);
  Bytes file(16 + block_count * kBlockSize, 0);

  // Packets follow the blocks.
  std::vector<uint32_t> offsets;
  for (const Entry& e : entries_) {
    // Raw entries take a slot here too, although they add no bytes, so that offsets and entries_
    // share one index.
    offsets.push_back(static_cast<uint32_t>(file.size()));
    file += e.data;
  }
  // Known only once the packets are in place; the header uses it unless a document start was set.
  body_offset_ = static_cast<uint32_t>(file.size());
  file += body_;

  file[0] = 0xFF;
  file[1] = 'W';
  file[2] = 'P';
  file[3] = 'C';
  put_dword(file, 4, document_start_.value_or(body_offset_));
  file[8] = product_;
  file[9] = file_type_;
  file[10] = major_;
  file[11] = minor_;
  put_word(file, 12, encryption_);

  for (size_t blk = 0; blk < block_count; ++blk) {
    size_t at = block_offset(blk);
    put_word(file, at, 0xFFFB);  // index block marker
    put_word(file, at + 2, 5);   // entries, counting the block's own
    put_word(file, at + 4, static_cast<uint16_t>(kBlockSize));
    // Blocks are chained in file order, and offset 0 ends the chain.
    put_dword(file, at + 6, blk + 1 < block_count ? block_offset(blk + 1) : 0);
    for (size_t j = 0; j < kEntriesPerBlock; ++j) {
      size_t index = blk * kEntriesPerBlock + j;
      if (index >= entries_.size()) break;
      const Entry& e = entries_[index];
      size_t entry = at + 10 + 10 * j;
      put_word(file, entry, e.type);
      put_dword(file, entry + 2, e.raw ? e.length : static_cast<uint32_t>(e.data.size()));
      put_dword(file, entry + 6, e.raw ? e.offset : offsets[index]);
    }
  }
  // Overrides come after the normal chain so that they replace it. Raw offsets are written last
  // and win where a block has both.
  for (const auto& [from, to] : links_) {
    put_dword(file, block_offset(from) + 6, to ? block_offset(*to) : 0);
  }
  for (const auto& [block, offset] : raw_links_) put_dword(file, block_offset(block) + 6, offset);
  return file;
}

TempFile::TempFile(const Bytes& contents) {
  // An empty TMPDIR counts as unset.
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/wpbuild-XXXXXX";
  // mkstemp writes the real name over the X's, so it needs a writable buffer ended by a NUL.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  path_ = name.data();
  size_t done = 0;
  while (done < contents.size()) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    ssize_t r = ::write(fd, contents.data() + done, contents.size() - done);
    if (r <= 0) {
      ::close(fd);
      throw std::runtime_error("write failed");
    }
    done += static_cast<size_t>(r);
  }
  ::close(fd);
}

TempFile::~TempFile() {
  std::remove(path_.c_str());
}

Bytes read_file(const std::string& path) {
  // A file that cannot be opened gives an empty result, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace wpbuild
