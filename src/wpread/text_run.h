// The byte classes of the document area and the sixteen-byte scan of a text
// run.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "console/vector16.h"
#include "formats/wp5.h"

namespace wpread::text_run {

namespace wp5 = formats::wp5;

// A byte-class table: the text run and the single-indent walk classify every
// byte of the document, so each byte's role is looked up once, not tested
// against a chain of ranges.
constexpr uint8_t kRunText = 1;   // a text run takes the byte unchanged
constexpr uint8_t kLineStop = 2;  // the single-indent walk ends before the byte
constexpr uint8_t kWalkCode = 4;  // the walk steps over a code that starts here

constexpr std::array<uint8_t, 256> make_byte_classes() {
  std::array<uint8_t, 256> classes{};
  for (int b = wp5::kFirstTextByte; b < wp5::kFirstFunctionCode; ++b) classes[b] = kRunText;
  classes[wp5::kHyphen] = 0;  // a hyphen is an event of its own
  for (int b : {wp5::kHardReturn, wp5::kSoftReturn}) classes[b] = kLineStop;
  // The hyphens at a line or page end (AAh-AEh) end a line as a return does.
  for (int b = wp5::kHardHyphenLineEnd; b <= wp5::kSoftHyphenPageEnd; ++b) classes[b] = kLineStop;
  // The walk steps over C0h-C6h whole; C7h-CFh are single bytes to it.
  for (int b = wp5::kExtendedCharacter; b <= wp5::kEndOfIndent; ++b) classes[b] = kWalkCode;
  for (int b = wp5::kFirstVariableCode; b <= 0xFF; ++b) classes[b] = kWalkCode;
  return classes;
}

inline constexpr std::array<uint8_t, 256> kByteClass = make_byte_classes();

// One bit per byte of p[0..16) that ends a text run: read as signed bytes,
// the text bytes 20h-7Fh are exactly the bytes above 1Fh (80h-FFh are
// negative); a hyphen lane is above 1Fh too, and the exclusive or takes it
// out again.
[[gnu::always_inline]] inline uint32_t text_stops(const uint8_t* p) {
  using console::Marks16;
  const Marks16 v = Marks16(console::load16(p));
  return console::marked_lanes((v > 0x1F) ^ (v == wp5::kHyphen)) ^ 0xFFFF;
}

// The end of the text bytes (20h-7Fh other than 2Dh) that start at p, at
// most at end. Documents are mostly text, so the text run takes them sixteen
// bytes at a time. Mostly the window holds far more than a run of text: four
// steps of sixteen go without a test of the end between them while 64 bytes
// are left, and a run of a few dozen bytes ends in the first two or three.
[[gnu::always_inline]] inline uint8_t* text_end(uint8_t* p, const uint8_t* end) {
  for (; end - p >= 64; p += 64) {
    if (const uint32_t stops = text_stops(p); stops != 0) return p + std::countr_zero(stops);
    if (const uint32_t stops = text_stops(p + 16); stops != 0)
      return p + 16 + std::countr_zero(stops);
    if (const uint32_t stops = text_stops(p + 32); stops != 0)
      return p + 32 + std::countr_zero(stops);
    if (const uint32_t stops = text_stops(p + 48); stops != 0)
      return p + 48 + std::countr_zero(stops);
  }
  for (; end - p >= 16; p += 16) {
    const uint32_t stops = text_stops(p);
    if (stops != 0) return p + std::countr_zero(stops);
  }
  while (p < end && (kByteClass[*p] & kRunText) != 0) ++p;
  return p;
}

}  // namespace wpread::text_run
