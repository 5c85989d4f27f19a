// The WordPerfect 5.x file header and the prefix: a chain of index blocks whose
// packet entries locate the font records and font names of the document.
#include <algorithm>

#include "wpread/reader.h"

namespace wpread {

namespace {

using wp5::kHeaderSize;
using wp5::kIndexBlockSize;
using wp5::kPacketEntrySize;
using wp5::kSignature;
constexpr uint32_t kFontRecordSize = 86;
constexpr uint32_t kMaxNameLength = fonts::kNameSlotBytes - 1;

constexpr uint16_t kPacketFontRecords50 = 2;
constexpr uint16_t kPacketFontNames = 7;
constexpr uint16_t kPacketFontRecords51 = 15;

}  // namespace

void Reader::check_wordperfect_header() {
  refill_window();
  // A file shorter than the header has no signature either.
  if (fill_ < kHeaderSize || !std::equal(kSignature.begin(), kSignature.end(), window())) {
    shell::fatal(shell::Fault::not_wordperfect);
  }
  // Product 1 (WordPerfect), file type 0Ah (document). The major version must
  // be 0: WordPerfect 6 documents (major 2) carry the same signature and type
  // but a different document area, which the 5.x rules would misread.
  if (byte_at(8) != wp5::kProductWordPerfect || byte_at(9) != wp5::kFileTypeDocument ||
      byte_at(10) != 0) {
    shell::fatal(shell::Fault::not_wordperfect_document);
  }
  minor_version_ = byte_at(11);
  fonts_.wp50_document = minor_version_ == 0;
  if (word_at(12) != 0) shell::fatal(shell::Fault::encrypted);
  document_start_ = dword_at(4);
  // A document area that starts past the end of the file (a file cut inside
  // its prefix) holds no text at all: the file is damaged.
  uint64_t size = 0;
  if (input_ != nullptr && input_->regular_file_size(size) && document_start_ > size) read_error();
  consume(kHeaderSize);
}

void Reader::read_prefix_entry() {
  if (entry_index_ == 4) {
    if (next_block_ == 0 || block_visited(next_block_)) {
      // The prefix is done (a chain that leads back to a block already read
      // ends here too): stand at the document area with an empty window.
      record_.event = ev::end_of_document;
      empty_window_at(document_start_);
      return;
    }
    read_index_block(next_block_);
    entry_index_ = 0;
  } else if (entry_index_ == 0 && blocks_read_ == 0) {
    // The first index block follows the header and is already in the window.
    note_block(kHeaderSize);
    take_block_entries();
  }

  record_.event = ev::no_event;
  const PacketEntry& entry = entries_[entry_index_];
  bool wanted = entry.type == kPacketFontNames || (entry.type == kPacketFontRecords50 && wp50()) ||
                (entry.type == kPacketFontRecords51 && !wp50());
  if (wanted) {
    read_packet(entry.offset, entry.length);
    if (entry.type == kPacketFontNames) {
      read_font_names();
    } else {
      read_font_records(entry.type);
    }
  }
  ++entry_index_;
}

bool Reader::block_visited(uint32_t offset) const {
  if (blocks_read_ >= kMaxIndexBlocks) return true;  // treat an endless chain as a loop
  return std::find(visited_blocks_.begin(), visited_blocks_.begin() + blocks_read_, offset) !=
         visited_blocks_.begin() + blocks_read_;
}

void Reader::note_block(uint32_t offset) {
  if (blocks_read_ < kMaxIndexBlocks) visited_blocks_[blocks_read_] = offset;
  ++blocks_read_;
}

void Reader::take_block_entries() {
  next_block_ = dword_at(6);
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    uint32_t at = 10 + i * kPacketEntrySize;
    entries_[i] = PacketEntry{word_at(at), dword_at(at + 2), dword_at(at + 6)};
  }
}

void Reader::read_index_block(uint32_t offset) {
  note_block(offset);
  if (!fill_window_from(offset, kIndexBlockSize)) read_error();
  take_block_entries();
}

void Reader::read_packet(uint32_t offset, uint32_t length) {
  // A packet is read whole into the window.
  if (length > kWindowSize) read_error();
  if (!fill_window_from(offset, length)) read_error();
  packet_length_ = length;
}

void Reader::read_font_records(uint16_t type) {
  uint16_t count = 0;
  for (uint32_t at = 0; at + 18 < fill_ && at < packet_length_; at += kFontRecordSize) {
    if (byte_at(at) == 0xFF && byte_at(at + 1) == 0xFF) break;
    fonts::DocumentFont& font = fonts_.fonts[count];
    font.name_offset = word_at(at + 18);
    if (type == kPacketFontRecords50) {
      font.identifier = word_at(at + 24);
      font.size = word_at(at + 22);
    } else {
      font.identifier = word_at(at + 21);
      font.size = word_at(at + 47);
    }
    ++count;
  }
  fonts_.font_count = count;
  if (type == kPacketFontRecords50) {
    fonts_.wp50_records = true;
  } else {
    fonts_.wp51_records = true;
  }
}

void Reader::read_font_names() {
  uint32_t end = std::min(fill_, packet_length_);
  std::copy_n(window(), std::min<uint32_t>(end, fonts::kNamePoolBytes), fonts_.name_pool.begin());

  uint32_t at = 0;
  while (at < end && fonts_.name_count < fonts::kMaxDocumentFonts) {
    auto& slot = fonts_.name_slots[fonts_.name_count];
    slot = {};
    uint32_t length = 0;
    while (at + length < end && window()[at + length] != 0) ++length;
    std::copy_n(window() + at, std::min(length, kMaxNameLength), slot.begin());
    ++fonts_.name_count;
    at += length + 1;
  }
  if (wp50()) fonts_.font_count = fonts_.name_count;
}

}  // namespace wpread
