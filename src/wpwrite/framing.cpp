// The start of every WordPerfect file QLX2WP writes: the 16-byte header, the
// document prefix (index blocks and the packets they point to) and the
// undefined-font notice as the first body item; also the notice comment that
// carries every note the writer leaves in a document.
#include <algorithm>
#include <array>
#include <cstring>

#include "fonts/undefined_report.h"
#include "wpwrite/writer.h"

namespace wpwrite {
namespace {

// A WordPerfect 5.1 document with the two packets every document carries
// (type 6 and type 8); the body starts at offset 76.
constexpr std::array<uint8_t, 76> kFixedPrefix = {
    0xFF, 0x57, 0x50, 0x43, 0x4C, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    // index block: flag, five indexes, 50 bytes, no next block
    0xFB, 0xFF, 0x05, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00,
    // packet 6: 8 bytes at 66; packet 8: 2 bytes at 74; two unused entries
    0x06, 0x00, 0x08, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00,  //
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x4A, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    // packet 6 data, packet 8 data
    0x08, 0x00, 0x7C, 0x00, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00};

constexpr std::array<uint8_t, 10> kIndexBlockHead = {0xFB, 0xFF, 0x05, 0x00, 0x32,
                                                     0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::array<uint8_t, 8> kPacket6 = {0x08, 0x00, 0x7C, 0x00, 0x78, 0x00, 0x00, 0x00};
constexpr size_t kIndexBlockSize = wp5::kIndexBlockSize;

constexpr std::string_view kUndefinedFontNotice =
    "Check the end of the WordPerfect document for information about undefined\nfonts.\n";

void store16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

void store32(uint8_t* p, uint32_t value) {
  store16(p, value);
  store16(p + 2, value >> 16);
}

}  // namespace

void Writer::write_wp_prefix() {
  if (wp_version_ == wp5::PrefixVersion::styles) {
    write_style_prefix();
  } else {
    put_file(kFixedPrefix.data(), kFixedPrefix.size());
  }
  write_notice_comment(2, kUndefinedFontNotice);
  // The reader filled its buffer while checking the input; it starts again at
  // the first byte of the file so that the prefix work leaves no trace in it.
  if (wp_version_ == wp5::PrefixVersion::styles) reader_.restart();
}

// A WordPerfect 5.0 prefix that defines one style per font letter, named
// "QLX-" and the letter, whose codes switch the letter's font or attribute.
void Writer::write_style_prefix() {
  static constexpr std::array<uint8_t, wp5::kHeaderSize> kHeaderPlaceholder{};
  put_file(kHeaderPlaceholder.data(), kHeaderPlaceholder.size());

  prefix_.fill(0);
  std::memcpy(prefix_.data(), kIndexBlockHead.data(), kIndexBlockHead.size());
  prefix_fill_ = kIndexBlockSize;
  block_entries_ = 0;
  block_file_offset_ = wp5::kHeaderSize;
  next_packet_offset_ = 66;
  next_style_type_ = 0x0101;
  std::memcpy(&prefix_[prefix_fill_], kPacket6.data(), kPacket6.size());
  add_packet(6, kPacket6.size());

  for (char letter = 'B'; letter <= 'Z'; ++letter) {
    // A never gets a style; G, K and T have no font character of their own.
    if (letter == 'G' || letter == 'K' || letter == 'T') continue;
    if (block_entries_ == 4) flush_index_block();
    uint16_t type = next_style_type_++;
    add_packet(type, build_style_packet(letter));
  }

  if (block_entries_ == 4) flush_index_block();
  prefix_[prefix_fill_] = 0;
  prefix_[prefix_fill_ + 1] = 0;
  add_packet(8, 2);

  store32(&prefix_[6], 0);  // the last block
  put_file(prefix_.data(), prefix_fill_);

  std::array<uint8_t, wp5::kHeaderSize> header{};
  std::memcpy(header.data(), wp5::kSignature.data(), wp5::kSignature.size());
  store32(&header[4], next_packet_offset_);
  header[8] = wp5::kProductWordPerfect;
  header[9] = wp5::kFileTypeDocument;  // version 0.0, not encrypted
  if (!out_->write_at(0, header.data(), header.size())) write_failed();
}

// Fills the next entry of the current block with a packet whose bytes already
// stand at the fill position.
void Writer::add_packet(uint16_t type, size_t length) {
  uint8_t* entry = &prefix_[10 + 10 * static_cast<size_t>(block_entries_)];
  store16(entry, type);
  store32(entry + 2, static_cast<uint32_t>(length));
  store32(entry + 6, next_packet_offset_);
  ++block_entries_;
  prefix_fill_ += length;
  next_packet_offset_ += static_cast<uint32_t>(length);
}

// A full block is written with its packets behind it; its pointer names the
// block that follows them.
void Writer::flush_index_block() {
  store32(&prefix_[6], block_file_offset_ + static_cast<uint32_t>(prefix_fill_));
  put_file(prefix_.data(), prefix_fill_);
  block_file_offset_ += static_cast<uint32_t>(prefix_fill_);
  prefix_.fill(0);
  std::memcpy(prefix_.data(), kIndexBlockHead.data(), kIndexBlockHead.size());
  prefix_fill_ = kIndexBlockSize;
  block_entries_ = 0;
  next_packet_offset_ += kIndexBlockSize;
}

size_t Writer::build_style_packet(char letter) {
  const int index = letter - 'A';
  const auto& data = letters_.letters[static_cast<size_t>(index)];
  uint8_t* p = &prefix_[prefix_fill_];

  size_t codes_length = 0;
  const uint8_t* codes = nullptr;
  auto attribute_on = wp5::fixed_code<wp5::kAttributeOn>();
  auto attribute_off = wp5::fixed_code<wp5::kAttributeOff>();
  const bool has_sequence = has_code_sequence(index);
  if (has_sequence) {
    // The font change code (D1h) within the stored bytes, whole.
    size_t start = 0;
    while (start < data.codes.size() && data.codes[start] != 0 &&
           data.codes[start] != wp5::kFontGroup) {
      ++start;
    }
    if (start + 4 > data.codes.size() || data.codes[start] != wp5::kFontGroup) return 0;
    size_t n = 4 + static_cast<size_t>(data.codes[start + 2] | (data.codes[start + 3] << 8));
    codes_length = std::min(n, data.codes.size() - start);
    codes = &data.codes[start];
  } else if (data.attribute != 0) {
    auto a = static_cast<uint8_t>(data.attribute);
    attribute_on[1] = a;
    attribute_off[1] = a;
    codes_length = attribute_on.size();
  }

  std::memset(p, 0, 88);
  std::memcpy(p, "QLX-", 4);
  p[4] = static_cast<uint8_t>(letter);
  // J and N stand for Ctrl-H and Ctrl-Q; undefined, their styles are open styles.
  p[21] = ((letter == 'J' || letter == 'N') && !has_sequence && data.attribute == 0) ? 0 : 1;
  store32(p + 78, static_cast<uint32_t>(codes_length));
  store32(p + 82, static_cast<uint32_t>(codes_length));
  if (codes_length == 0) {
    p[88] = p[89] = 0;
    return 90;
  }
  if (codes != nullptr) {
    std::memcpy(p + 88, codes, codes_length);
    std::memcpy(p + 88 + codes_length, codes, codes_length);
  } else {
    std::memcpy(p + 88, attribute_on.data(), attribute_on.size());
    std::memcpy(p + 88 + attribute_on.size(), attribute_off.data(), attribute_off.size());
  }
  return 88 + 2 * codes_length;
}

// The document comment code D9 02 with a kind byte: 2 for the undefined-font
// notice and report, 1 for every other note.
void Writer::write_notice_comment(uint8_t kind, std::string_view text) {
  text = text.substr(0, 0xFFFF - 7);
  std::array<uint8_t, 7> head{wp5::kMiscGroup, wp5::misc::kComment, 0, 0, 0, 0, kind};
  store16(&head[2], static_cast<uint32_t>(text.size() + 7));
  std::array<uint8_t, 4> tail{0, 0, wp5::misc::kComment, wp5::kMiscGroup};
  store16(&tail[0], static_cast<uint32_t>(text.size() + 7));
  put_file(head.data(), head.size());
  put_file(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  put_file(tail.data(), tail.size());
}

void Writer::write_undefined_font_report() {
  const std::string text = fonts::undefined_font_report_text(font_table_, letters_);
  if (!text.empty()) write_notice_comment(2, text);
}

void Writer::finish() {
  if (!out_->flush()) write_failed();
}

}  // namespace wpwrite
