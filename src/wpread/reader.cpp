#include "wpread/reader.h"

#include <cstdio>

namespace wpread {

Reader::Reader(shell::Messages& messages, fonts::FontTable& table, fonts::DocumentFontList& fonts)
    : messages_(messages), table_(table), fonts_(fonts) {
  record_.texts_without_nul = true;
}

void Reader::attach(console::InputFile& input) {
  input_ = &input;
  empty_window_at(0);
}

void Reader::reset() {
  cut_short_ = false;
  // Header and prefix state.
  entry_index_ = 0;
  next_block_ = 0;
  entries_ = {};
  document_start_ = 0;
  minor_version_ = 0;
  packet_length_ = 0;
  blocks_read_ = 0;
  visited_blocks_ = {};

  // The fonts the prefix named: kept until the reset before the next document.
  fonts_.font_count = 0;
  for (auto& font : fonts_.fonts) {
    font.name_offset = 0;
    font.identifier = 0;
    font.size = 0;
  }
  fonts_.name_pool = {};
  fonts_.name_slots = {};
  fonts_.name_count = 0;
  fonts_.wp50_records = false;
  fonts_.wp51_records = false;
  fonts_.wp50_document = false;

  // Event state.
  pending_line_end_ = false;
  line_start_check_ = true;
  in_header_footer_ = false;
  line_count_ = 0;
  substituted_characters_ = 0;
  footnotes_seen_ = 0;
  endnotes_seen_ = 0;
  index_entries_seen_ = 0;
  marks_seen_ = 0;
  capture_marks_ = {};
  paragraph_number_text_ = {};
  format_ = SharedFormat{};
}

// Nothing of a document is dropped without a trace: a character that code
// page 437 cannot show keeps its place as the substitute byte, and the count
// of them is told once, after the document.
void Reader::report_substituted_characters() {
  if (substituted_characters_ == 0) return;
  char text[120];
  std::snprintf(text, sizeof text,
                "%u character%s with no code page 437 equivalent written as byte %02Xh",
                static_cast<unsigned>(substituted_characters_),
                substituted_characters_ == 1 ? "" : "s", unsigned{formats::kSubstituteByte});
  messages_.notice(text);
}

}  // namespace wpread
