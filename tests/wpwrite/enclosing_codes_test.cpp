// Headers, footers, footnotes, endnotes, marked lines and the codes that
// carry text of their own.
#include <cstring>

#include "wpwrite/writer_fixture.h"

namespace wpwrite_test {
namespace {

using namespace qlxread;

Bytes header_code(uint8_t subfunction, uint8_t selection, const Bytes& contents) {
  auto code = var(0xD5, subfunction, static_cast<uint32_t>(18 + contents.size()));
  code.byte(4 + 7, selection).data(22, contents);
  return code;
}

Bytes footnote_code(uint16_t number, const Bytes& contents) {
  auto code = var(0xD6, 0, static_cast<uint32_t>(15 + contents.size()));
  code.word(5, number).data(19, contents);
  return code;
}

TEST_F(WriterTest, HeaderForEveryPage) {
  start();
  state(ST_HEADER_BEGIN, 1);
  text("Title");
  state(ST_HARD_RETURN);
  state(ST_HF_END);
  text("Body");
  const Bytes header = header_code(0, 1, wpbuild::text("Title") + Bytes{0x0A});
  EXPECT_EQ(body(), (default_page_format() + header + wpbuild::text("Body")));
  // The closing length equals the opening one.
  EXPECT_EQ(header[header.size() - 4], header[2]);
}

TEST_F(WriterTest, HeaderPartsAndDate) {
  start();
  state(ST_HEADER_BEGIN, 1);
  text("Left");
  state(ST_HF_CENTRE, 0, 0);
  state(ST_DATE);
  state(ST_HF_PART_END, 2);
  state(ST_HF_RIGHT, 0, 0);
  text("\x02");  // page number
  state(ST_HF_PART_END, 1);
  state(ST_SOFT_RETURN);  // inside a header: no half-width rule
  state(ST_HF_END);
  const Bytes date = var(0xD8, 0, 64).text(4, "3 1, 4");
  EXPECT_EQ(body(),
            (default_page_format() +
             header_code(0, 1,
                         wpbuild::text("Left") + Bytes{0xC1, 0xE0, 0, 0, 0, 0, 0, 0, 0xC1} + date +
                             Bytes{0xC1, 0x60, 0, 0, 0, 0, 0, 0, 0xC1, 0x02, 0x0D})));
}

TEST_F(WriterTest, HeaderSettingsGoFirstIntoTheHeader) {
  const Bytes font_change = {0xD1, 1, 4, 0, 9, 9, 1, 0xD1};
  set_codes('F', font_change);
  auto& hf = reader_.hf_settings;
  hf.header_margins_given = true;
  layout_.header_left = 1200;
  layout_.header_right = 1200;
  hf.header_spacing_given = true;
  hf.header_spacing = 150;
  hf.header_font = 'F';
  start();
  state(ST_HEADER_BEGIN, 1);
  state(ST_HF_END);
  // The header's margins shift like the page's (the shift is on once the
  // first page format with a left margin of 0 is out).
  EXPECT_EQ(
      body(),
      (default_page_format() +
       header_code(0, 1, margin_code(1600, 800) + var(0xD0, 0, 4).word(6, 150) + font_change)));
}

TEST_F(WriterTest, HeaderBForTheOtherPageSide) {
  start();
  state(ST_HEADER_BEGIN, 4);  // left pages: header A
  state(ST_HF_END);
  state(ST_HEADER_BEGIN, 2);  // right pages after left pages: header B
  state(ST_HF_END);
  state(ST_HEADER_BEGIN, 4);  // left pages again: A
  state(ST_HF_END);
  state(ST_FOOTER_BEGIN, 2);
  state(ST_HF_END);
  state(ST_FOOTER_BEGIN, 4);
  state(ST_HF_END);
  EXPECT_EQ(body(), (default_page_format() + header_code(0, 4, {}) + header_code(1, 2, {}) +
                     header_code(0, 4, {}) + header_code(2, 2, {}) + header_code(3, 4, {})));
}

// .H Q and .F Q discontinue; the line of the command that the reader still
// hands on (text, its line end, the end of the capture) stays out of the
// document.
TEST_F(WriterTest, DiscontinuedHeaderAndFooterWriteOnlyTheirCode) {
  start();
  text("a");
  state(ST_HEADER_BEGIN, 0);
  state(ST_HF_END);
  state(ST_FOOTER_BEGIN, 0);
  text("rest of the line");
  state(ST_HARD_RETURN);
  state(ST_HF_END);
  text("b");
  EXPECT_FALSE(writer_.capturing());
  EXPECT_EQ(body(), (default_page_format() + wpbuild::text("a") + var(0xD5, 1, 18) +
                     var(0xD5, 3, 18) + wpbuild::text("b")));
  EXPECT_EQ(Bytes(var(0xD5, 1, 18)).size(), 26u);
}

TEST_F(WriterTest, HeaderEndWithoutHeaderWritesNothing) {
  start();
  state(ST_HF_END);
  EXPECT_TRUE(body().empty());
}

TEST_F(WriterTest, FooterSkipsTheReturnAfterABlankFirstLine) {
  start();
  state(ST_FOOTER_BEGIN, 1);
  reader_.hf_settings.footer_return_skip = true;
  state(ST_HARD_RETURN);
  EXPECT_FALSE(reader_.hf_settings.footer_return_skip);
  text("Page");
  state(ST_HARD_RETURN);
  state(ST_HF_END);
  EXPECT_EQ(body(),
            (default_page_format() + header_code(2, 1, wpbuild::text("Page") + Bytes{0x0A})));
}

TEST_F(WriterTest, EmptyFootnote) {
  start();
  state(ST_NOTE_BEGIN);
  state(ST_NOTE_END);
  const Bytes note = footnote_code(0, {});
  EXPECT_EQ(body(), note);
  EXPECT_EQ(note[2], 19);
}

TEST_F(WriterTest, FootnoteNumberAndOptions) {
  start();
  text("See");
  auto& notes = reader_.note_settings;
  notes.options_changed = true;
  notes.note_margin = 5;
  notes.note_separator = true;
  notes.note_spacing = 100;
  notes.footnote_font = 'I';
  state(ST_NOTE_BEGIN);
  std::strcpy(notes.number_text.data(), "12");
  text("One.");
  state(ST_HARD_RETURN);
  state(ST_NOTE_END);
  state(ST_NOTE_BEGIN);  // no further change: no options code
  text("Two.");
  state(ST_NOTE_END);
  EXPECT_FALSE(notes.options_changed);

  Bytes options = var(0xD2, 3, 156);
  const uint8_t defaults[] = {0x00, 0x01, 0xC8, 0x00, 0x58, 0x02, 0x30, 0x01, 0x31};
  for (size_t i = 0; i < sizeof defaults; ++i) options[4 + i] = defaults[i];
  const Bytes out = body();
  // Spot checks of the options code: the changed fields and the kept ones.
  const size_t at = default_page_format().size() + 3;
  ASSERT_GE(out.size(), at + 164);
  Bytes written(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + 164));
  ASSERT_EQ(written[0], 0xD2);
  ASSERT_EQ(written[1], 3);
  EXPECT_EQ(written[4 + 79], 5);
  EXPECT_EQ(written[4 + 84], 0x30);
  EXPECT_EQ(written[4 + 142], 100);
  EXPECT_EQ(written[4 + 155], 0x01);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 13),
            Bytes(options.begin(), options.begin() + 13));

  EXPECT_EQ(body(), (default_page_format() + wpbuild::text("See") + written +
                     notice(1, "Footnote font is I") +
                     footnote_code(12, wpbuild::text("One.") + Bytes{0x0A}) +
                     footnote_code(12, wpbuild::text("Two."))));
}

