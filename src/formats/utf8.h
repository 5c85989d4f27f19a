// UTF-8, the plain text of Linux today, as qlx2wp tells it from code page 437
// text and reads it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

// The length of the UTF-8 sequence at p (at most `available` bytes there)
// and its code point in `code`: 0 when the bytes are no well-formed sequence
// (a stray continuation byte, an overlong form, a surrogate, a code point
// past 10FFFFh) or it runs past the bytes available.
constexpr int utf8_sequence(const uint8_t* p, size_t available, char32_t& code) {
  const uint8_t b = p[0];
  int length;
  char32_t c;
  char32_t least;
  if (b < 0x80) {
    code = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    length = 2, c = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, c = b & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (available < static_cast<size_t>(length)) return 0;
  for (int i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  code = c;
  return length;
}

// Whether a text is UTF-8: its bytes above 127 all form well-formed UTF-8
// sequences, and there is one at least. The bytes are the start of the text
// (the first window the reader holds); a sequence that the end of them cuts
// counts as well-formed when its bytes so far are.
constexpr bool utf8_text(const uint8_t* p, size_t n, bool cut_at_end) {
  bool any = false;
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t code = 0;
    const int length = utf8_sequence(p + i, n - i, code);
    if (length == 0) {
      // Cut by the end: well-formed if it is when completed with the
      // smallest continuation bytes that make it valid.
      if (!cut_at_end || n - i >= 4) return false;
      uint8_t padded[4] = {p[i], 0, 0, 0};
      for (size_t k = 1; k < 4; ++k) padded[k] = i + k < n ? p[i + k] : 0;
      const uint8_t lead = p[i];
      // The least continuation that keeps the form valid after the lead.
      const uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
      for (size_t k = n - i; k < 4; ++k) padded[k] = k == 1 ? low : 0x80;
      if (utf8_sequence(padded, 4, code) == 0) return false;
      return true;
    }
    any = any || length > 1;
    i += static_cast<size_t>(length);
  }
  return any;
}

}  // namespace formats
