// Sixteen bytes as one vector, for the readers' scans over runs of text. The
// compiler turns the byte-wise operations on Vector16 into SIMD instructions
// (SSE2, NEON) where the machine has them; on other machines they stay plain
// byte operations with the same results.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace console {

using Vector16 = uint8_t __attribute__((vector_size(16)));
// A comparison of two Vector16 gives FFh in each lane where it holds, 0 elsewhere.
using Marks16 = int8_t __attribute__((vector_size(16)));

inline Vector16 load16(const uint8_t* p) {
  Vector16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// One bit per lane of a comparison result: bit i for lane i.
inline uint32_t marked_lanes(Marks16 marks) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(marks)));
#else
  uint8_t lanes[16];
  std::memcpy(lanes, &marks, sizeof lanes);
  uint32_t bits = 0;
  for (uint32_t i = 0; i < 16; ++i) bits |= (lanes[i] != 0 ? 1u : 0u) << i;
  return bits;
#endif
}

}  // namespace console
