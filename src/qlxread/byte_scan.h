// Byte scans of the Quillex reader that run over whole lines of text: the
// bytes of a text run, and the line end and markers of the next line. They
// take sixteen bytes at a time; the result is the same as a byte-by-byte walk.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "console/vector16.h"
#include "formats/quillex.h"

namespace qlxread::scan {

using console::load16;
using console::marked_lanes;
using console::Marks16;
using console::Vector16;

// Text bytes: 32 to 127 but the hyphen, and in header and footer text but
// "$" (b - 32, wrapping, is below 96 exactly for 32 to 127).
constexpr bool is_text(uint8_t b, bool header) {
  return static_cast<uint8_t>(b - 32) < 96 && b != qlx::kHyphen && !(header && b == '$');
}

// is_text outside header and footer text, as a table: the first byte of a
// construct is looked up there.
inline constexpr auto kTextByte = [] {
  std::array<bool, 256> text{};
  for (int b = 0; b < 256; ++b)
    text[static_cast<size_t>(b)] = is_text(static_cast<uint8_t>(b), false);
  return text;
}();

// "<" stops a scan of text, though it is text: the reader looks at it, as it
// may begin a font reference ("<<0", digits, ">>").
constexpr uint8_t kLookAt = '<';

// The lanes of the sixteen bytes at p that end text or are to be looked at:
// bit i for p[i].
template <bool kHeader>
inline uint32_t text_stops16(const uint8_t* p) {
  const Vector16 v = load16(p);
  // The bytes taken as signed: 32 to 127 are exactly those not below 32, as
  // 128 to 255 are negative, so one comparison finds every byte outside.
#if defined(__SSE2__)
  // With SSE2 that comparison is the signed difference with 32, saturated:
  // it is negative exactly for those bytes, and the lanes are marked by
  // their sign bits alone.
  const __m128i below = _mm_subs_epi8(reinterpret_cast<__m128i>(v), _mm_set1_epi8(32));
  Marks16 stops =
      reinterpret_cast<Marks16>(below) | Marks16(v == qlx::kHyphen) | Marks16(v == kLookAt);
#else
  Marks16 stops = (Marks16(v) < 32) | Marks16(v == qlx::kHyphen) | Marks16(v == kLookAt);
#endif
  if constexpr (kHeader) stops |= Marks16(v == '$');
  return marked_lanes(stops);
}

// The number of text bytes at the start of p[0..n) before the first "<";
// in header and footer text (kHeader) "$" ends the text too.
template <bool kHeader>
inline size_t text_length_of(const uint8_t* p, size_t n) {
  size_t i = 0;
  for (size_t chunks = n / 16; chunks != 0; --chunks, i += 16) {
    const uint32_t lanes = text_stops16<kHeader>(p + i);
    if (lanes != 0) return i + static_cast<size_t>(std::countr_zero(lanes));
  }
  while (i < n && is_text(p[i], kHeader) && p[i] != kLookAt) ++i;
  return i;
}

// A line from its first byte: where its LF is (or n when p[0..n) has none),
// and whether a tab-stop marker or a Ctrl-K stands before that.
struct LineScan {
  size_t lf = 0;
  bool marker = false;
  bool ctrl_k = false;
};

inline LineScan scan_line(const uint8_t* p, size_t n) {
  static_assert(qlx::kLf <= 14 && qlx::kTabStopMarker <= 14 && qlx::kCtrlK <= 14);
  uint32_t markers = 0, ctrl_ks = 0;
  size_t i = 0;
  for (size_t chunks = n / 16; chunks != 0; --chunks, i += 16) {
    const Vector16 v = load16(p + i);
    // The three bytes looked for are below 15, and most chunks of a line hold
    // no such byte at all: one comparison passes them.
#if defined(__SSE2__)
    // With SSE2 the bytes taken as signed, less 15 and saturated, are
    // negative for those below 15 and for those of 128 and above, so that one
    // instruction marks them by their sign bits; a chunk marked only for the
    // latter takes the exact comparisons below and finds no byte there.
    const __m128i low = _mm_subs_epi8(reinterpret_cast<__m128i>(v), _mm_set1_epi8(15));
    if (marked_lanes(reinterpret_cast<Marks16>(low)) == 0) continue;
#else
    if (marked_lanes(Marks16(v <= 14)) == 0) continue;
#endif
    const uint32_t lf = marked_lanes(Marks16(v == qlx::kLf));
    uint32_t before = 0xFFFF;
    if (lf != 0) before = (1u << std::countr_zero(lf)) - 1;
    markers |= marked_lanes(Marks16(v == qlx::kTabStopMarker)) & before;
    ctrl_ks |= marked_lanes(Marks16(v == qlx::kCtrlK)) & before;
    if (lf != 0) return {i + static_cast<size_t>(std::countr_zero(lf)), markers != 0, ctrl_ks != 0};
  }
  for (; i < n && p[i] != qlx::kLf; ++i) {
    if (p[i] == qlx::kTabStopMarker) markers = 1;
    if (p[i] == qlx::kCtrlK) ctrl_ks = 1;
  }
  return {i, markers != 0, ctrl_ks != 0};
}

}  // namespace qlxread::scan
