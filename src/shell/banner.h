// The start banner: a boxed screen naming the program, shown before each
// document unless express mode is set or banner enabled is clear.
#pragma once

#include <array>
#include <string>

#include "console/console.h"
#include "shell/report.h"

namespace shell {

// Background and text colour of the banner. They start as the monochrome
// defaults; the colour text mode changes them, and they stay changed for the
// rest of the run.
struct BannerColours {
  int background = console::kBlack;
  int text = console::kLightGrey;
};

constexpr int kBannerLines = 23;
constexpr int kBannerTextWidth = 76;

// The 23 lines of the box as code page 437 bytes, without line ends.
std::array<std::string, kBannerLines> banner_lines(Program program);

// Shows the banner on rows 1-24 and waits for one key (an extended key counts
// as one); then clears the screen. Without a terminal nothing is shown and
// nothing waits.
void show_banner(Program program, console::Console& console, BannerColours& colours);

}  // namespace shell
