// Page format codes: margins from the ruler, justification, tab sets, top and
// bottom margins, line spacing, paper size, page numbers, and the settings
// that pass as raw codes or as notes. Positions are in 1/1200 inch.
#include <string>

#include "wpwrite/writer.h"

namespace wpwrite {

using qlxread::StateRecord;

namespace {

// The width of an 8.5-inch sheet in 1/1200 inch.
constexpr int32_t kSheetWidth = 10200;

}  // namespace

// A pitch of 0 (from a ruler's pitch number) counts as 10 characters per inch.
int32_t Writer::pitch() const {
  return layout_.pitch != 0 ? layout_.pitch : 10;
}

int32_t Writer::col_to_wp(int32_t column) const {
  return column * 1200 / pitch();
}

// The margin code (D0 01): from the first margin of 0 on, every margin
// moves right by kMarginShift.
Code Writer::margin_code(int32_t left, int32_t right) {
  if (left == 0 || margin_shift_) {
    left += kMarginShift;
    right = right < kMarginShift ? 0 : right - kMarginShift;
    margin_shift_ = true;
  }
  Code margins(wp5::kPageFormatGroup, wp5::page_format::kMargins, 8);
  margins.put16(4, left);
  margins.put16(6, right);
  return margins;
}

// The line height code (D0 00).
Code Writer::line_height_code(int16_t line_height) {
  Code code(wp5::kPageFormatGroup, wp5::page_format::kLineHeight, 4);
  code.put16(2, line_height);
  return code;
}

void Writer::write_page_format() {
  put_file(margin_code(wp_left_margin_, wp_right_margin_));
  page_format_.written = true;
  write_justification();
  page_format_.changed = false;
}

// WordPerfect 5.0 and 5.1 documents both set justification with D0 06, whose
// data are the mode in force before and the new one (0 left, 1 full, 2
// centre, 3 right); the single bytes 0x81 and 0x82 are older codes that
// neither version's readers take as the paragraph's justification. 5.0 knows
// only justification on (1) and off (0): centred and flush-right rulers have
// no 5.0 paragraph form and are written as off, the ragged right they have.
// WordPerfect starts every document with full justification, so the mode is
// written for a left ruler too.
void Writer::write_justification() {
  int16_t mode = justification_;
  if (wp_version_ == wp5::PrefixVersion::styles && mode > 1) mode = 0;
  Code justify(wp5::kPageFormatGroup, wp5::page_format::kJustification, 2);
  justify.put8(0, static_cast<uint8_t>(justification_written_));
  justify.put8(1, static_cast<uint8_t>(mode));
  put_file(justify);
  justification_written_ = mode;
}

void Writer::set_justification(const StateRecord& record) {
  if (record.values2[2] != justification_) {
    justification_ = record.values2[2];
    page_format_.changed = true;
  }
}

// left: the ruler column at which the WordPerfect left margin stands (the
// left column, or the first line's column under E and G rulers), so that the
// text runs from there to the right column.
void Writer::compute_right_margin(bool sixteen_bit_test, int32_t left) {
  const int32_t right = layout_.right_column;
  const int32_t offset = layout_.left_offset;
  const auto page_columns =
      static_cast<int16_t>(static_cast<int16_t>(layout_.page_width_columns * pitch()) / 10);
  const int32_t room = col_to_wp(page_columns - right) - offset;
  if (room < layout_.right_offset) {
    wp_right_margin_ = layout_.right_offset;
    return;
  }
  const int32_t text_end = col_to_wp(right) + offset;
  const int32_t page_end = page_columns * 120;
  const bool inside = sixteen_bit_test
                          ? static_cast<int16_t>(text_end) <= static_cast<int16_t>(page_end)
                          : text_end <= page_end;
  if (inside) {
    wp_right_margin_ =
        static_cast<int16_t>(kSheetWidth - (wp_left_margin_ + (right - left) * 1200 / pitch()));
  }
}

void Writer::compute_margins(const StateRecord& record) {
  const int16_t old_left = wp_left_margin_;
  const int16_t old_right = wp_right_margin_;
  if (layout_.margin_kind == 6 || layout_.margin_kind == 7) {
    apply_eg_rule(record);
    return;
  }
  wp_left_margin_ = static_cast<int16_t>(col_to_wp(layout_.left_column) + layout_.left_offset);
  compute_right_margin(false, layout_.left_column);
  set_justification(record);
  if (wp_left_margin_ != old_left || wp_right_margin_ != old_right) page_format_.changed = true;
}

// E and G rulers (hanging paragraphs): the left margin is the first-line
// indent, and a tab set with the first line and the ruler's left column
// carries the hanging indent; both are written at once.
void Writer::apply_eg_rule(const StateRecord& record) {
  wp_left_margin_ =
      static_cast<int16_t>(col_to_wp(layout_.first_line_indent) + layout_.left_offset);
  int32_t first = wp_left_margin_;
  int32_t second = col_to_wp(layout_.left_column) + layout_.left_offset;
  if (margin_shift_) {
    first += kMarginShift;
    second += kMarginShift;
  }
  // The left margin stands at the first line; the right margin is measured
  // from there, or the page would lose the hanging part's width at the right.
  compute_right_margin(true, layout_.first_line_indent);
  write_page_format();
  const std::array<int16_t, 2> stops{static_cast<int16_t>(first), static_cast<int16_t>(second)};
  put_file(tab_set_code(stops));
  record_tab_set(stops);
  set_justification(record);
}

Code Writer::tab_set_code(std::span<const int16_t> positions) const {
  Code tabs(wp5::kPageFormatGroup, wp5::page_format::kTabSet, 200);
  for (size_t i = 0; i < positions.size() && i < 40; ++i) tabs.put16(100 + 2 * i, positions[i]);
  return tabs;
}

void Writer::write_tab_stops() {
  if (!page_format_.written) write_page_format();
  auto stops = reader_.tab_stops();
  if (margin_shift_) {
    for (auto& stop : stops) {
      if (stop != 0) stop = static_cast<int16_t>(stop + kMarginShift);
    }
  }
  if (!captured(CaptureSet::block)) record_tab_set(stops);
  emit(CaptureSet::block, tab_set_code(stops));
}

// A paragraph that starts left of the margin: a tab set with the paragraph
// column and the margin, then a margin release (C1 with flags 0x80).
void Writer::write_outdent() {
  ensure_page_format();
  const int32_t column = layout_.paragraph_column + (margin_shift_ ? 3 : 0);
  const std::array<int16_t, 2> stops{
      static_cast<int16_t>(col_to_wp(column) + layout_.left_offset),
      static_cast<int16_t>(wp_left_margin_ + (margin_shift_ ? kMarginShift : 0))};
  put_file(tab_set_code(stops));
  record_tab_set(stops);
  static constexpr auto kMarginRelease = [] {
    auto code = wp5::fixed_code<wp5::kTab>();
    code[1] = wp5::kMarginRelease;
    return code;
  }();
  put_file(kMarginRelease.data(), kMarginRelease.size());
}

void Writer::write_top_bottom_margins() {
  Code margins(wp5::kPageFormatGroup, wp5::page_format::kTopBottomMargins, 8);
  margins.put16(4, layout_.top_margin + layout_.extra_top_margin);
  margins.put16(6, layout_.bottom_margin);
  put_file(margins);
  if (layout_.extra_top_margin != 0) layout_.extra_top_margin = 0;
}

// .S: gives the line pitch (a line height in 1/1200 inch, 200 at six lines per
// inch), .M: the number of lines each line takes. WordPerfect keeps a line
// height (D0 00) and a line spacing (D0 02, in 1/256 of a line); the readers
// people use lay out by the spacing alone, so the spacing carries both: the
// multiple times the pitch over six lines per inch (.S:4 .M:1, 1.5 lines).
void Writer::write_line_spacing(const StateRecord& record) {
  emit(CaptureSet::note, line_height_code(record.values[0]));
  write_spacing_multiple(record.values[0], CaptureSet::note, false);
}

// values[1] is the line pitch of the last .S: (0 when none came).
void Writer::write_dot_m(const StateRecord& record) {
  spacing_multiple_ = static_cast<uint8_t>(record.values[0]);
  write_spacing_multiple(record.values[1], CaptureSet::none, true);
}

// A .M: line writes its spacing whatever it is; a new pitch only when it
// changes the spacing.
void Writer::write_spacing_multiple(int16_t line_height, CaptureSet set, bool always) {
  if (line_height > 0) line_height_ = line_height;
  const int32_t spacing = spacing_multiple_ * 256 * line_height_ / 200;
  const auto value = static_cast<uint16_t>(spacing > 0xFFFF ? 0xFFFF : spacing);
  if (value == spacing_written_ && !always) return;
  Code code(wp5::kPageFormatGroup, wp5::page_format::kLineSpacing, 4);
  code.put16(0, spacing_written_);
  code.put16(2, value);
  emit(set, code);
  spacing_written_ = value;
}

void Writer::write_dot_ss(const StateRecord& record) {
  Code first(wp5::kSetGroup, wp5::set::kAdvance, 5);
  first.put16(3, record.values[0]);
  Code second(wp5::kSetGroup, wp5::set::kAdvance, 5);
  second.put8(0, 3);
  second.put16(3, wp_left_margin_);
  put_file(first);
  put_file(second);
}

void Writer::write_header_footer_off(const StateRecord& record) {
  Code code(wp5::kPageFormatGroup, wp5::page_format::kSuppress, 2);
  code.put8(1, static_cast<uint8_t>(record.values[0] + record.values2[0]));
  put_file(code);
}

// .N:n sets the number of the page; WordPerfect numbers from the code on, so
// in the middle of a page the number counts for the page before.
void Writer::write_page_number(const StateRecord& record) {
  if (record.values[0] == 0) {
    write_notice_comment(
        1, "Page number should be incremented by " + std::to_string(record.values2[0]));
    return;
  }
  int32_t number = record.values[0];
  if (!at_page_start_) --number;
  Code code(wp5::kSetGroup, wp5::set::kPageNumber, 4);
  code.put16(2, number);
  put_file(code);
}

void Writer::write_dot_p(const StateRecord& record) {
  Code code(wp5::kSetGroup, wp5::set::kPageSide, 3);
  code.put8(2, static_cast<uint8_t>(record.values[0]));
  put_file(code);
}

void Writer::write_dot_ek(const StateRecord& record) {
  Code code(wp5::kMiscGroup, wp5::misc::kConditionalEndOfPage, 1);
  code.put8(0, static_cast<uint8_t>(record.values[0]));
  put_file(code);
}

void Writer::write_paper_size(const StateRecord& record) {
  auto store = [this](size_t offset, int32_t value) {
    paper_size_[offset] = static_cast<uint8_t>(value);
    paper_size_[offset + 1] = static_cast<uint8_t>(value >> 8);
  };
  switch (record.state) {
    case qlxread::ST_PAGE_LENGTH:
      store(142, record.values[0]);
      break;
    case qlxread::ST_PAGE_WIDTH:
      store(144, record.values[0]);
      break;
    default: {
      const bool landscape = record.values[0] == 1;
      store(142, landscape ? layout_.page_width : layout_.page_length);
      store(144, landscape ? layout_.page_length : layout_.page_width);
      paper_size_[189] = static_cast<uint8_t>(record.values[0]);
      break;
    }
  }
  Code code(wp5::kPageFormatGroup, wp5::page_format::kPaperSize, paper_size_.size());
  code.put_bytes(0, paper_size_);
  put_file(code);
}

// .X L and .X R widen the page beyond the ruler; WordPerfect has no such
// setting, so the width in inches goes into the document as a note.
void Writer::write_extra_margin_note(const StateRecord& record, bool left) {
  const int32_t columns = record.values[0];
  const int32_t p = pitch();
  std::string text = left ? "QLX extra left margin = " : "QLX extra right margin = ";
  text += std::to_string(columns / p) + "." + std::to_string(columns % p * 10 / p) + " inches.\r\n";
  write_notice_comment(1, text);
}

}  // namespace wpwrite
