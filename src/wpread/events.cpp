// The events of the document area but text runs and fixed-length codes: the
// control bytes, returns with their look-ahead (the single-indent walk), the
// single-byte codes and unknown codes; codes D0h-FFh go to the variable code
// readers.
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "console/vector16.h"
#include "wpread/reader.h"

namespace wpread {

namespace {

using text_run::kByteClass;
using text_run::kLineStop;
using text_run::kWalkCode;

bool is_letter_or_digit(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
}

// The bytes the single-indent walk steps over at a code C0h-CFh: the sizes of
// the extended character (C0h), tab (C1h), attribute (C3h, C4h) and the C5h
// and C6h codes; C2h without its closing C2h ten bytes on and C7h-CFh are
// single bytes to the walk.
constexpr std::array<uint8_t, 16> kWalkStep = [] {
  std::array<uint8_t, 16> steps{};
  steps.fill(1);
  for (uint8_t code = wp5::kFirstFixedCode; code <= wp5::kEndOfIndent; ++code) {
    if (code != wp5::kIndent) steps[code - wp5::kFirstFixedCode] = wp5::fixed_code_size(code);
  }
  return steps;
}();

using console::Marks16;
using console::Vector16;

// The number of bytes at the start of p[0..n) that the single-indent walk
// may pass one by one without looking at them: it must look at every return,
// hyphenation line end (AAh-AEh) and first byte of a code (C0h-C6h, D0h-FFh).
uint32_t walk_length(const uint8_t* p, uint32_t n) {
  uint32_t i = 0;
  for (; n - i >= 16; i += 16) {
    // A wider net in fewer operations: every byte below 10h and from A8h on,
    // the bytes for which b - 10h, wrapping, is 98h or more. The walk looks
    // at the bytes it stops on and passes the extra ones.
    const Vector16 v = console::load16(p + i);
    const uint32_t stops = ~console::marked_lanes(Marks16(v - 0x10 < 0x98)) & 0xFFFF;
    if (stops != 0) return i + static_cast<uint32_t>(std::countr_zero(stops));
  }
  while (i < n && (kByteClass[p[i]] & (kLineStop | kWalkCode)) == 0) ++i;
  return i;
}

}  // namespace

// The control bytes other than a soft return.
void Reader::read_control_byte(uint8_t b) {
  consume(1);
  switch (b) {
    case wp5::kPageNumberCharacter:
      record_.event = ev::page_number;
      break;
    case wp5::kHardReturn:
      read_hard_return();
      break;
    case wp5::kSoftPage:
      record_.event = ev::soft_page;
      break;
    case wp5::kHardPage:
      record_.event = ev::hard_page;
      break;
    default:
      break;
  }
}

void Reader::read_end_or_pending_return() {
  clear_record();
  if (fill_ == 0) {
    record_.event = ev::end_of_document;
    return;
  }
  produce_pending_return();
}

void Reader::read_other_byte(uint8_t b) {
  clear_record();
  if (b < wp5::kFirstTextByte) {
    read_control_byte(b);
  } else if (b >= wp5::kFirstVariableCode) {
    read_variable_code();
  } else if (b == wp5::kHardHyphen) {
    read_text_run(window());  // a hard hyphen starts a text run
  } else {
    read_single_byte_code(b);
  }
}

// Few lines hold an indent: without a C2h byte anywhere in the bytes held
// the walk cannot count one.
bool Reader::single_indent_check(uint32_t from) {
  const uint32_t held = held_from(0);
  if (from >= held || !indent_byte_within(base_ + pos_ + from, base_ + pos_ + held)) return false;
  return single_indent_walk(from, held);
}

int Reader::known_indent_byte(uint32_t from, uint32_t to) const {
  const IndentSearch& s = indent_search_;
  if (from >= s.from && from <= s.to) {
    if (s.found && s.at >= from) return s.at < to ? 1 : 0;
    if (!s.found && to <= s.to) return 0;
  }
  return -1;
}

// Mostly an earlier search has looked at buffer_[from .. to) already, and its
// result answers without a search.
bool Reader::indent_byte_within(uint32_t from, uint32_t to) {
  const int known = known_indent_byte(from, to);
  return known >= 0 ? known == 1 : search_indent_byte(from, to);
}

// A hard return ends a paragraph (hard_return) only when text follows before
// the next hard return; a return before a blank line, an indented line or a
// line that starts with a space is an ordinary line end.
void Reader::read_hard_return() {
  uint8_t next = byte_at(0);
  record_.value[0] = next == wp5::kFontGroup ? 1 : 0;
  if (single_indent_check(0)) return;
  record_.event = ev::line_end;
  if (next != ' ' && next != wp5::kTab && next != wp5::kIndent) {
    for (uint32_t at = 0; at < held_from(0); ++at) {
      uint8_t b = byte_at(at);
      if (is_letter_or_digit(b)) {
        record_.event = ev::hard_return;
        break;
      }
      if (b == wp5::kHardReturn) break;
    }
  }
  count_line();
}

// The return whose line single_indent_line announced; its byte was consumed
// by the call that announced it.
void Reader::produce_pending_return() {
  read_line_end();
  pending_line_end_ = false;
}

// A line that holds exactly one indent left of the text centre is an indented
// paragraph start: the writer puts the indent into the ruler. The walk steps
// over whole codes up to the end of the line, over the `held` bytes at most.
bool Reader::single_indent_walk(uint32_t from, uint32_t held) {
  const uint8_t* w = window() + pos_;
  uint16_t indents = 0;
  uint16_t column = 0;
  uint32_t at = from;
  while (at < held) {
    // Text, other bytes and single-byte codes: one byte each.
    at += walk_length(w + at, held - at);
    if (at >= held) break;
    uint8_t b = w[at];
    if (kByteClass[b] & kLineStop) break;
    // Codes may reach past the data held; byte_at reads 0 there.
    uint32_t step = 1;
    if (b == wp5::kIndent && byte_at(at + 10) == wp5::kIndent) {
      if (byte_at(at + 11) != wp5::kTab) {
        ++indents;
        column = column_at(at + 6);
      }
      step = wp5::fixed_code_size(wp5::kIndent);
    } else if (b >= wp5::kFirstVariableCode) {
      // A header or footer's end marker stands over the last four bytes of
      // its code.
      step =
          b == wp5::kHeaderFooterGroup && byte_at(at + 1) == wp5::kEndMarker ? 4 : code_size_at(at);
    } else if (b >= wp5::kFirstFixedCode) {
      step = kWalkStep[b - wp5::kFirstFixedCode];
    }
    at += step;
  }
  if (indents != 1 || column == 0) return false;
  int16_t centre = static_cast<int16_t>(
      format_.left_margin + (format_.page_width - format_.left_margin - format_.right_margin) / 2);
  if (column >= centre) return false;
  record_.event = ev::single_indent_line;
  record_.value[0] = static_cast<int16_t>(column);
  pending_line_end_ = true;
  return true;
}

// Whether buffer_[from .. to) may hold a C2h byte. A search goes on to the
// end of the data read into the buffer, read-ahead included, and the next one
// starts where it stopped: each byte is searched about once however many
// lines look ahead over it.
bool Reader::search_indent_byte(uint32_t from, uint32_t to) {
  IndentSearch& s = indent_search_;
  if (from < s.from || from > s.to || (s.found && s.at < from)) s = IndentSearch{from, from};
  if (!s.found && s.to < to) {
    const void* c = std::memchr(buffer_.data() + s.to, wp5::kIndent, data_end_ - s.to);
    if (c != nullptr) {
      s.found = true;
      s.at = static_cast<uint32_t>(static_cast<const uint8_t*>(c) - buffer_.data());
      s.to = s.at + 1;
    } else {
      s.to = data_end_;
    }
  }
  return s.found && s.at < to;
}

// The first text of the document is checked once for an indented first
// line, which makes the event an indented line start, with values and no
// text.
bool Reader::first_line_indented() {
  line_start_check_ = false;
  record_.text = window();
  clear_record();
  record_.event = ev::text;
  record_.text_length = 0;
  if (!single_indent_check(0)) return false;
  pending_line_end_ = false;  // no return precedes the first line
  return true;
}

void Reader::read_single_byte_code(uint8_t b) {
  consume(1);
  int16_t event = ev::no_event;
  switch (b) {
    case wp5::kJustifyOn:
      event = ev::justify_on;
      break;
    case wp5::kJustifyOff:
      event = ev::justify_off;
      break;
    case wp5::kEndOfAlignedText:
      // 83h ends text aligned by a tab or centring code; a flush-right code
      // right after it is told to the writer.
      event = ev::end_of_aligned_text;
      if (byte_at(0) == wp5::kTab && (byte_at(1) & wp5::kFlushRightMask) == wp5::kFlushRight) {
        record_.kind[1] = 1;
      }
      break;
    case wp5::kColumnsOn:
      event = ev::columns_on;
      break;
    case wp5::kColumnsOff:
      event = ev::columns_off;
      break;
    case wp5::kWidowOrphanOn:
      event = ev::widow_orphan_on;
      break;
    case wp5::kWidowOrphanOff:
      event = ev::widow_orphan_off;
      break;
    case wp5::kHardReturnSoftPage:
      event = ev::hard_return_soft_page;
      break;
    case wp5::kOldSoftHyphen:
      event = ev::soft_hyphen;
      break;
    case wp5::kSoftHyphen:
      event = ev::soft_hyphen;
      break;
    case wp5::kOldSoftPage:
      event = ev::soft_page;
      break;
    case wp5::kHardSpace:
      event = ev::hard_space;
      break;
    case wp5::kHardHyphenLineEnd:
      event = ev::hard_hyphen_line_end;
      break;
    case wp5::kHardHyphenPageEnd:
      event = ev::hard_hyphen_page_end;
      break;
    case wp5::kSoftHyphenLineEnd:
      event = ev::soft_hyphen_line_end;
      break;
    case wp5::kSoftHyphenPageEnd:
      event = ev::soft_hyphen_page_end;
      break;
    default:
      break;
  }
  record_.event = event;
}

// An unknown code reaches the writer as the decimal values of its bytes, each
// followed by a space; the first 127 bytes are rendered, all n are consumed.
void Reader::render_unknown(uint32_t n) {
  constexpr uint32_t kRenderedBytes = 127;
  char* out = reinterpret_cast<char*>(unknown_text_.data());
  size_t used = 0;
  for (uint32_t i = 0; i < n && i < kRenderedBytes; ++i) {
    used += static_cast<size_t>(
        std::snprintf(out + used, unknown_text_.size() - used, "%u ", unsigned{byte_at(i)}));
  }
  out[used] = '\0';
  record_.event = ev::unknown_code;
  record_.text = unknown_text_.data();
  consume(n);
}

}  // namespace wpread
