// The one conversion of WP2QLX: the font mapping, the WordPerfect reader and
// the Quillex writer, which meet in the reader's event record. The program,
// the fuzz targets and the in-process tests all convert through it.
#pragma once

#include "fonts/font_table.h"
#include "qlxwrite/writer.h"
#include "shell/batch.h"
#include "wpread/reader.h"

namespace wp2qlx {

class Conversion : public shell::ProgramHooks {
 public:
  explicit Conversion(shell::Messages& messages);

  // The WordPerfect header of the document's input.
  void check_input(shell::DocumentFiles& files, const shell::RunSettings& settings) override;
  bool stopped() const override { return fonts_.table.stop_flag; }
  // The prefix, the font definition file, every event of the document area
  // into the output, then the cut-short notice and the font definition file
  // written back.
  void convert(shell::DocumentFiles& files, const shell::RunSettings& settings) override;
  void reset() override;
  bool failed() const override {
    return fonts_.table.too_many_fonts || font_file_failed_ || cut_short_seen_;
  }

  fonts::Wp2QlxFonts& fonts() { return fonts_; }

 private:
  void convert_document(shell::DocumentFiles& files, const shell::RunSettings& settings);

  shell::Messages& messages_;
  fonts::Wp2QlxFonts fonts_;
  wpread::Reader reader_;
  qlxwrite::Writer writer_;
  bool font_file_failed_ = false;
  bool cut_short_seen_ = false;
};

}  // namespace wp2qlx
