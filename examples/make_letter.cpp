// Writes examples/letter.wp, the sample WordPerfect 5.1 letter of the demo,
// with the test suite's document builder:
//   g++ -std=c++20 -I tests examples/make_letter.cpp tests/support/wp_builder.cpp -o make_letter
//   ./make_letter examples/letter.wp
#include <cstdio>

#include "support/wp_builder.h"

using namespace wpbuild;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_letter out.wp\n");
    return 1;
  }
  // Each value stands both in the font list and in the font_change calls of the body, and the two
  // must agree.
  constexpr uint16_t kTimes = 0x0101, kCourier = 0x0202;
  Document doc;
  // The body picks a font by its place in this list, 0 for Times Roman and 1 for Courier 10cpi, so
  // a new order here means new numbers in the font_change calls.
  doc.minor_version(1).fonts_51({{"Times Roman", kTimes, 600}, {"Courier 10cpi", kCourier, 0}});
  // Tabs in 1/1200 inch: the left margin is at 1 inch (1200).
  const uint16_t kTab1 = 1200 + 1800, kRight = 1200 + 7800;
  // The pieces are joined in reading order. Each attribute_on needs an attribute_off with the same
  // number, and the Courier passage ends with a change back to font 0. Positions count from the
  // left edge: kTab1 is 3000 (2.5 inches), the second column 3000 + 2400 = 5400 (4.5 inches),
  // kRight 9000 (7.5 inches).
  doc.body(margins(1200, 1200) + font_change(0, kTimes) +
           header_footer(0, 1,
                         text("Harbour Archive Society") + tab_code(0x60, kRight) +
                             text("Page ") + page_number()) +
           tab_code(0x40, 4800) + attribute_on(12) + text("HARBOUR ARCHIVE SOCIETY") +
           attribute_off(12) + bytes({0x83}) + hard_return() + hard_return() +
           tab_code(0x60, kRight) + text("12 March 1991") + hard_return() + hard_return() +
           text("Dear Mrs. Lef") + extended_character(1, 41) + text("vre,") + hard_return() +
           hard_return() +
           text("Thank you for the boxes of papers from the M") + extended_character(1, 71) +
           text("ller estate. We have") + soft_return() +
           text("catalogued them, and the first results are ") + attribute_on(8) +
           text("remarkable") + attribute_off(8) + text(":") + footnote(1, text("Catalogue numbers 1991/14 to 1991/52.")) +
           hard_return() + hard_return() + tab_code(0x00, kTab1) + text("Letters") +
           tab_code(0x00, kTab1 + 2400) + text("212 items") + hard_return() +
           tab_code(0x00, kTab1) + text("Maps") + tab_code(0x00, kTab1 + 2400) +
           text("17 items") + hard_return() + hard_return() + text("The ") +
           attribute_on(14) + text("conservation fund") + attribute_off(14) +
           text(" needs ") + extended_character(4, 11) +
           text("1,200 to restore the maps. The shipping list follows in") + soft_return() +
           font_change(1, kCourier) + text("typewriter type") + font_change(0, kTimes) +
           text(", as it was sent to us.") + hard_return() + hard_return() +
           text("Yours sincerely,") + hard_return() + hard_return() + text("A. Keeper") +
           hard_return());
  Bytes file = doc.build();
  std::FILE* f = std::fopen(argv[1], "wb");
  // Tested left to right, so a null f is never written to. fclose belongs to the test because
  // buffered bytes may reach the disk, and fail, as late as that.
  if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
