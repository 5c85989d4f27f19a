/*
 * Builds the framed start screen as 23 strings and shows it on the console until a key is pressed.
 * banner_lines asks line_text for the wording of every inner line, pads it with centred and adds
 * the frame; show_banner sets the colours, writes a prompt and the box, then waits. The colours
 * live with the caller, so a change made here carries over to the next document.
 */
#include "shell/banner.h"

#include <string_view>

namespace shell {

namespace {

// Code page 437 double-line frame.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC',
               kHorizontal = '\xCD', kVertical = '\xBA';

// The inner lines that carry text, by their number among the 21 inner lines.
constexpr int kProductLine = 3, kTitleLine = 6, kReleaseLine = 14, kLegalLine = 17,
              kAddressLine = 18;

// The text must not exceed kBannerTextWidth, because the unsigned subtraction would wrap. An odd
// spare column goes to the right: 19 characters get 28 spaces before and 29 after.
std::string centred(std::string_view text) {
  std::string line(kBannerTextWidth, ' ');
  size_t start = (kBannerTextWidth - text.size()) / 2;
  line.replace(start, text.size(), text);
  return line;
}

std::string_view line_text(Program program, int line) {
  bool wp2qlx = program == Program::wp2qlx;
  switch (line) {
    case kProductLine:
      return wp2qlx ? "WP2QLX  Version 1.0" : "QLX2WP  Version 1.0";
    case kTitleLine:
      return wp2qlx ? "WordPerfect 5.x to Quillex document conversion"
                    : "Quillex to WordPerfect 5.x document conversion";
    case kReleaseLine:
      return "Release 1.0 for Linux";
    case kLegalLine:
      return "Provided as is, without warranty of any kind.";
    case kAddressLine:
      return wp2qlx ? "Manual page: wp2qlx(1)" : "Manual page: qlx2wp(1)";
    default:
      return "";
  }
}

}  // namespace

std::array<std::string, kBannerLines> banner_lines(Program program) {
  std::array<std::string, kBannerLines> lines;
  const std::string rule(kBannerTextWidth, kHorizontal);
  lines.front() = std::string(" ") + kTopLeft + rule + kTopRight;
  for (int i = 2; i < kBannerLines; ++i)
    lines[i - 1] = std::string(" ") + kVertical + centred(line_text(program, i - 1)) + kVertical;
  lines.back() = std::string(" ") + kBottomLeft + rule + kBottomRight;
  return lines;
}

void show_banner(Program program, console::Console& console, BannerColours& colours) {
  if (!console.interactive()) return;
  console.full_screen_window();
  const bool colour_mode = console.text_mode() == console::kColourTextMode;
  if (colour_mode) {
    colours.background = console::kBlue;
    colours.text = console::kLightGreen;
  }
  console.set_background(colours.background);
  console.set_text_colour(colours.text);
  console.clear_screen();
  console.put_string("  Press any key to continue\r\n");
  if (colour_mode) {
    colours.text = console::kLightCyan;
    console.set_text_colour(colours.text);
  }
  const auto lines = banner_lines(program);
  for (size_t i = 0; i < lines.size(); ++i) {
    console.put_string(lines[i]);
    // The bottom border has no line end, so the screen does not scroll.
    if (i + 1 < lines.size()) console.put_string("\r\n");
  }
  // The prompt is 27 characters long, so column 28 is the cell just after it.
  console.go_to(28, 1);
  console.refresh();
  // An extended key arrives as zero and then its code; the second read keeps that code from
  // answering a later wait.
  if (console.read_key() == 0) console.read_key();
  console.clear_screen();
}

}  // namespace shell
