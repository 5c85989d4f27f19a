// WordPerfect characters to Quillex text, and code page 437 bytes back to
// WordPerfect characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/character_tables.h"
#include "formats/utf8.h"

namespace {

using formats::quillex_text;

std::string text_of(uint8_t set, uint8_t number) {
  const formats::QuillexText& t = quillex_text(set, number);
  return std::string(reinterpret_cast<const char*>(t.bytes), t.length);
}

TEST(CharacterSets, NamedCharacters) {
  struct Case {
    uint8_t set, number;
    const char* quillex;
    bool substituted;
  };
  const Case cases[] = {
      // ASCII, and numbers of set 0 outside it.
      {0, 0x41, "A", false},
      {0, 0x20, " ", false},
      {0, 0x7E, "~", false},
      {0, 0x1F, "\xA9", true},
      {0, 0x7F, "\xA9", true},
      // Characters code page 437 has.
      {1, 23, "\xE1", false},  // sharp s, not Greek beta's byte by accident
      {1, 14, "\xF8", false},  // degree
      {6, 36, "\xF8", false},  // degree again
      {6, 37, "\xE6", false},  // micro sign
      {6, 20, "\xAA", false},  // not sign
      {7, 4, "\xFB", false},   // square root
      {4, 46, "\xFE", false},  // black square
      {6, 94, "\xFE", false},  // black square
      {8, 11, "\xEE", false},  // epsilon
      {6, 2, "\xF3", false},   // less than or equal, not swapped
      {6, 3, "\xF2", false},   // greater than or equal
      {6, 226, "+", false},    // set 6 plus
      {6, 227, "-", false},    // set 6 minus
      {6, 228, "=", false},    // set 6 equals
      {6, 229, "*", false},    // set 6 asterisk
      {1, 41, "\x82", false},  // e acute
      {3, 47, "\xD8", false},  // box drawing
      {8, 1, "\xE0", false},   // alpha
      {5, 16, "\xA9", false},  // reversed not sign: the substitute's own character
      // Fallbacks: never F6h (hard hyphen), FAh (hard space) or a control byte.
      {6, 8, "/", false},      // division sign
      {6, 32, "\xF9", false},  // middle dot
      {4, 28, "'", false},     // right single quote: appellee's
      {1, 9, "'", false},      // comma above, typed alone as an apostrophe
      {4, 29, "'", false},     // left single quote
      {4, 31, "\"", false},    // right double quote
      {4, 32, "\"", false},    // left double quote
      {4, 33, "-", false},     // en dash
      {4, 34, "-", false},     // em dash
      {4, 56, "...", false},   // ellipsis
      {4, 6, "S", false},      // section sign
      {4, 0, "\xF9", false},   // bullet
      {1, 81, "o", false},     // o with stroke: gor
      {1, 80, "O", false},     // O with stroke
      {1, 99, "c", false},     // Czech c with caron
      {1, 171, "r", false},    // Czech r with caron
      {1, 166, "OE", false},   // ligature OE
      {3, 48, "\xC4", false},  // box drawing half line to the whole line
      {3, 78, "\xC5", false},  // a heavy and light cross to the light cross
      {8, 3, "\xE1", false},   // Greek beta to the sharp s it looks like
      // Substitutes: characters code page 437 has no fallback for, unmapped
      // numbers and the sets beyond the table.
      {6, 186, "\xA9", true},  // not less than or equal: never the sign it negates
      {2, 2, "\xA9", true},    // a spacing diacritic: never a space that splits the word
      {10, 0, "\xA9", true},   // Cyrillic
      {9, 0, "\xA9", true},    // Hebrew
      {2, 27, "'''", false},   // triple prime
      {1, 255, "\xA9", true},
      {12, 5, "\xA9", true},
      {15, 0, "\xA9", true},
      {255, 255, "\xA9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.set) + "," + std::to_string(c.number));
    EXPECT_EQ(text_of(c.set, c.number), c.quillex);
    EXPECT_EQ(quillex_text(c.set, c.number).substituted, c.substituted);
  }
}

// Whatever a character becomes, it is never a byte Quillex reads as layout:
// a control byte, 7Fh, F6h (hard hyphen), FAh (hard space) or FFh (fill
// space); and only the reversed not sign shares the substitute byte.
TEST(CharacterSets, NoCharacterWritesALayoutByte) {
  for (int set = 0; set < 256; ++set) {
    for (int number = 0; number < 256; ++number) {
      const auto& t = quillex_text(static_cast<uint8_t>(set), static_cast<uint8_t>(number));
      ASSERT_GE(t.length, 1);
      ASSERT_LE(t.length, 3);
      for (int i = 0; i < t.length; ++i) {
        const uint8_t b = t.bytes[i];
        EXPECT_TRUE(b >= 0x20 && b != 0x7F && b != 0xF6 && b != 0xFA && b != 0xFF)
            << set << "," << number;
        if (t.length > 1) {
          EXPECT_LT(b, 0x7F) << set << "," << number;
        }
      }
      if (!t.substituted && t.bytes[0] == formats::kSubstituteByte) {
        EXPECT_TRUE(set == 5 && number == 16) << set << "," << number;
      }
    }
  }
}

// Each code page 437 byte 80h-FFh but the three Quillex layout bytes is the
// WordPerfect character that reads back as the same byte.
TEST(CharacterSets, Cp437BytesComeBackFromWordPerfect) {
  for (int b = 0x80; b < 0x100; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const formats::WpCharacter c = formats::wp_character_of_cp437(byte);
    if (b == 0xF6 || b == 0xFA || b == 0xFF) {
      EXPECT_EQ(c.set, 0);
      EXPECT_EQ(c.number, 0);
      continue;
    }
    EXPECT_EQ(text_of(c.set, c.number), std::string(1, static_cast<char>(byte))) << b;
  }
  // The bytes the earlier table wrote as the wrong character.
  EXPECT_EQ(formats::wp_character_of_cp437(0xE1).set, 1);  // sharp s, not beta
  EXPECT_EQ(formats::wp_character_of_cp437(0xE1).number, 23);
  EXPECT_EQ(formats::wp_character_of_cp437(0xE6).set, 6);  // micro sign, not mu
  EXPECT_EQ(formats::wp_character_of_cp437(0xE6).number, 37);
  EXPECT_EQ(formats::wp_character_of_cp437(0xAA).set, 6);  // not sign
  EXPECT_EQ(formats::wp_character_of_cp437(0xAA).number, 20);
}

TEST(CharacterSets, UnicodeToWordPerfect) {
  struct Case {
    char32_t code;
    uint8_t set, number;
  };
  const Case cases[] = {
      {U'A', 0, 65},      {U'\u00DF', 1, 23}, {U'\u00E9', 1, 41}, {U'\u03B2', 8, 3},
      {U'\u2019', 4, 28}, {U'\u201C', 4, 32}, {U'\u2014', 4, 34}, {U'\u2026', 4, 56},
      {U'\u010D', 1, 99}, {U'\u00F8', 1, 81}, {U'\u05D0', 9, 0},
  };
  for (const Case& c : cases) {
    const auto wp = formats::wp_character_of_unicode(c.code);
    ASSERT_TRUE(wp.has_value()) << static_cast<uint32_t>(c.code);
    EXPECT_EQ(wp->set, c.set) << static_cast<uint32_t>(c.code);
    EXPECT_EQ(wp->number, c.number) << static_cast<uint32_t>(c.code);
    EXPECT_EQ(formats::wp_unicode(wp->set, wp->number)[0], c.code);
  }
  EXPECT_FALSE(formats::wp_character_of_unicode(U'\U0001F600').has_value());
  EXPECT_FALSE(formats::wp_character_of_unicode(U'\u0007').has_value());
}

}  // namespace

namespace {

TEST(Utf8Text, HowTheTextIsTold) {
  struct Case {
    const char* bytes;
    bool cut_at_end;
    bool utf8;
  };
  const Case cases[] = {
      {"plain ASCII", false, false},               // no byte above 127: code page 437 as ever
      {"caf\xc3\xa9", false, true},                // e acute
      {"\xe2\x80\x9cq\xe2\x80\x9d", false, true},  // typographic quotes
      {"\xf0\x9f\x98\x80", false, true},           // four bytes
      {"caf\x82", false, false},                   // code page 437 e acute
      {"\xc3\xa9 \x82", false, false},             // one stray byte makes it code page 437
      {"\xc0\xaf", false, false},                  // overlong
      {"\xed\xa0\x80", false, false},              // a surrogate
      {"\xf4\x90\x80\x80", false, false},          // past 10FFFFh
      {"\xe2\x80", false, false},                  // cut at the end of the file
      {"\xc3\xa9\xe2\x80", true, true},            // cut at the end of the window
      {"\xc3\xa9\xe0\x80", true, false},           // cut, and overlong already
      {"\xe2", true, true},                        // only a lead byte, at the window end
  };
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const uint8_t*>(c.bytes);
    EXPECT_EQ(formats::utf8_text(p, std::strlen(c.bytes), c.cut_at_end), c.utf8) << c.bytes;
  }
}

}  // namespace