TEST_F(WriterTest, EndnoteOptionsKeepTheSeparatorField) {
  start();
  auto& notes = reader_.note_settings;
  notes.options_changed = true;
  notes.note_separator = true;  // a footnote option only
  notes.note_spacing = 50;
  state(ST_ENDNOTE_BEGIN);
  state(ST_NOTE_END);
  EXPECT_FALSE(notes.options_changed);
  const Bytes out = body();
  ASSERT_GE(out.size(), 164u);
  EXPECT_EQ(out[0], 0xD2);
  EXPECT_EQ(out[1], 4);
  EXPECT_EQ(out[4 + 84], 0x10);
  EXPECT_EQ(out[4 + 142], 50);
  EXPECT_EQ(Bytes(out.begin() + 164, out.end()), Bytes(var(0xD6, 1, 7)));
}

TEST_F(WriterTest, EndnoteAndToggledNote) {
  start();
  state(ST_ENDNOTE_BEGIN);
  text("End.");
  state(ST_NOTE_END);
  state(ST_NOTE_TOGGLE);  // outside a note: a footnote at once
  text("Foot.");
  state(ST_NOTE_TOGGLE);  // inside it: the end
  EXPECT_EQ(body(), (Bytes(var(0xD6, 1, 7 + 4).text(11, "End.")) +
                     footnote_code(0, wpbuild::text("Foot."))));
}

