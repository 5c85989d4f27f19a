// WordPerfect character sets to code page 437.
#include "wpread/character_sets.h"

#include <gtest/gtest.h>

namespace {

using wpread::translate_character;

// Spot checks of single characters, many at the edges of a set's range. An expected 0 means no
// translation: in set 0, 20h and 7Eh stand for themselves, while 1Fh and 7Fh give 0. Set 255
// checks a number far beyond the sets counted below.
TEST(CharacterSets, Entries) {
  struct Case {
    uint8_t set, number, cp437;
  };
  const Case cases[] = {
      {0, 0x41, 0x41}, {0, 0x20, 0x20}, {0, 0x7E, 0x7E}, {0, 0x1F, 0},  {0, 0x7F, 0},
      {0, 0xC1, 0},    {1, 41, 0x82},   {1, 27, 0xA0},   {1, 75, 0x98}, {1, 26, 0},
      {1, 76, 0},      {1, 255, 0},     {2, 0, 0},       {2, 27, 0},    {3, 0, 0xB0},
      {3, 47, 0xD8},   {3, 48, 0},      {3, 87, 0},      {3, 88, 0},    {4, 2, 0xFE},
      {4, 9, 0xAE},    {4, 10, 0xAF},   {4, 21, 0xFC},   {4, 78, 0},    {5, 14, 0xFB},
      {5, 17, 0xAA},   {5, 34, 0},      {6, 1, 0xF1},    {6, 72, 0xED}, {6, 77, 0xAE},
      {6, 78, 0xAF},   {6, 218, 0},     {7, 0, 0xF4},    {7, 1, 0xF5},  {7, 2, 0},
      {8, 1, 0xE0},    {8, 45, 0xED},   {8, 50, 0xEA},   {8, 206, 0},   {9, 0, 0},
      {10, 101, 0},    {11, 0, 0},      {12, 5, 0},      {255, 1, 0},
  };
  for (const Case& c : cases) {
    // int{} makes the uint8_t values print as numbers instead of characters.
    EXPECT_EQ(translate_character(c.set, c.number), c.cp437) << int{c.set} << "," << int{c.number};
  }
}

// Every set's non-zero entries, counted over all 256 numbers: catches a table
// entry typed at the wrong number or dropped.
TEST(CharacterSets, NonZeroEntriesPerSet) {
  // Indexed by set number. The 95 of set 0 matches the range 20h to 7Eh: 126 - 32 + 1.
  const int expected[13] = {95, 33, 0, 48, 16, 3, 14, 2, 13, 0, 0, 0, 0};
  for (int set = 0; set <= 12; ++set) {
    int count = 0;
    for (int n = 0; n < 256; ++n) {
      count += translate_character(static_cast<uint8_t>(set), static_cast<uint8_t>(n)) != 0;
    }
    EXPECT_EQ(count, expected[set]) << set;
  }
}

}  // namespace
