// Code page 437 bytes 128-255 as WordPerfect characters (character set and
// number), for the extended character code C0.
#pragma once

#include <array>
#include <cstdint>

namespace wpwrite {

struct WpCharacter {
  uint8_t set;
  uint8_t number;
};

namespace detail {
// Bytes 246, 250 and 255 are handed on as states of their own, never as
// extended characters; 250 and 255 hold 0,0.
inline constexpr std::array<WpCharacter, 128> kCp437ToWordPerfect = {{
    {1, 38}, {1, 71}, {1, 41}, {1, 29}, {1, 31}, {1, 33}, {1, 35}, {1, 39},  // 128-135
    {1, 43}, {1, 45}, {1, 47}, {1, 53}, {1, 51}, {1, 55}, {1, 30}, {1, 34},  // 136-143
    {1, 40}, {1, 37}, {1, 36}, {1, 61}, {1, 63}, {1, 65}, {1, 69}, {1, 73},  // 144-151
    {1, 75}, {1, 62}, {1, 70}, {4, 19}, {4, 11}, {4, 12}, {4, 13}, {4, 14},  // 152-159
    {1, 27}, {1, 49}, {1, 59}, {1, 67}, {1, 57}, {1, 56}, {4, 15}, {4, 16},  // 160-167
    {4, 8},  {5, 16}, {5, 17}, {4, 17}, {4, 18}, {4, 7},  {4, 9},  {4, 10},  // 168-175
    {3, 0},  {3, 1},  {3, 2},  {3, 9},  {3, 16}, {3, 40}, {3, 44}, {3, 35},  // 176-183
    {3, 31}, {3, 27}, {3, 20}, {3, 22}, {3, 23}, {3, 36}, {3, 32}, {3, 11},  // 184-191
    {3, 13}, {3, 17}, {3, 15}, {3, 14}, {3, 8},  {3, 18}, {3, 38}, {3, 42},  // 192-199
    {3, 24}, {3, 21}, {3, 28}, {3, 26}, {3, 25}, {3, 19}, {3, 29}, {3, 45},  // 200-207
    {3, 41}, {3, 43}, {3, 39}, {3, 37}, {3, 33}, {3, 30}, {3, 34}, {3, 46},  // 208-215
    {3, 47}, {3, 12}, {3, 10}, {3, 3},  {3, 7},  {3, 4},  {3, 6},  {3, 5},   // 216-223
    {8, 1},  {8, 3},  {8, 6},  {8, 33}, {8, 36}, {8, 37}, {8, 25}, {8, 41},  // 224-231
    {8, 44}, {8, 16}, {8, 50}, {8, 9},  {6, 19}, {8, 45}, {6, 15}, {6, 16},  // 232-239
    {6, 14}, {6, 1},  {6, 3},  {6, 2},  {7, 0},  {7, 1},  {6, 8},  {6, 13},  // 240-247
    {6, 36}, {6, 34}, {0, 0},  {5, 14}, {4, 21}, {4, 20}, {4, 2},  {0, 0},   // 248-255
}};

}  // namespace detail

// Bytes below 128 are not extended characters and give {0, byte}. Inline,
// as every extended character of a document asks.
inline WpCharacter wp_character(uint8_t byte) {
  return byte < 128 ? WpCharacter{0, byte} : detail::kCp437ToWordPerfect[byte - 128];
}

}  // namespace wpwrite