TEST_F(WriterTest, NoteLeftOpenIsClosedByTheNextNote) {
  start();
  state(ST_NOTE_BEGIN);
  text("first");
  state(ST_NOTE_BEGIN);
  text("second");
  state(ST_NOTE_END);
  EXPECT_EQ(body(),
            (footnote_code(0, wpbuild::text("first")) + footnote_code(0, wpbuild::text("second"))));
}

TEST_F(WriterTest, MarkedLines) {
  start();
  state(ST_DOT_K);
  text("Chapter");
  state(ST_HARD_RETURN);
  state(ST_COMMENT);
  text("remark");
  state(ST_TAB);                 // a tab goes to the file, not into the line
  state(ST_FONT_ON, 'Z' - 'A');  // an undefined letter: the style alone
  state(ST_SOFT_RETURN);
  state(ST_DOT_I);
  text("entry");
  state(ST_HARD_RETURN);
  const Bytes comment_text =
      wpbuild::text("remark") + style_on_code('Z') + style_end_code() + wpbuild::text("\r\n");
  const Bytes comment =
      var(0xD9, 2, static_cast<uint32_t>(3 + comment_text.size())).byte(6, 1).data(7, comment_text);
  EXPECT_EQ(body(), (notice(1, "Chapter -- TOC entry") + tab_key(400, 600) + comment +
                     var(0xD7, 3, 6).text(4, "entry")));
}

// A marked line inside a note becomes a code within the note; the note's
// length covers it.
TEST_F(WriterTest, CommentLineInsideAFootnote) {
  start();
  state(ST_NOTE_BEGIN);
  text("Note");
  state(ST_HARD_RETURN);
  state(ST_COMMENT);
  text("aside");
  state(ST_HARD_RETURN);
  text("more");
  state(ST_NOTE_END);
  EXPECT_EQ(body(), footnote_code(0, wpbuild::text("Note") + Bytes{0x0A} + notice(1, "aside\r\n") +
                                         wpbuild::text("more")));
}

TEST_F(WriterTest, EmbeddedCodesAndEndnotePlacement) {
  start();
  text_ = "raw";
  record_.state = ST_DOT_TI;
  record_.text = reinterpret_cast<const uint8_t*>(text_.data());
  record_.length = 3;
  writer_.dispatch_state(record_);
  record_.state = ST_DOT_TT_TEXT;
  writer_.dispatch_state(record_);
  record_.state = ST_DOT_TT_CODES;
  record_.length = 2;
  record_.values[0] = 0x1C3;
  record_.values[1] = 5;
  writer_.dispatch_state(record_);
  state(ST_ENDNOTES_HERE);
  state(ST_ENDNOTES_STOP);
  EXPECT_EQ(
      body(),
      (Bytes(var(0xD7, 9, 7).text(7, "raw")) + var(0xD9, 0, 4).text(5, "raw") +
       var(0xD9, 0, 3).byte(5, 0xC3).byte(6, 5) + var(0xD7, 5, 15).byte(4, 3).byte(6, 3) +
       notice(1, "Endnotes start printing here.") + notice(1, "Endnotes stop printing here")));
}

// The capture buffer holds what one code can carry and never more; the code
// written stays whole and its length matches its bytes.
TEST_F(WriterTest, LongHeaderAndHugeFootnoteStayWhole) {
  start();
  state(ST_HEADER_BEGIN, 1);
  const std::string header_text(10000, 'h');
  text(header_text);
  state(ST_HARD_RETURN);
  state(ST_HF_END);
  Bytes out = body();
  EXPECT_EQ(first_malformed_code(out, 0), -1);
  EXPECT_EQ(out,
            (default_page_format() + header_code(0, 1, wpbuild::text(header_text) + Bytes{0x0A})));

  state(ST_NOTE_BEGIN);
  const std::string chunk(4000, 'f');
  for (int i = 0; i < 25; ++i) {  // 100 000 bytes
    text(chunk);
    state(ST_FONT_ON, 'B' - 'A');
    state(ST_HARD_RETURN);
  }
  EXPECT_LE(writer_.capture_size(), wpwrite::Writer::kCaptureLimit);
  state(ST_NOTE_END);
  text("after");
  out = body();
  EXPECT_EQ(first_malformed_code(out, 0), -1);
  const std::string tail = "after";
  EXPECT_EQ(std::string(out.end() - 5, out.end()), tail);
  EXPECT_GT(out.size(), 65000u);
}

}  // namespace
}  // namespace wpwrite_test
