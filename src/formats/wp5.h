// What both directions know of the WordPerfect 5.x document area: the names
// of its function codes, the sizes of its fixed-length codes, and the group
// and subfunction numbers of its variable-length codes.
//
// The document area is a stream of bytes of four kinds:
//   00h-1Fh  control bytes (returns, page breaks, the page number character)
//   20h-7Fh  text, as in ASCII
//   80h-BFh  single-byte function codes (hyphens, hard space, justification)
//   C0h-CFh  fixed-length codes: the code byte, data, the code byte again;
//            WordPerfect 5.x defines C0h-C7h, each with its own size
//   D0h-FFh  variable-length codes: group byte, subfunction, a length word n,
//            n bytes that end with copies of n, the subfunction and the group
#pragma once

#include <array>
#include <cstdint>

namespace formats::wp5 {

// ---- The file header and the prefix ----

// The 16-byte header: the signature, the offset of the document area, the
// product and file type, the major and minor version, the encryption word.
inline constexpr std::array<uint8_t, 4> kSignature = {0xFF, 'W', 'P', 'C'};
inline constexpr uint32_t kHeaderSize = 16;
inline constexpr uint8_t kProductWordPerfect = 1;
inline constexpr uint8_t kFileTypeDocument = 0x0A;
// An index block of the prefix: a flag word, the entry count, the block's
// size and the offset of the next block, then its packet entries (type,
// length, offset).
inline constexpr uint32_t kIndexBlockSize = 50;
inline constexpr uint32_t kPacketEntrySize = 10;

// ---- Control bytes and single-byte function codes ----

inline constexpr uint8_t kPageNumberCharacter = 0x02;
inline constexpr uint8_t kHardReturn = 0x0A;
inline constexpr uint8_t kSoftPage = 0x0B;
inline constexpr uint8_t kHardPage = 0x0C;
inline constexpr uint8_t kSoftReturn = 0x0D;
// The text byte of a plain hyphen: an event of its own, as a line may wrap
// after it.
inline constexpr uint8_t kHyphen = 0x2D;
inline constexpr uint8_t kFirstTextByte = 0x20;
inline constexpr uint8_t kFirstFunctionCode = 0x80;

inline constexpr uint8_t kJustifyOn = 0x81;
inline constexpr uint8_t kJustifyOff = 0x82;
// Ends text aligned by a tab, centring or flush-right code.
inline constexpr uint8_t kEndOfAlignedText = 0x83;
inline constexpr uint8_t kColumnsOn = 0x87;
inline constexpr uint8_t kColumnsOff = 0x88;
inline constexpr uint8_t kWidowOrphanOn = 0x8A;
inline constexpr uint8_t kWidowOrphanOff = 0x8B;
inline constexpr uint8_t kHardReturnSoftPage = 0x8C;
// The soft hyphen and soft page of older documents; read as ACh and 0Bh.
inline constexpr uint8_t kOldSoftHyphen = 0x94;
inline constexpr uint8_t kOldSoftPage = 0x95;
inline constexpr uint8_t kHardSpace = 0xA0;
inline constexpr uint8_t kHardHyphen = 0xA9;
// A hyphen at the end of a line or page: stands for the hyphen and the
// soft return (or soft page) after it together.
inline constexpr uint8_t kHardHyphenLineEnd = 0xAA;
inline constexpr uint8_t kHardHyphenPageEnd = 0xAB;
inline constexpr uint8_t kSoftHyphen = 0xAC;
inline constexpr uint8_t kSoftHyphenLineEnd = 0xAD;
inline constexpr uint8_t kSoftHyphenPageEnd = 0xAE;

// ---- Fixed-length codes ----

inline constexpr uint8_t kExtendedCharacter = 0xC0;  // character number, character set
inline constexpr uint8_t kTab = 0xC1;                // tabs, centring, flush right, alignment
inline constexpr uint8_t kIndent = 0xC2;
inline constexpr uint8_t kAttributeOn = 0xC3;
inline constexpr uint8_t kAttributeOff = 0xC4;
inline constexpr uint8_t kBlockProtect = 0xC5;
inline constexpr uint8_t kEndOfIndent = 0xC6;
inline constexpr uint8_t kHyphenationDisplay = 0xC7;
inline constexpr uint8_t kFirstFixedCode = 0xC0;
inline constexpr uint8_t kLastDefinedFixedCode = 0xC7;
inline constexpr uint8_t kLastFixedCode = 0xCF;

// The size of each defined fixed-length code C0h-C7h, both code bytes
// included. The fuzz seed script reads this line.
inline constexpr std::array<uint8_t, 8> kFixedCodeSize = {4, 9, 11, 3, 3, 5, 6, 7};

constexpr bool is_defined_fixed_code(uint8_t code) {
  return code >= kFirstFixedCode && code <= kLastDefinedFixedCode;
}
// The size of a defined fixed-length code.
constexpr uint8_t fixed_code_size(uint8_t code) {
  return kFixedCodeSize[static_cast<uint8_t>(code - kFirstFixedCode)];
}

// A defined fixed-length code with its data bytes zero: the code byte at
// both ends.
template <uint8_t kCode>
constexpr std::array<uint8_t, fixed_code_size(kCode)> fixed_code() {
  static_assert(is_defined_fixed_code(kCode));
  std::array<uint8_t, fixed_code_size(kCode)> bytes{};
  bytes.front() = bytes.back() = kCode;
  return bytes;
}

// The flags byte of a tab code (C1h): the top bits tell its kind.
inline constexpr uint8_t kTabKindMask = 0xC0;
inline constexpr uint8_t kTabLeft = 0x00;
inline constexpr uint8_t kTabCentre = 0x40;
inline constexpr uint8_t kTabRight = 0x80;
inline constexpr uint8_t kFlushRightMask = 0xE0;
inline constexpr uint8_t kFlushRight = 0x60;
inline constexpr uint8_t kCentreOnPosition = 0xE0;
inline constexpr uint8_t kMarginRelease = 0x80;
// The Tab key's flags as WordPerfect writes a left tab.
inline constexpr uint8_t kTabKey = 0x02;

// ---- Variable-length codes ----

inline constexpr uint8_t kFirstVariableCode = 0xD0;
inline constexpr uint8_t kPageFormatGroup = 0xD0;
inline constexpr uint8_t kFontGroup = 0xD1;
inline constexpr uint8_t kDefinitionGroup = 0xD2;
inline constexpr uint8_t kSetGroup = 0xD3;
inline constexpr uint8_t kPageMarkerGroup = 0xD4;
inline constexpr uint8_t kHeaderFooterGroup = 0xD5;
inline constexpr uint8_t kNoteGroup = 0xD6;
inline constexpr uint8_t kGenerateGroup = 0xD7;
inline constexpr uint8_t kDisplayGroup = 0xD8;
inline constexpr uint8_t kMiscGroup = 0xD9;
inline constexpr uint8_t kBoxGroup = 0xDA;
inline constexpr uint8_t kStyleGroup = 0xDB;
inline constexpr uint8_t kTableGroup = 0xDC;
inline constexpr uint8_t kTableRowEndGroup = 0xDD;
inline constexpr uint8_t kGroupDE = 0xDE;
inline constexpr uint8_t kGroupDF = 0xDF;
inline constexpr uint8_t kLastGroupCode = 0xDF;
// The subfunction of the end marker the reader writes after an inline body
// (a header, footer, note or index entry), in place of its trailing length.
inline constexpr uint8_t kEndMarker = 0xFF;
// The head of a variable-length code: group, subfunction, length word.
inline constexpr uint32_t kVariableHeadSize = 4;

// The subfunctions of each group that the converters read or write.
namespace page_format {
inline constexpr uint8_t kLineHeight = 0x00;
inline constexpr uint8_t kMargins = 0x01;
inline constexpr uint8_t kLineSpacing = 0x02;
inline constexpr uint8_t kHyphenationZone = 0x03;
inline constexpr uint8_t kTabSet = 0x04;
inline constexpr uint8_t kTopBottomMargins = 0x05;
inline constexpr uint8_t kJustification = 0x06;
inline constexpr uint8_t kSuppress = 0x07;
inline constexpr uint8_t kPageNumberPosition = 0x08;
inline constexpr uint8_t kPaperSize = 0x0B;
}  // namespace page_format

namespace font {
inline constexpr uint8_t kColor = 0x00;
inline constexpr uint8_t kChange = 0x01;
inline constexpr uint8_t kDrawPerfectColor = 0x02;
}  // namespace font

namespace definition {
inline constexpr uint8_t kMathColumns = 0x00;
inline constexpr uint8_t kColumns = 0x01;
inline constexpr uint8_t kParagraphNumbering = 0x02;
inline constexpr uint8_t kFootnoteOptions = 0x03;
inline constexpr uint8_t kEndnoteOptions = 0x04;
inline constexpr uint8_t kTable = 0x0B;
inline constexpr uint8_t kLinkedFileBegin = 0x0D;
inline constexpr uint8_t kLinkedFileEnd = 0x0E;
}  // namespace definition

namespace set {
inline constexpr uint8_t kDecimalCharacters = 0x00;
inline constexpr uint8_t kUnderlineMode = 0x01;
inline constexpr uint8_t kFootnoteNumber = 0x02;
inline constexpr uint8_t kEndnoteNumber = 0x03;
inline constexpr uint8_t kPageNumber = 0x04;
inline constexpr uint8_t kLineNumbering = 0x05;
inline constexpr uint8_t kAdvance = 0x06;
inline constexpr uint8_t kPageSide = 0x07;
inline constexpr uint8_t kSpaceWidth = 0x0A;
inline constexpr uint8_t kJustificationLimits = 0x0B;
inline constexpr uint8_t kLanguage = 0x11;
}  // namespace set

namespace page_marker {
inline constexpr uint8_t kEndOfPage = 0x00;
inline constexpr uint8_t kLast = 0x05;
}  // namespace page_marker

namespace header_footer {
inline constexpr uint8_t kHeaderA = 0x00;
inline constexpr uint8_t kHeaderB = 0x01;
inline constexpr uint8_t kFooterA = 0x02;
inline constexpr uint8_t kFooterB = 0x03;
}  // namespace header_footer

namespace note {
inline constexpr uint8_t kFootnote = 0x00;
inline constexpr uint8_t kEndnote = 0x01;
}  // namespace note

namespace generate {
inline constexpr uint8_t kMarkBegin = 0x00;
inline constexpr uint8_t kMarkEnd = 0x01;
inline constexpr uint8_t kDefinition = 0x02;
inline constexpr uint8_t kIndexEntry = 0x03;
inline constexpr uint8_t kTableOfAuthority = 0x04;
inline constexpr uint8_t kEndnotePlacement = 0x05;
inline constexpr uint8_t kSavePageInformation = 0x06;
inline constexpr uint8_t kAutoReferenceDefinition = 0x07;
inline constexpr uint8_t kAutoReferenceTag = 0x08;
inline constexpr uint8_t kGeneratedText = 0x09;
}  // namespace generate

namespace display {
inline constexpr uint8_t kDateFormat = 0x00;
inline constexpr uint8_t kParagraphNumber = 0x01;
inline constexpr uint8_t kOverwrite = 0x02;
}  // namespace display

namespace misc {
inline constexpr uint8_t kPrinterCommand = 0x00;
inline constexpr uint8_t kConditionalEndOfPage = 0x01;
inline constexpr uint8_t kComment = 0x02;
inline constexpr uint8_t kKerning = 0x03;
inline constexpr uint8_t kOutline = 0x04;
inline constexpr uint8_t kLeading = 0x05;
inline constexpr uint8_t kKerningB = 0x06;  // 03h, 06h and 07h are all kerning codes
inline constexpr uint8_t kKerningC = 0x07;
}  // namespace misc

namespace box {
inline constexpr uint8_t kLast = 0x06;  // figure, table, text, user box, equation, two rules
}  // namespace box

namespace style {
inline constexpr uint8_t kOn = 0x00;
inline constexpr uint8_t kOff = 0x01;
// A style of the prefix that is open (has no off code): a global style.
inline constexpr uint8_t kOpen = 0x02;
inline constexpr uint8_t kEnd = 0x03;
}  // namespace style

namespace table {
inline constexpr uint8_t kCell = 0x00;
inline constexpr uint8_t kRowEnd = 0x01;
inline constexpr uint8_t kEnd = 0x02;
}  // namespace table

// ---- The prefix ----

// The version of prefix the Quillex-to-WordPerfect writer puts before the
// document area.
enum class PrefixVersion : uint16_t {
  fixed = 0,            // the fixed prefix of WordPerfect 5.1
  styles = 50,          // a style prefix as WordPerfect 5.0 writes it
  styles_no_codes = 52  // a style prefix whose styles carry no codes
};

}  // namespace formats::wp5
