// The one conversion of QLX2WP: the font mapping, the Quillex reader and the
// WordPerfect writer, which meet in the reader's state record. The program,
// the fuzz targets and the in-process tests all convert through it.
#pragma once

#include "fonts/font_table.h"
#include "qlxread/reader.h"
#include "shell/batch.h"
#include "wpwrite/writer.h"

namespace qlx2wp {

class Conversion : public shell::ProgramHooks {
 public:
  explicit Conversion(shell::Messages& messages);

  // The Quillex NUL test of the document's input.
  void check_input(shell::DocumentFiles& files, const shell::RunSettings& settings) override;
  // The font definition file and, unless in express mode, the font screen.
  void load_fonts(shell::DocumentFiles& files, const shell::RunSettings& settings) override;
  bool stopped() const override { return fonts_.table.stop_flag; }
  // The WordPerfect prefix, every state of the input into the output, the
  // undefined-font report, the end of the output and the font definition
  // file written back.
  void convert(shell::DocumentFiles& files, const shell::RunSettings& settings) override;
  void reset() override;
  bool failed() const override { return fonts_.table.too_many_fonts || font_file_failed_; }
  // The stop flag is never cleared: after a cancel or a full table no later
  // document of the batch would be converted, so none is opened.
  bool ends_batch() const override { return fonts_.table.stop_flag; }

  fonts::Qlx2WpFonts& fonts() { return fonts_; }

 private:
  void convert_document(shell::DocumentFiles& files, const shell::RunSettings& settings);

  shell::Messages& messages_;
  fonts::Qlx2WpFonts fonts_;
  qlxread::Reader reader_;
  wpwrite::QuillexReaderLink link_;
  wpwrite::Writer writer_;
  bool font_file_failed_ = false;
};

}  // namespace qlx2wp
