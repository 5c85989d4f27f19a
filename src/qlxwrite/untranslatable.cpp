// Notes on WordPerfect features Quillex cannot express: each becomes a comment
// line (Ctrl-K "..") at the place where the feature stood, so nothing is
// dropped silently. Also document comments and the line for unknown codes.
#include <array>
#include <cstring>

#include "formats/quillex.h"
#include "qlxwrite/writer.h"

namespace qlxwrite {

namespace ev = wpread::ev;

namespace {

struct PlainNote {
  int16_t event;
  const char* text;
};

constexpr PlainNote kPlainNotes[] = {
    {ev::paragraph_number_definition, "Untranslatable feature: Paragraph number"},
    {ev::decimal_align_character, "Untranslatable feature: Decimal alignment character"},
    {ev::decimal_separator_character, "Untranslatable feature: Decimal separation character"},
    {ev::underline_mode, "Untranslatable feature: Underline mode"},
    {ev::footnote_number, "Untranslatable feature: Footnote number"},
    {ev::endnote_number, "Untranslatable feature: Endnote number"},
    {ev::line_numbering, "Untranslatable feature: Line number"},
    {ev::hyphenation_display_character, "Untranslatable feature: Hyphen character display"},
    {ev::space_width, "Untranslatable feature: Space character width"},
    {ev::justification_limits, "Untranslatable feature: Set justification limits"},
    {ev::language, "Untranslatable feature: Set language"},
    {ev::save_page_information, "Untranslatable feature: Save page information"},
    {ev::auto_reference_tag, "Untranslatable feature: Auto reference tag"},
    {ev::overwrite_display, "Untranslatable feature: Set overwrite display"},
    {ev::kerning, "Untranslatable feature: Set kerning"},
    {ev::global_style, "Untranslatable feature: Begin global style"},
    {ev::figure, "Untranslatable feature: figure"},
    {ev::text_box, "Untranslatable feature: Box"},
    {ev::user_box, "Untranslatable feature: Box"},
    {ev::equation, "Untranslatable feature: Equation"},
    {ev::horizontal_line, "Untranslatable feature: Horizontal Line"},
    {ev::vertical_line, "Untranslatable feature: Vertical Line"},
    {ev::auto_reference_definition, "Untranslatable feature: Auto reference definition"},
    {ev::hyphenation_zone, "Untranslatable feature: Hyphenation zone"},
    {ev::font_color, "Untranslatable feature: Font colors"},
    {ev::drawperfect_color, "Untranslatable feature: DrawPerfect colors"},
    {ev::math_columns, "Untranslatable feature: Math columns"},
    {ev::linked_file_begin, "Untranslatable feature: Linked file begin"},
    {ev::linked_file_end, "Untranslatable feature: Linked file end"},
    {ev::outline_on, "Untranslatable feature: Outline on"},
    {ev::leading_adjustment, "Untranslatable feature: Set leading adjustment"},
};

// The note of each event, indexed by event number: the dispatcher asks for
// every event, so the look-up is one index, not a scan of the list above.
constexpr int kEventNumbers = ev::style_global_font + 1;
constexpr std::array<const char*, kEventNumbers> make_note_index() {
  std::array<const char*, kEventNumbers> index{};
  for (const PlainNote& note : kPlainNotes) index[note.event] = note.text;
  return index;
}
constexpr std::array<const char*, kEventNumbers> kNoteOfEvent = make_note_index();

// Document texts end at their first NUL: a WordPerfect comment counts its
// terminator in its length, and a NUL must never reach a Quillex line.
std::string_view up_to_nul(std::string_view t) {
  const size_t end = t.find('\0');
  return end == std::string_view::npos ? t : t.substr(0, end);
}

}  // namespace

void Writer::write_note(std::string_view text) {
  pend_dot('.');
  pend_string(text);
  end_pending_line();
}

void Writer::plain_note(int16_t event) {
  if (event < 0 || event >= kEventNumbers || kNoteOfEvent[event] == nullptr) return;
  write_note(kNoteOfEvent[event]);
}

void Writer::table_of_authority(const wpread::EventRecord& event) {
  write_note("Untranslatable feature: Table of Authority");
  write_note(up_to_nul(text_of(event)));
}

// Styles inside headers, notes and marks would break those lines apart.
void Writer::style_note(std::string_view text) {
  if (s_.rare.header_mode != HeaderMode::none || s_.in_note || s_.rare.in_toc_entry ||
      s_.rare.in_index_entry || s_.rare.in_list_entry)
    return;
  write_note(text);
}

void Writer::date_format() {
  if (s_.rare.header_mode != HeaderMode::none) {
    // Quillex prints the current date for "$$" text "$$" in a header.
    static constexpr char kDate[] = "$$Month D, YEAR$$";
    header_append(reinterpret_cast<const uint8_t*>(kDate), sizeof kDate - 1);
  } else {
    write_note("Untranslatable feature: Set date format");
  }
}

void Writer::column_definition(const wpread::EventRecord& event) {
  write_note(format_.parallel_columns ? "Untranslatable feature: Parallel columns"
                                      : "Untranslatable feature: Newspaper columns");
  column_margins(event);
}

void Writer::columns_on() {
  start_columns();
  write_note("Columns begin here");
}

void Writer::columns_off() {
  s_.columns_on = false;
  write_note("Columns end here");
  s_.column_left.fill(0);
  s_.column_right.fill(0);
}

void Writer::table_definition(const wpread::EventRecord& event) {
  write_note("Untranslatable feature: WordPerfect table");
  table_cells(event);
}

void Writer::table_end(const wpread::EventRecord& event) {
  write_note("End of WordPerfect table");
  s_.hard_return_pending = true;
  end_line(event);
}

// A WordPerfect comment's returns (0Ah hard, 0Dh soft) break its text into
// lines: each becomes a comment line of its own, as a return byte inside a
// Quillex line would end the line there and join the words on both sides.
void Writer::comment(const wpread::EventRecord& event) {
  std::string_view text = up_to_nul(text_of(event));
  for (;;) {
    const size_t end = text.find_first_of("\n\r");
    pend_dot('.');
    pend_string(text.substr(0, end));
    end_pending_line();
    if (end == std::string_view::npos) break;
    // A CR LF pair is one line end.
    const size_t next =
        text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
    text.remove_prefix(next);
    // The return that ends the last line opens no line of its own.
    if (text.empty()) break;
  }
}

// A dot-command line with the command letter U, which Quillex ignores. It is
// marked as the open line while it is written, so that lines the line end
// produces (the default margins of a document that starts with such a code)
// follow it instead of landing inside it; the font characters waiting for the
// next text line are kept for that line.
void Writer::unknown_code(const wpread::EventRecord& event) {
  if (s_.line_open) end_line(event);
  const auto waiting_on = s_.fonts_on;
  const auto waiting_off = s_.fonts_off;
  s_.fonts_on.clear();
  s_.fonts_off.clear();
  s_.line_open = true;
  put_byte(qlx::kCtrlK);
  put_byte('.');
  put_text("UNKNOWN ");
  if (event.text != nullptr) {
    const auto* t = reinterpret_cast<const char*>(event.text);
    put_text(std::string_view(t, strnlen(t, 512)));
  }
  end_line(event);
  s_.fonts_on = waiting_on;
  s_.fonts_off = waiting_off;
}

}  // namespace qlxwrite
