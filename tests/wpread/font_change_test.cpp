// The font change code: the font letter in the event, and the capture of the
// code into the font rows that stand for the document font.
#include <cstring>

#include "reader_harness.h"

namespace wpread_test {
namespace {

using namespace wpbuild;
namespace ev = wpread::ev;

// Clearing the whole row first keeps text of an earlier case from showing behind a shorter one,
// and ends the string with a zero. The copy is unchecked, so s must be shorter than the row.
void set_row(fonts::Row& row, const std::string& s) {
  row.fill(0);
  std::memcpy(row.data(), s.data(), s.size());
}

// Reads up to the first zero byte. A captured code can hold zeros, so the tests compare its bytes
// with row_bytes instead.
std::string row_text(const fonts::Row& row) {
  return std::string(reinterpret_cast<const char*>(row.data()));
}

// Row bytes up to the first zero byte after `start`.
Bytes row_bytes(const fonts::Row& row, size_t from, size_t count) {
  // Copies exactly count bytes, zeros included; from + count must lie within the row.
  return Bytes(row.begin() + static_cast<long>(from),
               row.begin() + static_cast<long>(from + count));
}

class FontChange : public testing::Test {
 protected:
  // Three document fonts; rows 16-18 hold their rows as the font code would
  // after loading the font definition file.
  void open(uint8_t minor, const Bytes& body) {
    Document doc;
    doc.minor_version(minor);
    if (minor == 0) {
      doc.fonts_50({{"Roman", 7, 0}, {"Swiss", 8, 0}, {"Tms", 9, 0}});
    } else {
      doc.fonts_51({{"Courier", 1, 0}, {"Helv", 2, 0}, {"Times", 3, 0}});
    }
    doc.body(body);
    h.open(doc.build());
    h.read_prefix();
  }
  // Call this after open, since it changes the font entries that read_prefix has set up. With
  // created set, new_row also points at the row, which marks it as made for this document;
  // otherwise it counts as a row from the font file.
  void assign(int font, int16_t row, const std::string& row_text, bool created) {
    set_row(h.table().rows[static_cast<size_t>(row)], row_text);
    h.fonts().fonts[static_cast<size_t>(font)].row = row;
    if (created) h.fonts().fonts[static_cast<size_t>(font)].new_row = row;
  }
  fonts::Row& row(size_t i) { return h.table().rows[i]; }

