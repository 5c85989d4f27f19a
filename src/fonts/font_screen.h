// The font assignment screen: the rows of the font table, one per line, with
// the cursor on the letter; the user types new letters over old ones and
// accepts (F7, F9) or cancels (Esc, F1).
#pragma once

#include "console/console.h"
#include "fonts/font_table.h"

namespace fonts {

// Shows the screen on the console until accept or cancel; a cancel sets
// table.stop_flag. QLX2WP also keeps its letter code sequences in step with
// the letters typed and clears table_unchanged when a letter is typed.
// Without an interactive console nothing is drawn and the screen acts as
// accepted at once.
void run_font_screen(Wp2QlxFonts& fonts, console::Console& console);
void run_font_screen(Qlx2WpFonts& fonts, console::Console& console);

// Shared body: `letters` is null for WP2QLX.
void run_font_screen(FontTable& table, LetterTable* letters, console::Console& console);

}  // namespace fonts
