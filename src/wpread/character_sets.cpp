// The WordPerfect 5.x character sets 1-10 as code page 437 tables. Set 0 is
// ASCII; sets 11 and above (Japanese, user-defined) have no equivalent.
#include "wpread/character_sets.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace wpread {

namespace {

struct Pair {
  uint8_t number;
  uint8_t cp437;
};

// One set's table at its full size, 0 wherever code page 437 lacks the character.
template <std::size_t Size>
constexpr std::array<uint8_t, Size> make_set(std::initializer_list<Pair> pairs) {
  std::array<uint8_t, Size> table{};
  for (Pair p : pairs) table[p.number] = p.cp437;
  return table;
}

// Set 1, multinational: accented Latin letters.
constexpr auto kSet1 = make_set<256>({
    {27, 0xA0}, {29, 0x83}, {30, 0x8E}, {31, 0x84}, {33, 0x85}, {34, 0x8F}, {35, 0x86},
    {36, 0x92}, {37, 0x91}, {38, 0x80}, {39, 0x87}, {40, 0x90}, {41, 0x82}, {43, 0x88},
    {45, 0x89}, {47, 0x8A}, {49, 0xA1}, {51, 0x8C}, {53, 0x8B}, {55, 0x8D}, {56, 0xA5},
    {57, 0xA4}, {59, 0xA2}, {61, 0x93}, {62, 0x99}, {63, 0x94}, {65, 0x95}, {67, 0xA3},
    {69, 0x96}, {70, 0x9A}, {71, 0x81}, {73, 0x97}, {75, 0x98},
});

// Set 2, phonetic: nothing in code page 437.
constexpr auto kSet2 = make_set<28>({});

// Set 3, box drawing.
constexpr auto kSet3 = make_set<88>({
    {0, 0xB0},  {1, 0xB1},  {2, 0xB2},  {3, 0xDB},  {4, 0xDD},  {5, 0xDF},  {6, 0xDE},  {7, 0xDC},
    {8, 0xC4},  {9, 0xB3},  {10, 0xDA}, {11, 0xBF}, {12, 0xD9}, {13, 0xC0}, {14, 0xC3}, {15, 0xC2},
    {16, 0xB4}, {17, 0xC1}, {18, 0xC5}, {19, 0xCD}, {20, 0xBA}, {21, 0xC9}, {22, 0xBB}, {23, 0xBC},
    {24, 0xC8}, {25, 0xCC}, {26, 0xCB}, {27, 0xB9}, {28, 0xCA}, {29, 0xCE}, {30, 0xD5}, {31, 0xB8},
    {32, 0xBE}, {33, 0xD4}, {34, 0xD6}, {35, 0xB7}, {36, 0xBD}, {37, 0xD3}, {38, 0xC6}, {39, 0xD2},
    {40, 0xB5}, {41, 0xD0}, {42, 0xC7}, {43, 0xD1}, {44, 0xB6}, {45, 0xCF}, {46, 0xD7}, {47, 0xD8},
});

// Set 4, typographic symbols.
constexpr auto kSet4 = make_set<79>({
    {2, 0xFE},
    {7, 0xAD},
    {8, 0xA8},
    {9, 0xAE},
    {10, 0xAF},
    {11, 0x9C},
    {12, 0x9D},
    {13, 0x9E},
    {14, 0x9F},
    {15, 0xA6},
    {16, 0xA7},
    {17, 0xAB},
    {18, 0xAC},
    {19, 0x9B},
    {20, 0xFD},
    {21, 0xFC},
});

// Set 5, iconic symbols.
constexpr auto kSet5 = make_set<35>({{14, 0xFB}, {16, 0xA9}, {17, 0xAA}});

// Set 6, mathematical symbols.
constexpr auto kSet6 = make_set<219>({
    {1, 0xF1},
    {2, 0xF2},
    {3, 0xF3},
    {8, 0xF6},
    {13, 0xF7},
    {14, 0xF0},
    {15, 0xEE},
    {16, 0xEF},
    {19, 0xEC},
    {34, 0xF9},
    {36, 0xF8},
    {72, 0xED},
    {77, 0xAE},
    {78, 0xAF},
});

// Set 7, mathematical extension: the two halves of the integral sign.
constexpr auto kSet7 = make_set<223>({{0, 0xF4}, {1, 0xF5}});

// Set 8, Greek.
constexpr auto kSet8 = make_set<207>({
    {1, 0xE0},
    {3, 0xE1},
    {6, 0xE2},
    {9, 0xEB},
    {16, 0xE9},
    {25, 0xE6},
    {33, 0xE3},
    {36, 0xE4},
    {37, 0xE5},
    {41, 0xE7},
    {44, 0xE8},
    {45, 0xED},
    {50, 0xEA},
});

// Sets 9 (Hebrew) and 10 (Cyrillic): nothing in code page 437.
constexpr auto kSet9 = make_set<44>({});
constexpr auto kSet10 = make_set<102>({});

// Sets 0-10 in one table of 256 entries a set, so that a character is one
// look-up: set 0 (ASCII) holds the printable characters 20h-7Eh, the other
// sets their own tables, and every number past a set's end is 0.
constexpr std::array<std::array<uint8_t, 256>, 11> make_character_table() {
  std::array<std::array<uint8_t, 256>, 11> table{};
  for (int n = 0x20; n <= 0x7E; ++n) table[0][n] = static_cast<uint8_t>(n);
  const auto put = [&table](std::size_t set, const auto& entries) {
    for (std::size_t n = 0; n < entries.size(); ++n) table[set][n] = entries[n];
  };
  put(1, kSet1);
  put(2, kSet2);
  put(3, kSet3);
  put(4, kSet4);
  put(5, kSet5);
  put(6, kSet6);
  put(7, kSet7);
  put(8, kSet8);
  put(9, kSet9);
  put(10, kSet10);
  return table;
}

}  // namespace

constinit const std::array<std::array<uint8_t, 256>, 11> kCharacterTable = make_character_table();

}  // namespace wpread
