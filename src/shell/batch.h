// The batch driver shared by both programs: argument check and placement,
// options, wildcard pairing, and the per-document sequence.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/files.h"
#include "shell/report.h"

namespace shell {

// Run settings, kept for the whole batch.
struct RunSettings {
  std::string input_name;
  std::string output_name;
  std::string font_file_name = "wpfont.def";
  bool express_mode = false;
  bool banner_enabled = true;
  bool keep_going = false;  // /k: a document whose input fails is skipped
  uint16_t wp_version = 0;  // QLX2WP only: 0, or 50 + digit from /5d
  std::string base_name;    // WP2QLX only: input name after its last "/", cut at its first "."
};

// The open files of the current document; either may be closed.
struct DocumentFiles {
  console::InputFile input;
  console::OutputFile output;
};

// What each program plugs into the driver. The driver calls these in the order
// of the per-document sequence; a FatalError thrown inside any of them ends the
// run (or, for a fault in the input, the document in a keep-going batch).
class ProgramHooks {
 public:
  virtual ~ProgramHooks() = default;
  // Step 5: check the input (WordPerfect header, or the Quillex NUL test).
  virtual void check_input(DocumentFiles& files, const RunSettings& settings) = 0;
  // Step 7 (QLX2WP only): load the font definition file and run the screen.
  virtual void load_fonts(DocumentFiles&, const RunSettings&) {}
  // Step 8: whether the stop flag is set.
  virtual bool stopped() const = 0;
  // Step 8: convert_document and what follows it (report, font file write-back),
  // each program in its own order.
  virtual void convert(DocumentFiles& files, const RunSettings& settings) = 0;
  // Step 10: the per-document reset (font table, reader and writer).
  virtual void reset() = 0;
  // True when a document of the run was skipped for a reason that is a failure
  // (a full font table), or something else of the run went wrong without
  // stopping it (a document cut short, a font definition file that could not
  // be written): the run then ends with exit code 1.
  virtual bool failed() const { return false; }
  // After a document that was not converted: true when no later document of
  // the batch can be converted either (QLX2WP's stop flag stays set).
  virtual bool ends_batch() const { return false; }
};

// Closes the input and the output file of the document if they are open, and
// puts a complete output in place of the old file of its name. False when the
// output could not be written out in full (its last flush, its close or the
// rename failed), which leaves the old file as it was.
bool close_document_files(DocumentFiles& files);
// Closes both files without putting the output in place: the old file of its
// name stays as it was (or there is none).
void abandon_document_files(DocumentFiles& files);

// The whole run: returns the exit code. `args` are the arguments after the
// program name; `out` (standard output) gets only the help text and the
// version.
int run_batch(Program program, const std::vector<std::string>& args, ProgramHooks& hooks,
              Messages& messages, std::FILE* out = stdout);

}  // namespace shell
