/*
 * Carries a document through in one pass: the reader fills its state record and the writer takes
 * it before the next state is read. The font mapping is loaded beforehand and written back after
 * the output is finished.
 */
#include "programs/qlx2wp_conversion.h"

#include "fonts/font_file.h"

namespace qlx2wp {

// Members are built in the order the class declares them, so fonts_ and reader_ must stay declared
// ahead of link_ and writer_.
Conversion::Conversion(shell::Messages& messages)
    : messages_(messages),
      reader_(messages, fonts_.table, fonts_.letters),
      link_(reader_),
      writer_(messages, fonts_.table, fonts_.letters, reader_.layout(), link_) {}

void Conversion::check_input(shell::DocumentFiles& files, const shell::RunSettings&) {
  reader_.attach(files.input);
  reader_.check_input();
}

void Conversion::load_fonts(shell::DocumentFiles&, const shell::RunSettings& settings) {
  fonts::load_font_file(fonts_, settings.font_file_name, settings.express_mode,
                        messages_.console(), messages_);
}

void Conversion::convert(shell::DocumentFiles& files, const shell::RunSettings& settings) {
  convert_document(files, settings);
  writer_.write_undefined_font_report();
  writer_.finish();
  // reset() leaves this flag set, so one failed write keeps failed() true from then on.
  if (!fonts::write_font_file(fonts_, settings.font_file_name, messages_))
    font_file_failed_ = true;
}

void Conversion::reset() {
  fonts::reset_font_table(fonts_);
  reader_.reset();
  writer_.reset();
}

void Conversion::convert_document(shell::DocumentFiles& files, const shell::RunSettings& settings) {
  writer_.attach_output(files.output);
  writer_.set_wp_version(settings.wp_version);
  writer_.write_wp_prefix();
  reader_.start_document();
  // Dispatched before the first next_state(), so the state start_document() leaves is not passed
  // over.
  writer_.dispatch_state(reader_.record());
  while (reader_.next_state()) writer_.dispatch_state(reader_.record());
}

}  // namespace qlx2wp
