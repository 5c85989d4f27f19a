// The header check and the prefix walk.
#include <cstring>

#include "reader_harness.h"
#include "support/fatal_report.h"

namespace wpread_test {
namespace {

using namespace wpbuild;

// One change to a valid file and the message it must cause. The change is a plain function
// pointer, so the lambdas in the table can't capture anything.
struct HeaderCase {
  const char* name;
  void (*change)(Bytes&);
  const char* message;  // nullptr: accepted
};

// Each row spoils at most one thing, so the message shows which check refused the file. A file too
// short for the header gets the signature message, not a read error. The encryption field spans
// bytes 12 and 13, and a nonzero value in either one is enough.
const HeaderCase kHeaderCases[] = {
    {"valid", [](Bytes&) {}, nullptr},
    {"signature", [](Bytes& b) { b[1] = 'X'; }, "Input file is not a WordPerfect file"},
    {"first byte", [](Bytes& b) { b[0] = 0xFE; }, "Input file is not a WordPerfect file"},
    {"shorter than header", [](Bytes& b) { b.resize(10); }, "Input file is not a WordPerfect file"},
    {"empty file", [](Bytes& b) { b.clear(); }, "Input file is not a WordPerfect file"},
    {"product", [](Bytes& b) { b[8] = 0x0F; }, "Input file is not a WordPerfect document file"},
    {"file type 1", [](Bytes& b) { b[9] = 1; }, "Input file is not a WordPerfect document file"},
    {"major version 2", [](Bytes& b) { b[10] = 2; },
     "Input file is not a WordPerfect document file"},
    {"major version 1", [](Bytes& b) { b[10] = 1; },
     "Input file is not a WordPerfect document file"},
    {"encrypted", [](Bytes& b) { b[12] = 0x34; }, "Input file is encrypted"},
    {"encrypted high byte", [](Bytes& b) { b[13] = 0x01; }, "Input file is encrypted"},
    {"minor version 2 is 5.1", [](Bytes& b) { b[11] = 2; }, nullptr},
};

TEST(HeaderCheck, MessagesByField) {
  for (const HeaderCase& c : kHeaderCases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.body(text("Hi"));
    Bytes file = doc.build();
    // Applied to the finished bytes, since the change has to hit the header exactly as the reader
    // will find it.
    c.change(file);
    ReaderHarness h;
    h.open(file);
    if (c.message == nullptr) {
      EXPECT_NO_THROW(h.reader().check_wordperfect_header());
      EXPECT_EQ(h.output(), "");
      EXPECT_EQ(h.reader().document_start(), doc.body_offset());
      // The check reads the 16 header bytes and stops there, where the prefix walk takes over; it
      // notes the document start without moving to it.
      EXPECT_EQ(h.reader().read_offset(), 16u);
    } else {
      EXPECT_THROW(testsupport::reported(h.messages(), [&] { h.reader().check_wordperfect_header(); }),
                   shell::FatalError);
      EXPECT_EQ(h.output(), fatal_text(c.message));
    }
  }
}

TEST(HeaderCheck, MinorVersionSelectsTheRules) {
  for (uint8_t minor : {0, 1}) {
    ReaderHarness h;
    Document doc;
    doc.minor_version(minor);
    h.open(doc.build());
    h.reader().check_wordperfect_header();
    EXPECT_EQ(h.reader().wp50(), minor == 0);
    // The font list keeps its own copy of the version flag. It is already set after the header
    // check, before any prefix packet is read, and must agree with the reader's.
    EXPECT_EQ(h.fonts().wp50_document, minor == 0);
  }
}

TEST(Prefix, FontRecordsOf51) {
  ReaderHarness h;
  Document doc;
  doc.minor_version(1).fonts_51(
      {{"Courier 10cpi", 0x1111, 0}, {"Helvetica", 0x2222, 600}, {"Times Roman", 0x3333, 1200}});
  doc.body(text("x"));
  h.open(doc.build());
  h.read_prefix();
  const fonts::DocumentFontList& f = h.fonts();
  ASSERT_EQ(f.font_count, 3);
  EXPECT_TRUE(f.wp51_records);
  EXPECT_FALSE(f.wp50_records);
  const uint32_t ids[] = {0x1111, 0x2222, 0x3333};
  const uint32_t sizes[] = {0, 600, 1200};
  const char* names[] = {"Courier 10cpi", "Helvetica", "Times Roman"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.fonts[i].identifier, ids[i]);
    EXPECT_EQ(f.fonts[i].size, sizes[i]);
    // A font reaches its name through an offset into the pool, while the slots hold the names
    // split up in order. Both routes must lead to the same string.
    EXPECT_STREQ(reinterpret_cast<const char*>(f.name_pool.data() + f.fonts[i].name_offset),
                 names[i]);
    EXPECT_STREQ(f.name_slots[i].data(), names[i]);
  }
  EXPECT_EQ(f.name_count, 3);
  // The reader then stands at the document area with an empty window.
  EXPECT_EQ(h.reader().read_offset(), doc.body_offset());
  EXPECT_EQ(h.next().event, wpread::ev::text);
}

TEST(Prefix, FontRecordsOf50) {
  ReaderHarness h;
  Document doc;
  doc.minor_version(0).fonts_50({{"Roman", 7, 300}, {"Swiss", 9, 0}});
  h.open(doc.build());
  h.read_prefix();
  ASSERT_EQ(h.fonts().font_count, 2);  // names packet handled last sets the count too
  EXPECT_TRUE(h.fonts().wp50_records);
  EXPECT_EQ(h.fonts().fonts[0].identifier, 7u);
  EXPECT_EQ(h.fonts().fonts[0].size, 300u);
  EXPECT_EQ(h.fonts().fonts[1].identifier, 9u);
}

TEST(Prefix, NamesWithoutRecordsIn50GiveTheCount) {
  ReaderHarness h;
  Document doc;
  // Packet 7 holds only zero-terminated names. With no font records in the document, the number of
  // names, here 4, becomes the font count.
  doc.minor_version(0).packet(7, font_names_packet({{"A"}, {"Bee"}, {"Sea"}, {"Dee"}}));
  h.open(doc.build());
  h.read_prefix();
  EXPECT_EQ(h.fonts().font_count, 4);
  EXPECT_EQ(h.fonts().name_count, 4);
  EXPECT_STREQ(h.fonts().name_slots[3].data(), "Dee");
}

TEST(Prefix, RecordsOfTheOtherVersionArePassedOver) {
  // Packet type 2 carries the 5.0 records and type 15 the 5.1 records. No names packet is added,
  // because in a 5.0 document the names alone would set the font count.
  std::vector<Font> fonts = {{"One", 1, 0}, {"Two", 2, 0}};
  {
    ReaderHarness h;  // type 2 in a 5.1 document
    Document doc;
    doc.minor_version(1).packet(2, font_records_50_packet(fonts));
    h.open(doc.build());
    h.read_prefix();
    EXPECT_EQ(h.fonts().font_count, 0);
    EXPECT_FALSE(h.fonts().wp50_records);
  }
  {
    ReaderHarness h;  // type 15 in a 5.0 document
    Document doc;
    doc.minor_version(0).packet(15, font_records_51_packet(fonts));
    h.open(doc.build());
    h.read_prefix();
    EXPECT_EQ(h.fonts().font_count, 0);
    EXPECT_FALSE(h.fonts().wp51_records);
  }
}

TEST(Prefix, RecordsEndAtFFFF) {
  ReaderHarness h;
  Document doc;
  Bytes records = font_records_51_packet({{"A", 1, 0}, {"B", 2, 0}, {"C", 3, 0}});
  // A record takes 86 bytes, so this overwrites the first word of the second one. The third record
  // is intact but lies behind the end mark and must not be counted.
  records[86] = records[87] = 0xFF;
  doc.packet(15, records);
  h.open(doc.build());
  h.read_prefix();
  EXPECT_EQ(h.fonts().font_count, 1);
}

TEST(Prefix, NamePoolTakesTheFirst1000Bytes) {
  ReaderHarness h;
  Document doc;
  Bytes names;
  // Each name is "F", four digits, "xxxx" and a zero, 10 bytes in all, so 150 names make 1500. The
  // first 1000 bytes hold exactly 100 names, the last of them F1099xxxx.
  for (int i = 0; i < 150; ++i) names += text("F" + std::to_string(1000 + i) + "xxxx") + Bytes{0};
  ASSERT_EQ(names.size(), 1500u);
  doc.minor_version(0).packet(7, names);
  h.open(doc.build());
  h.read_prefix();
  EXPECT_EQ(std::memcmp(h.fonts().name_pool.data(), names.data(), 1000), 0);
  EXPECT_EQ(h.fonts().name_count, 100);  // at most 100 slots
  EXPECT_STREQ(h.fonts().name_slots[99].data(), "F1099xxxx");
}

TEST(Prefix, LongNamesAreCutInTheirSlot) {
  ReaderHarness h;
  Document doc;
  std::string long_name(80, 'N');
  doc.minor_version(0).packet(7, text(long_name) + Bytes{0} + text("Short") + Bytes{0});
  h.open(doc.build());
  h.read_prefix();
  // A slot keeps 59 characters of a name. The other 21 are skipped up to the terminating zero, so
  // "Short" still lands in the next slot and not a leftover piece of the long name.
  EXPECT_EQ(std::string(h.fonts().name_slots[0].data()), std::string(59, 'N'));
  EXPECT_STREQ(h.fonts().name_slots[1].data(), "Short");
}

TEST(Prefix, OneBlockEndsAfterFourEntries) {
  ReaderHarness h;
  Document doc;
  doc.packet(1, text("a")).packet(3, text("b"));
  h.open(doc.build());
  // Unused entries of a block take a call too: two packets still need four calls, and a fifth
  // reports the end with event -1.
  EXPECT_EQ(h.read_prefix(), 5);  // four entries, then the end
}

TEST(Prefix, ChainedBlocksAreFollowed) {
  ReaderHarness h;
  Document doc;
  // Six packets are more than the four entries of one block, so the font packets added after them
  // are found only if the link to the second block is followed.
  for (uint16_t t = 20; t < 26; ++t) doc.packet(t, text("other"));
  doc.fonts_51({{"Late", 0x4444, 0}});
  doc.body(text("z"));
  h.open(doc.build());
  EXPECT_EQ(h.read_prefix(), 9);  // two blocks of four entries, then the end
  ASSERT_EQ(h.fonts().font_count, 1);
  EXPECT_EQ(h.fonts().fonts[0].identifier, 0x4444u);
  EXPECT_EQ(h.next().event, wpread::ev::text);
}

TEST(Prefix, LoopingChainEndsThePrefix) {
  // The last of three blocks links back to the first, to the middle one or to itself.
  for (size_t to : {0, 1, 2}) {
    SCOPED_TRACE(to);
    ReaderHarness h;
    Document doc;
    doc.blocks(3).link_block(2, to).packet(7, font_names_packet({{"A"}}));
    doc.minor_version(0).body(text("body"));
    h.open(doc.build());
    // Three blocks of four entries and the call that reports the end: 3 * 4 + 1 = 13. The walk
    // stops at the backward link without an error, and the text is still read.
    EXPECT_EQ(h.read_prefix(), 13);
    EXPECT_EQ(h.fonts().name_count, 1);  // the names packet was not walked twice
    EXPECT_EQ(h.next().event, wpread::ev::text);
  }
}

TEST(Prefix, BadPacketsAndBlocksAreReadErrors) {
  struct Case {
    const char* name;
    void (*build)(Document&);
  };
  // 8193 bytes is one more than the window holds. The other rows point a packet or the next block
  // outside the file, or start a packet inside it that runs past its end. All of them must end in
  // the same fatal message.
  const Case cases[] = {
      {"packet longer than the window", [](Document& d) { d.packet(7, Bytes(8193, 'a')); }},
      {"packet past the end", [](Document& d) { d.raw_entry(15, 86, 100000); }},
      {"packet running over the end", [](Document& d) { d.raw_entry(7, 500, 60); }},
      {"next block past the end", [](Document& d) { d.next_block_offset(0, 99999); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHarness h;
    Document doc;
    c.build(doc);
    h.open(doc.build());
    EXPECT_THROW(testsupport::reported(h.messages(), [&] { h.read_prefix(); }), shell::FatalError);
    EXPECT_EQ(h.output(), fatal_text("Error reading from input (WordPerfect) file"));
  }
}

TEST(Prefix, PacketOfExactlyTheWindowIsRead) {
  ReaderHarness h;
  Document doc;
  // Fills the window to the last byte. The zeros after "Big" count as empty names, so the name
  // count runs up to its limit of 100.
  Bytes names = text("Big") + Bytes(8192 - 3, 0);
  doc.minor_version(0).packet(7, names);
  h.open(doc.build());
  EXPECT_NO_THROW(h.read_prefix());
  EXPECT_STREQ(h.fonts().name_slots[0].data(), "Big");
  EXPECT_EQ(h.fonts().name_count, 100);
}

TEST(Prefix, ResetClearsTheFontsOfThePreviousDocument) {
  ReaderHarness h;
  Document first;
  first.fonts_51({{"A", 1, 0}, {"B", 2, 0}});
  h.open(first.build());
  h.read_prefix();
  ASSERT_EQ(h.fonts().font_count, 2);
  Document second;  // no font packets at all
  // The harness keeps one reader and one font list for both files; open() runs the reset before
  // attaching the new input. Without it the two fonts of the first file would remain, as nothing
  // in the second replaces them.
  h.open(second.build());
  h.read_prefix();
  EXPECT_EQ(h.fonts().font_count, 0);
  EXPECT_EQ(h.fonts().name_count, 0);
  EXPECT_FALSE(h.fonts().wp51_records);
}

// A document area past the end of the file (a file cut inside its prefix)
// holds none of the text: the file is damaged, not an empty document. One
// that starts right at the end is an empty document.
TEST(Prefix, DocumentStartPastTheEndIsAReadError) {
  ReaderHarness h;
  Document doc;
  doc.document_start(5000000).body(text("never"));
  h.open(doc.build());
  // Catches the error directly to compare its bare text, without the line feeds and key prompt
  // that the console output adds.
  try {
    h.read_prefix();
    ADD_FAILURE() << "no fatal error";
  } catch (const shell::FatalError& e) {
    EXPECT_STREQ(e.what(), "Error reading from input (WordPerfect) file");
  }
  Document empty;
  // Built once only to learn its size, which then becomes the document start of an otherwise equal
  // file. The size check below makes sure that setting the field did not change the length, so the
  // start falls exactly on the end.
  const Bytes bytes = empty.build();
  Document at_end;
  at_end.document_start(static_cast<uint32_t>(bytes.size()));
  const Bytes built = at_end.build();
  ASSERT_EQ(built.size(), bytes.size());
  h.open(built);
  h.read_prefix();
  EXPECT_EQ(h.next().event, wpread::ev::end_of_document);
  // Reaching the end at once is a regular end here, so the document must not be marked as cut
  // short.
  EXPECT_FALSE(h.reader().cut_short());
}

}  // namespace
}  // namespace wpread_test
