/*
 * Reads a document in two stages, first its prefix entries and then its events, which go one by
 * one to the writer. The font definition file is loaded between the two, and a stop flag found set
 * there ends the conversion before the writer is attached to the output.
 */
#include "programs/wp2qlx_conversion.h"

#include "fonts/font_file.h"

namespace wp2qlx {

Conversion::Conversion(shell::Messages& messages)
    : messages_(messages),
      reader_(messages, fonts_.table, fonts_.document),
      writer_(messages, fonts_.table, fonts_.document, reader_.format()) {
  reset();
}

void Conversion::check_input(shell::DocumentFiles& files, const shell::RunSettings&) {
  reader_.attach(files.input);
  reader_.check_wordperfect_header();
}

void Conversion::convert(shell::DocumentFiles& files, const shell::RunSettings& settings) {
  convert_document(files, settings);
  if (reader_.cut_short()) {
    // What stood before the cut is kept; the run says so and fails.
    messages_.notice("Input (WordPerfect) file is cut short");
    // Like font_file_failed_, this survives reset(), so later documents do not clear the failure.
    cut_short_seen_ = true;
  }
  // A set stop flag leaves the font definition file unwritten, also after an early return from
  // convert_document().
  if (!fonts_.table.stop_flag &&
      !fonts::write_font_file(fonts_, settings.font_file_name, messages_))
    font_file_failed_ = true;
}

void Conversion::reset() {
  fonts::reset_font_table(fonts_);
  reader_.reset();
  writer_.reset_writer();
}

void Conversion::convert_document(shell::DocumentFiles& files, const shell::RunSettings& settings) {
  // The same end_of_document event closes both stages: here it ends only the prefix, and in the
  // loop below the document itself.
  do {
    reader_.read_prefix_entry();
  } while (reader_.record().event != wpread::ev::end_of_document);
  if (fonts_.table.stop_flag) return;
  fonts::build_display_names(fonts_.document);
  fonts::load_font_file(fonts_, settings.font_file_name, settings.express_mode,
                        messages_.console(), messages_);
  if (fonts_.table.stop_flag) return;
  writer_.attach(files.output);
  writer_.write_prologue(settings.base_name);
  for (;;) {
    reader_.read_event();
    // The end event is not dispatched; finish_document() closes the output instead.
    if (reader_.record().event == wpread::ev::end_of_document) break;
    writer_.dispatch_event(reader_.record());
  }
  writer_.finish_document();
  reader_.report_substituted_characters();
}

}  // namespace wp2qlx
