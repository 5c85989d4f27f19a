// wp2qlx: WordPerfect 5.0/5.1 documents to Quillex documents.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/interrupts.h"
#include "console/terminal.h"
#include "fonts/font_file.h"
#include "fonts/font_table.h"
#include "qlxwrite/writer.h"
#include "shell/batch.h"
#include "wpread/reader.h"

namespace {

// The conversion context of one run: the font mapping, the WordPerfect reader
// and the Quillex writer, which meet in the reader's event record.
class Wp2QlxHooks : public shell::ProgramHooks {
 public:
  explicit Wp2QlxHooks(shell::Messages& messages)
      : messages_(messages),
        reader_(messages, fonts_.table, fonts_.document),
        writer_(messages, fonts_.table, fonts_.document, reader_.format()) {
    reset();
  }

  void check_input(shell::DocumentFiles& files, const shell::RunSettings&) override {
    reader_.attach(files.input);
    reader_.check_wordperfect_header();
  }

  bool stopped() const override { return fonts_.table.stop_flag; }

  void convert(shell::DocumentFiles& files, const shell::RunSettings& settings) override {
    convert_document(files, settings);
    if (reader_.cut_short()) {
      // What stood before the cut is kept; the run says so and fails.
      messages_.notice("Input (WordPerfect) file is cut short");
      cut_short_seen_ = true;
    }
    if (!fonts_.table.stop_flag &&
        !fonts::write_font_file(fonts_, settings.font_file_name, messages_))
      font_file_failed_ = true;
  }

  void reset() override {
    fonts::reset_font_table(fonts_);
    reader_.reset();
    writer_.reset_writer();
  }

  bool failed() const override {
    return fonts_.table.too_many_fonts || font_file_failed_ || cut_short_seen_;
  }

 private:
  void convert_document(shell::DocumentFiles& files, const shell::RunSettings& settings) {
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
      if (reader_.record().event == wpread::ev::end_of_document) break;
      writer_.dispatch_event(reader_.record());
    }
    writer_.finish_document();
    reader_.report_substituted_characters();
  }

  shell::Messages& messages_;
  fonts::Wp2QlxFonts fonts_;
  wpread::Reader reader_;
  qlxwrite::Writer writer_;
  bool font_file_failed_ = false;
  bool cut_short_seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (!console::ensure_standard_descriptors()) return 1;
  console::install_interrupt_handlers();
  std::vector<std::string> args(argv + 1, argv + argc);
  auto console = console::open_program_console();
  // Messages go to standard error; a fatal one waits for a key only where
  // it is seen on the terminal.
  shell::Messages messages(shell::Program::wp2qlx, *console, stderr, isatty(STDERR_FILENO) == 1);
  Wp2QlxHooks hooks(messages);
  return shell::run_batch(shell::Program::wp2qlx, args, hooks, messages);
}