  ReaderHarness h;
};

TEST_F(FontChange, FirstCodeOfAFontIsAppendedToItsCreatedRowOnce) {
  Bytes code = font_change(2, 3);
  open(1, code + text("a") + code);
  assign(2, 17, "? = Times", true);
  const wpread::EventRecord& r = h.next();
  EXPECT_EQ(r.event, ev::font_change);
  EXPECT_EQ(r.kind[0], 2);
  EXPECT_EQ(r.value[0], '?');
  EXPECT_EQ(row_text(row(17)).substr(0, 10), "? = Times ");
  // "? = Times" is 9 characters and one space follows, so the code starts at byte 10. The zero
  // after it shows that a 5.1 document adds no identifier.
  EXPECT_EQ(row_bytes(row(17), 10, code.size()), code);
  EXPECT_EQ(row(17)[10 + code.size()], 0);
  fonts::Row before = row(17);
  // The two events are the text "a" and the second, identical code, which must leave the row
  // alone.
  h.next();
  h.next();
  EXPECT_EQ(row(17), before);
}

TEST_F(FontChange, RowWithACodeFromTheFileIsNotChanged) {
  open(1, font_change(0, 1));
  std::string with_code = "B = Courier";
  // A D1h byte behind the name tells that the row already has a code, even one as short as this.
  // The font letter is still reported.
  with_code += '\xD1';
  with_code += "\x01\x05";
  assign(0, 16, with_code, false);
  fonts::Row before = row(16);
  EXPECT_EQ(h.next().value[0], 'B');
  EXPECT_EQ(row(16), before);
}

TEST_F(FontChange, UndefinedNoteIsTrimmedBeforeTheCode) {
  // The long note, the short note and bare trailing spaces all reduce to "X = Courier", 11
  // characters. With one space after it, the code starts at byte 12.
  const char* texts[] = {
      "X = Courier                       (Undefined in WordPerfect)",
      "X = Courier (Undef WP)",
      "X = Courier   ",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    Bytes code = font_change(0, 1);
    open(1, code);
    assign(0, 16, t, false);
    EXPECT_EQ(h.next().value[0], 'X');
    EXPECT_EQ(row_text(row(16)).substr(0, 12), "X = Courier ");
    EXPECT_EQ(row_bytes(row(16), 12, code.size()), code);
    EXPECT_EQ(row(16)[12 + code.size()], 0);
  }
}

TEST_F(FontChange, CodeThatDoesNotFitTheRowIsNotCaptured) {
  open(1, font_change(0, 1));
  // Without its note the text is still 4 + 60 = 64 characters, which leaves too little room for a
  // space and the code. The row must then keep its note too, so nothing may be trimmed before the
  // fit is known.
  std::string long_text = "X = " + std::string(60, 'n') + "   (Undefined in WordPerfect)";
  assign(0, 16, long_text, false);
  fonts::Row before = row(16);
  EXPECT_EQ(h.next().event, ev::font_change);
  EXPECT_EQ(row(16), before);
}

TEST_F(FontChange, FontWithoutARow) {
  // Font 1 exists but has no row, while 99 and 200 lie past the three fonts of the document. The
  // number is passed on unchanged in kind[0], the letter is 0, and the code is still consumed.
  for (uint8_t k : {1, 99, 200}) {
    open(1, font_change(k, 2) + text("x"));
    const wpread::EventRecord& r = h.next();
    EXPECT_EQ(r.event, ev::font_change);
    EXPECT_EQ(r.kind[0], k);
    EXPECT_EQ(r.value[0], 0);
    EXPECT_EQ(h.next().event, ev::text);
  }
}

TEST_F(FontChange, CodeCutOffByTheEndOfFileIsNotCaptured) {
  Bytes code = font_change(0, 1);
  // The row is a created one that would otherwise take the code, so the missing end is the only
  // reason it stays as it was.
  code.resize(33);
  open(1, code);
  assign(0, 16, "? = Courier", true);
  EXPECT_EQ(h.next().event, ev::font_change);
  EXPECT_EQ(row_text(row(16)), "? = Courier");
}

TEST_F(FontChange, ScalableSizeOf50) {
  struct Case {
    uint16_t size;
    uint16_t points;
  };
  // Points are the size divided by 50, rounded to nearest: 925 / 50 = 18.5 gives 19, while 924 /
  // 50 = 18.48 gives 18.
  for (Case c : {Case{3600, 72}, Case{925, 19}, Case{900, 18}, Case{924, 18}}) {
    SCOPED_TRACE(c.size);
    Bytes code = font_change(0, 7, c.size);
    open(0, code);
    assign(0, 16, "? = Roman (Scalable) ??pt", true);
    h.fonts().fonts[0].scalable = true;
    const wpread::EventRecord& r = h.next();
    EXPECT_EQ(r.kind[1], c.points);
    std::string sized = "? = Roman (Scalable) " + std::to_string(c.points) + "pt";
    EXPECT_EQ(row_text(row(16)).substr(0, sized.size() + 1), sized + " ");
    // 5.0 created rows also get the identifier after the code.
    EXPECT_EQ(row_bytes(row(16), sized.size() + 1, code.size()), code);
    // Roman has the identifier 7 in the font list built by open; it is stored low byte first.
    EXPECT_EQ(row_bytes(row(16), sized.size() + 1 + code.size(), 3), bytes({7, 0, 0}));
  }
}

TEST_F(FontChange, SizeOfAFontThatIsNotScalable) {
  open(0, font_change(1, 8, 3600));
  assign(1, 16, "S = Swiss ??", false);
  const wpread::EventRecord& r = h.next();
  // The code carries 3600, but without the scalable flag no points are reported.
  EXPECT_EQ(r.kind[1], 0);
  EXPECT_EQ(row_text(row(16)).substr(0, 13), "S = Swiss ?? ");  // code captured, size not
}

TEST_F(FontChange, In50AFileRowIsCapturedOnlyThroughItsAssignment) {
  Bytes code = font_change(0, 7);
  open(0, code + code);
  assign(0, 16, "R = Roman", false);  // no rows created in this document
  h.next();
  EXPECT_EQ(row_text(row(16)).substr(0, 10), "R = Roman ");
  EXPECT_EQ(row_bytes(row(16), 10, code.size()), code);
  EXPECT_EQ(row(16)[10 + code.size()], 0);  // no identifier
  fonts::Row before = row(16);
  // The row has its code from the first event, so the repeated code adds nothing.
  h.next();
  EXPECT_EQ(row(16), before);
}

}  // namespace
}  // namespace wpread_test
