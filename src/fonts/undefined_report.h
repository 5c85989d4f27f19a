// The undefined-font report of QLX2WP: the font letters a Quillex document
// used that the font table cannot translate. This builds the comment's text;
// the WordPerfect writer frames it as a notice comment of kind 2.
#pragma once

#include <string>

#include "fonts/font_table.h"

namespace fonts {

// Longest list of letters in the report; entries that would not fit whole
// are left out.
constexpr int kReportListLimit = 511;

// "The following QLX style fonts need to be defined:\n", the list and a line
// feed; empty when the document used no undefined letter (no comment then).
std::string undefined_font_report_text(const FontTable& table, const LetterTable& letters);

}  // namespace fonts
