// WordPerfect 5.x fixed-length codes C0h-CFh: each has a known length and ends
// with a copy of its first byte.
#include "wpread/reader.h"

namespace wpread {

namespace {

constexpr uint32_t kUnknownFixedSearch = 24;

}  // namespace

// The attribute switches (C3h, C4h), which have no values, read_event takes
// before it comes here.
void Reader::read_fixed_code(uint8_t code) {
  clear_record();
  switch (code) {
    case wp5::kExtendedCharacter:
      read_extended_character();
      return;
    case wp5::kTab:
      read_tab_code();
      consume(wp5::fixed_code_size(code));
      return;
    case wp5::kIndent: {  // indent; bit 0 of the flags: from both margins
      uint8_t flags = byte_at(1);
      record_.event = (flags & 0x01) ? ev::indent_left_right : ev::indent;
      record_.kind[0] = (flags & 0x10) ? 1 : 0;
      record_.value[0] = static_cast<int16_t>(column_at(6));
      consume(wp5::fixed_code_size(code));
      return;
    }
    case wp5::kBlockProtect:
      record_.event = ev::block_protect;
      record_.kind[0] = byte_at(1) == 0 ? 1 : 0;
      consume(wp5::fixed_code_size(code));
      return;
    case wp5::kEndOfIndent:
      record_.event = ev::end_of_indent;
      consume(wp5::fixed_code_size(code));
      return;
    case wp5::kHyphenationDisplay:
      record_.event = ev::hyphenation_display_character;
      consume(wp5::fixed_code_size(code));
      return;
    default:
      break;
  }
  // C8h-CFh: not defined by WordPerfect 5.x. Their length is not known, so the
  // next byte equal to the code byte is taken as their end.
  messages_.notice("Unknown WordPerfect fixed-length code encountered");
  for (uint32_t k = 1; k <= kUnknownFixedSearch; ++k) {
    if (byte_at(k) == code) {
      render_unknown(k + 1);
      return;
    }
  }
  shell::fatal(shell::Fault::unknown_code);
}

void Reader::read_extended_character() {
  const formats::QuillexText& t = formats::quillex_text(byte_at(2), byte_at(1));
  if (t.length == 1) {
    record_.event = ev::extended_character;
    record_.value[0] = t.bytes[0];
  } else {
    record_.event = ev::text;
    record_.text = t.bytes;
    record_.text_length = t.length;
  }
  substituted_characters_ += t.substituted;
  consume(wp5::fixed_code_size(wp5::kExtendedCharacter));
}

// C1h carries tabs, centring, flush right and decimal alignment, told apart
// by the top bits of its flag byte.
void Reader::read_tab_code() {
  uint8_t flags = byte_at(1);
  record_.kind[0] = (flags & 0x10) ? 1 : 0;
  record_.value[0] = static_cast<int16_t>(column_at(4));
  if ((flags & wp5::kFlushRightMask) == wp5::kFlushRight) {
    record_.event = ev::flush_right;
  } else if ((flags & wp5::kTabKindMask) == wp5::kTabLeft) {
    record_.event = ev::tab_left;
  } else if ((flags & wp5::kTabKindMask) == wp5::kTabCentre) {
    record_.event = (flags & 0x08) ? ev::tab_center : ev::center_on_margins;
  } else if ((flags & wp5::kTabKindMask) == wp5::kTabRight) {
    record_.event = ev::tab_right;
  } else if (flags == wp5::kCentreOnPosition) {
    // Centred on the position: the text starts half its width to the left.
    record_.event = ev::center_on_position;
    int16_t half =
        static_cast<int16_t>(count_centred_characters(wp5::fixed_code_size(wp5::kTab)) / 2);
    record_.value[1] = half;
    record_.value[0] = record_.value[0] > half ? static_cast<int16_t>(record_.value[0] - half) : 0;
  } else {
    record_.event = ev::tab_decimal;
  }
}

uint16_t Reader::count_centred_characters(uint32_t from) const {
  uint16_t count = 0;
  uint32_t held = held_from(0);
  uint32_t at = from;
  while (at < held) {
    uint8_t b = byte_at(at);
    if (b >= wp5::kFirstTextByte && b <= wp5::kFirstFunctionCode) {  // includes the hyphen 2Dh
      ++count;
      at += 1;
    } else if (b == wp5::kExtendedCharacter) {
      ++count;
      at += wp5::fixed_code_size(b);
    } else if (b == wp5::kAttributeOn || b == wp5::kAttributeOff) {
      at += wp5::fixed_code_size(b);
    } else if (b == wp5::kFontGroup) {
      at += code_size_at(at);
    } else if (b == wp5::kSoftHyphen) {
      at += 1;
    } else {
      break;
    }
  }
  return count;
}

}  // namespace wpread
