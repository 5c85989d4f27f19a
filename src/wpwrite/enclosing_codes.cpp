// Codes that enclose text: headers and footers, footnotes and endnotes, and
// the marked lines (.I index entries, ".." comments, .K contents entries).
// Their contents are collected in the capture buffer while a head is
// prepared; at the end, head, contents and tail go out as one code whose
// length field covers all of it. Also the .T codes, the date in headers and
// footers, and the endnote placement.
#include <cstring>

#include "wpwrite/writer.h"

namespace wpwrite {

using qlxread::StateRecord;

namespace {

constexpr uint16_t kHeaderHeadSize = 22;
constexpr uint16_t kFootnoteHeadSize = 19;
constexpr uint16_t kEndnoteHeadSize = 11;
constexpr std::string_view kTocSuffix = " -- TOC entry";

uint16_t note_number(const std::array<char, qlxread::kNoteNumberDigits + 1>& digits) {
  uint16_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    n = static_cast<uint16_t>(n * 10 + (c - '0'));
  }
  return n;
}

void store16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// ---- Frames written piece by piece ----

void Writer::put_frame_open(uint8_t code, uint8_t subfunction, uint16_t length) {
  std::array<uint8_t, 4> open{code, subfunction, 0, 0};
  store16(&open[2], length);
  put_file(open.data(), open.size());
}

void Writer::put_frame_close(uint8_t code, uint8_t subfunction, uint16_t length) {
  std::array<uint8_t, 4> close{0, 0, subfunction, code};
  store16(&close[0], length);
  put_file(close.data(), close.size());
}

void Writer::write_framed(uint8_t code, uint8_t subfunction, std::span<const uint8_t> head,
                          std::span<const uint8_t> body, std::span<const uint8_t> trailer) {
  const size_t fixed = head.size() + trailer.size() + 4;
  body = body.first(std::min(body.size(), 0xFFFF - fixed));
  const auto length = static_cast<uint16_t>(fixed + body.size());
  put_frame_open(code, subfunction, length);
  put_file(head.data(), head.size());
  put_file(body.data(), body.size());
  put_file(trailer.data(), trailer.size());
  put_frame_close(code, subfunction, length);
}

void Writer::write_head_and_capture(uint8_t code, uint8_t subfunction,
                                    std::span<const uint8_t> head) {
  put_frame_open(code, subfunction, code_length_);
  put_file(head.data(), head.size());
  put_file(capture_buffer_.get(), capture_size_);
  put_frame_close(code, subfunction, code_length_);
}

// A marked line shares the capture buffer with the header, footer or note it
// may lie in. Where such a block begins or ends on the line (a dot command
// after the line's own), or another marked line begins, the line ends there:
// its code goes out first, so that its bytes never straddle the edge of a
// block.
void Writer::end_open_marked_line() {
  if (capture_.line()) end_marked_line();
}

// A header or footer, a footnote or an endnote that is still open when the
// next one begins is written first: enclosing codes do not nest.
void Writer::close_open_block() {
  end_open_marked_line();
  if (capture_.has(kHeader) || capture_.has(kFooter)) {
    end_header_footer();
  } else if (capture_.note()) {
    end_note();
  }
}

// ---- Headers and footers ----

void Writer::start_header_footer(bool footer, int16_t selection) {
  close_open_block();
  if (!page_format_.written) write_page_format();
  const CaptureKind kind = footer ? kFooter : kHeader;
  if (footer) reader_.header_footer().footer_return_skip = false;

  if (selection == 0) {
    // Discontinue: no header (footer) from here on.
    put_file(Code(wp5::kHeaderFooterGroup,
                  footer ? wp5::header_footer::kFooterB : wp5::header_footer::kHeaderB, 18));
    if (footer) footer_a_selection_ = 0;
    // The reader still hands on the line of the .H Q or .F Q command; it is
    // read into the capture and dropped at its end.
    discard_header_footer_ = true;
    capture_.set(kind);
    return;
  }

  discard_header_footer_ = false;
  hf_subfunction_ = footer ? wp5::header_footer::kFooterA : wp5::header_footer::kHeaderA;
  hf_head_.fill(0);
  hf_head_[7] = static_cast<uint8_t>(selection);
  empty_capture(kHeaderHeadSize);

  const qlxread::HeaderFooterSettings& settings = reader_.header_footer();
  const bool margins_given = footer ? settings.footer_margins_given : settings.header_margins_given;
  const int16_t margin_left = footer ? layout_.footer_left : layout_.header_left;
  const int16_t margin_right = footer ? layout_.footer_right : layout_.header_right;
  if (margins_given &&
      (margin_left != layout_.left_column || margin_right != layout_.right_column)) {
    const Code margins = margin_code(margin_left, margin_right);
    capture_code(margins.bytes(), margins.size());
  }

  const bool spacing_given = footer ? settings.footer_spacing_given : settings.header_spacing_given;
  const int16_t spacing = footer ? settings.footer_spacing : settings.header_spacing;
  if (spacing_given && spacing != 12 && spacing != 0) {
    const Code code = line_height_code(spacing);
    capture_code(code.bytes(), code.size());
  }

  const uint8_t font = footer ? settings.footer_font : settings.header_font;
  if (font >= 'A' && font <= 'Z') {
    auto codes = font_change_code(font - 'A');
    if (!codes.empty()) capture_code(codes.data(), codes.size());
  }

  // Header A and B: a header for right pages after one for left pages (or the
  // reverse) is the second header, so that both stay in force.
  int16_t& remembered = footer ? footer_a_selection_ : header_a_selection_;
  if (selection == 1) {
    remembered = 1;
  } else if (selection == 2 || selection == 4) {
    const int16_t other = selection == 2 ? 4 : 2;
    if (remembered == other) {
      hf_subfunction_ = static_cast<uint8_t>(hf_subfunction_ + 1);
    } else if (remembered != selection) {
      remembered = selection;
    }
  }
  capture_.set(kind);
}

void Writer::end_header_footer() {
  if (!capture_.has(kHeader) && !capture_.has(kFooter)) return;
  end_open_marked_line();
  if (!discard_header_footer_)
    write_head_and_capture(wp5::kHeaderFooterGroup, hf_subfunction_, hf_head_);
  capture_.clear(kHeader | kFooter);
  discard_header_footer_ = false;
  empty_capture(0);
  line_chars_ = 0;
  tab_base_ = kAtLeftMargin;
}

// ---- Footnotes and endnotes ----

// The footnote head waits for the first item of the note, since the note
// number comes inside the note text.
void Writer::announce_footnote() {
  if (footnote_pending_) return;
  close_open_block();
  capture_.set(kFootnote);
  footnote_pending_ = true;
}

void Writer::open_footnote() {
  qlxread::NoteSettings& notes = reader_.notes();
  if (notes.options_changed) {
    write_note_options('F');
    notes.options_changed = false;
  }
  footnote_number_ = note_number(notes.number_text);
  footnote_pending_ = false;
  capture_.set(kFootnote);
  code_length_ = static_cast<uint16_t>(code_length_ + kFootnoteHeadSize);
}

void Writer::start_endnote() {
  close_open_block();
  if (reader_.notes().options_changed) {
    write_note_options('E');
    reader_.notes().options_changed = false;
  }
  capture_.set(kEndnote);
  code_length_ = static_cast<uint16_t>(code_length_ + kEndnoteHeadSize);
}

void Writer::end_note() {
  if (!capture_.note()) return;
  end_open_marked_line();
  if (footnote_pending_) open_footnote();
  if (capture_.has(kFootnote)) {
    std::array<uint8_t, 15> head{};
    store16(&head[1], footnote_number_);
    write_head_and_capture(wp5::kNoteGroup, wp5::note::kFootnote, head);
  } else {
    const std::array<uint8_t, 7> head{};
    write_head_and_capture(wp5::kNoteGroup, wp5::note::kEndnote, head);
  }
  capture_.clear(kFootnote | kEndnote);
  empty_capture(0);
}

void Writer::write_note_options(char kind) {
  const qlxread::NoteSettings& notes = reader_.notes();
  if (notes.note_margin != 0) note_options_[79] = static_cast<uint8_t>(notes.note_margin);
  if (kind == 'F') note_options_[84] = notes.note_separator ? 0x30 : 0x10;
  if (notes.note_spacing != 0)
    store16(&note_options_[142], static_cast<uint16_t>(notes.note_spacing));
  Code options(wp5::kDefinitionGroup,
               kind == 'F' ? wp5::definition::kFootnoteOptions : wp5::definition::kEndnoteOptions,
               note_options_.size());
  options.put_bytes(0, note_options_);
  put_file(options);
  if (notes.footnote_font != 0) {
    write_notice_comment(1,
                         std::string("Footnote font is ") + static_cast<char>(notes.footnote_font));
  }
}

// ---- Marked lines ----

void Writer::start_line_capture(CaptureKind kind) {
  end_open_marked_line();
  // Inside a note the marked line is collected behind the note's bytes and
  // becomes a code within the note.
  line_mark_ = capture_size_;
  capture_.set(kind);
}

// At the end of a marked line (the line end itself is not written).
void Writer::end_marked_line() {
  uint8_t code = wp5::kMiscGroup, subfunction = wp5::misc::kComment;
  std::array<uint8_t, 3> head{0, 0, 1};  // notice comment of kind 1
  size_t head_size = 3;
  std::string_view suffix = "\r\n";
  if (capture_.has(kIndexLine)) {
    code = wp5::kGenerateGroup;
    subfunction = wp5::generate::kIndexEntry;
    head_size = 0;
    suffix = std::string_view("\0", 1);
  } else if (capture_.has(kTocLine)) {
    suffix = kTocSuffix;
  }
  const size_t collected = capture_size_ - line_mark_;
  if (capture_.has(kCommentLine)) {
    learn_font_name({reinterpret_cast<const char*>(&capture_buffer_[line_mark_]), collected});
  }
  const size_t open_size = 4 + head_size;
  const size_t framed = open_size + collected + suffix.size() + 4;
  capture_.clear(kIndexLine | kCommentLine | kTocLine);

  if (capture_.block()) {
    if (capture_size_ - collected + framed > kCaptureLimit) {
      // The enclosing note or header is full: the line is dropped whole, as
      // the block drops the text that does not fit.
      capture_size_ = line_mark_;
      code_length_ = static_cast<uint16_t>(code_length_ - collected);
    } else {
      // Put the frame around the line's bytes where they stand in the block.
      const auto length = static_cast<uint16_t>(framed - 4);
      uint8_t* p = &capture_buffer_[line_mark_];
      std::memmove(p + open_size, p, collected);
      p[0] = code;
      p[1] = subfunction;
      store16(p + 2, length);
      std::memcpy(p + 4, head.data(), head_size);
      p += open_size + collected;
      std::memcpy(p, suffix.data(), suffix.size());
      p += suffix.size();
      store16(p, length);
      p[2] = subfunction;
      p[3] = code;
      capture_size_ = line_mark_ + framed;
      code_length_ = static_cast<uint16_t>(code_length_ + framed - collected);
    }
    capture_buffer_[capture_size_] = 0;
  } else {
    const auto length = static_cast<uint16_t>(framed - 4);
    put_frame_open(code, subfunction, length);
    put_file(head.data(), head_size);
    put_file(&capture_buffer_[line_mark_], collected);
    put_file(reinterpret_cast<const uint8_t*>(suffix.data()), suffix.size());
    put_frame_close(code, subfunction, length);
    empty_capture(0);
  }
  line_mark_ = 0;
}

// ---- Other codes that carry text ----

// A date code in a header or footer, in WordPerfect's date format "3 1, 4"
// (month name, day, year).
void Writer::date_code() {
  Code date(wp5::kDisplayGroup, wp5::display::kDateFormat, 64);
  date.put_text(0, "3 1, 4");
  emit(CaptureSet::all, date);
}

void Writer::write_dot_ti(const StateRecord& record) {
  static constexpr std::array<uint8_t, 3> kHead{};
  static constexpr std::array<uint8_t, 1> kTrailer{};
  write_framed(wp5::kGenerateGroup, wp5::generate::kGeneratedText, kHead,
               {record.text, record.text ? record.length : size_t{0}}, kTrailer);
}

void Writer::write_dot_tt_codes(const StateRecord& record) {
  const size_t count = std::min<size_t>(record.length, 40);
  Code codes(wp5::kMiscGroup, wp5::misc::kPrinterCommand, 1 + count);
  for (size_t i = 0; i < count; ++i) codes.put8(1 + i, static_cast<uint8_t>(record.values[i]));
  put_file(codes);
}

void Writer::write_dot_tt_text(const StateRecord& record) {
  static constexpr std::array<uint8_t, 1> kHead{};
  write_framed(wp5::kMiscGroup, wp5::misc::kPrinterCommand, kHead,
               {record.text, record.text ? record.length : size_t{0}}, {});
}

void Writer::endnotes_here() {
  Code placement(wp5::kGenerateGroup, wp5::generate::kEndnotePlacement, 15);
  placement.put8(0, 3);
  placement.put8(2, 3);
  put_file(placement);
  write_notice_comment(1, "Endnotes start printing here.");
}

}  // namespace wpwrite
