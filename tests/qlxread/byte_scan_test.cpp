// The sixteen-byte scans of the Quillex reader against a byte-by-byte walk:
// every byte that ends a text run or marks a line, at every lane of the first
// chunks and in the bytes after the last whole chunk.
#include "qlxread/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/quillex.h"

namespace {

using qlxread::scan::LineScan;

// "<" is text, but the scan stops there for the reader to look at it.
size_t walk_text(const std::vector<uint8_t>& bytes, bool header) {
  size_t i = 0;
  while (i < bytes.size() && bytes[i] >= 32 && bytes[i] < 128 && bytes[i] != qlx::kHyphen &&
         bytes[i] != '<' && !(header && bytes[i] == '$'))
    ++i;
  return i;
}

LineScan walk_line(const std::vector<uint8_t>& bytes) {
  LineScan line;
  while (line.lf < bytes.size() && bytes[line.lf] != qlx::kLf) {
    if (bytes[line.lf] == qlx::kTabStopMarker) line.marker = true;
    if (bytes[line.lf] == qlx::kCtrlK) line.ctrl_k = true;
    ++line.lf;
  }
  return line;
}

TEST(ByteScan, TextRunEndsAtEveryByteThatIsNotText) {
  for (int stop = 0; stop < 256; ++stop) {
    for (size_t at : {0, 1, 15, 16, 17, 31, 32, 40, 47}) {
      std::vector<uint8_t> bytes(48, 'a');
      bytes[at] = static_cast<uint8_t>(stop);
      EXPECT_EQ(qlxread::scan::text_length_of<false>(bytes.data(), bytes.size()),
                walk_text(bytes, false))
          << "byte " << stop << " at " << at;
      EXPECT_EQ(qlxread::scan::text_length_of<true>(bytes.data(), bytes.size()),
                walk_text(bytes, true))
          << "byte " << stop << " at " << at << " in a header";
    }
  }
}

TEST(ByteScan, TextRunStopsAtTheEndOfTheBytes) {
  const std::vector<uint8_t> bytes(40, 'x');
  for (size_t n = 0; n <= bytes.size(); ++n)
    EXPECT_EQ(qlxread::scan::text_length_of<false>(bytes.data(), n), n);
}

// The filler is plain text, control bytes near those looked for (CR, a
// font byte, Ctrl-O) that a chunk may hold without a mark, or bytes of 128
// and above, which the first test of a chunk may take for bytes below 15.
TEST(ByteScan, LineFindsItsLfAndOnlyTheMarksBeforeIt) {
  for (uint8_t filler :
       {uint8_t{'a'}, qlx::kCr, uint8_t{1}, qlx::kCtrlO, uint8_t{0x80}, uint8_t{0xFF}}) {
    for (uint8_t mark : {qlx::kTabStopMarker, qlx::kCtrlK}) {
      for (size_t lf : {0, 3, 15, 16, 17, 33, 44}) {
        for (size_t at : {0, 2, 15, 16, 20, 32, 43, 46}) {
          std::vector<uint8_t> bytes(47, filler);
          bytes[at] = mark;
          bytes[lf] = qlx::kLf;
          const LineScan got = qlxread::scan::scan_line(bytes.data(), bytes.size());
          const LineScan want = walk_line(bytes);
          const auto where = testing::Message()
                             << "filler " << int{filler} << " lf " << lf << " mark at " << at;
          EXPECT_EQ(got.lf, want.lf) << where;
          EXPECT_EQ(got.marker, want.marker) << where;
          EXPECT_EQ(got.ctrl_k, want.ctrl_k) << where;
        }
      }
    }
  }
}

TEST(ByteScan, LineWithoutLfEndsAtTheEndOfTheBytes) {
  std::vector<uint8_t> bytes(37, 'a');
  bytes[35] = qlx::kCtrlK;
  for (size_t n : {0, 16, 35, 36, 37}) {
    const LineScan got = qlxread::scan::scan_line(bytes.data(), n);
    EXPECT_EQ(got.lf, n);
    EXPECT_EQ(got.ctrl_k, n > 35);
    EXPECT_FALSE(got.marker);
  }
}

}  // namespace
