// qlx2wp: Quillex documents (or plain ASCII text) to WordPerfect documents.
#include <unistd.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/interrupts.h"
#include "console/terminal.h"
#include "fonts/font_file.h"
#include "fonts/font_table.h"
#include "qlxread/reader.h"
#include "shell/batch.h"
#include "wpwrite/writer.h"

namespace {

// The conversion context of one run: the font mapping, the Quillex reader and
// the WordPerfect writer, which meet in the reader's state record.
class Qlx2WpHooks : public shell::ProgramHooks {
 public:
  explicit Qlx2WpHooks(shell::Messages& messages)
      : messages_(messages),
        reader_(messages, fonts_.table, fonts_.letters),
        link_(reader_),
        writer_(messages, fonts_.table, fonts_.letters, reader_.layout(), link_) {}

  void check_input(shell::DocumentFiles& files, const shell::RunSettings&) override {
    reader_.attach(files.input);
    reader_.check_input();
  }

  void load_fonts(shell::DocumentFiles&, const shell::RunSettings& settings) override {
    fonts::load_font_file(fonts_, settings.font_file_name, settings.express_mode,
                          messages_.console(), messages_);
  }

  bool stopped() const override { return fonts_.table.stop_flag; }

  void convert(shell::DocumentFiles& files, const shell::RunSettings& settings) override {
    convert_document(files, settings);
    writer_.write_undefined_font_report();
    writer_.finish();
    if (!fonts::write_font_file(fonts_, settings.font_file_name, messages_))
      font_file_failed_ = true;
  }

  void reset() override {
    fonts::reset_font_table(fonts_);
    reader_.reset();
    writer_.reset();
  }

  bool failed() const override { return fonts_.table.too_many_fonts || font_file_failed_; }

  // The stop flag is never cleared: after a cancel or a full table no later
  // document of the batch would be converted, so none is opened.
  bool ends_batch() const override { return fonts_.table.stop_flag; }

 private:
  void convert_document(shell::DocumentFiles& files, const shell::RunSettings& settings) {
    writer_.attach_output(files.output);
    writer_.set_wp_version(settings.wp_version);
    writer_.write_wp_prefix();
    reader_.start_document();
    writer_.dispatch_state(reader_.record());
    while (reader_.next_state()) writer_.dispatch_state(reader_.record());
  }

  shell::Messages& messages_;
  fonts::Qlx2WpFonts fonts_;
  qlxread::Reader reader_;
  wpwrite::QuillexReaderLink link_;
  wpwrite::Writer writer_;
  bool font_file_failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (!console::ensure_standard_descriptors()) return 1;
  console::install_interrupt_handlers();
  std::vector<std::string> args(argv + 1, argv + argc);
  auto console = console::open_program_console();
  // Messages go to standard error; a fatal one waits for a key only where
  // it is seen on the terminal.
  shell::Messages messages(shell::Program::qlx2wp, *console, stderr, isatty(STDERR_FILENO) == 1);
  Qlx2WpHooks hooks(messages);
  return shell::run_batch(shell::Program::qlx2wp, args, hooks, messages);
}
