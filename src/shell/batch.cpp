#include "shell/batch.h"

#include <set>
#include <utility>

#include "console/dir_search.h"
#include "shell/banner.h"
#include "shell/command_line.h"
#include "shell/wildcards.h"

namespace shell {

namespace {

// What lives for the whole run besides the settings.
struct Run {
  Program program;
  ProgramHooks& hooks;
  Messages& messages;
  RunSettings settings;
  DocumentFiles files;
  BannerColours banner_colours;
  // A wildcard run: its search, whose matches are the inputs of the batch,
  // and the files it has written, which no later document may write over.
  const console::DirSearch* search = nullptr;
  std::set<std::pair<uint64_t, uint64_t>> written;
};

// An output that is the input on disk (another spelling, a link) would be
// replaced before it is read; in a wildcard run one that is another of the
// batch's inputs, or a file an earlier document of the run wrote, would lose
// that file.
bool output_taken(const Run& run, const std::string& input_name, const std::string& output_name) {
  if (console::same_file(input_name, output_name)) return true;
  uint64_t device = 0, inode = 0;
  return run.search != nullptr && console::file_identity(output_name, device, inode) &&
         (run.search->matched(device, inode) || run.written.contains({device, inode}));
}

// One document, from opening its files to the reset after closing them.
// Returns false when the batch ends after it.
bool convert_one_document(Run& run) {
  RunSettings& settings = run.settings;
  DocumentFiles& files = run.files;
  if (!files.input.open(settings.input_name)) fatal(Fault::opening_input);
  if (output_taken(run, settings.input_name, settings.output_name) ||
      !files.output.create(settings.output_name))
    fatal(Fault::opening_output);
  if (run.program == Program::wp2qlx) settings.base_name = base_name_of(settings.input_name);
  run.messages.set_document_names(settings.input_name, settings.output_name);
  // The font definition file is rewritten after the conversion: one that is
  // this document's input or output on disk would be replaced by the font
  // table. For this document it counts as a file that cannot be opened.
  RunSettings document = settings;
  if (console::same_file(settings.font_file_name, settings.input_name) ||
      console::same_file(settings.font_file_name, settings.output_name))
    document.font_file_name.clear();
  run.hooks.check_input(files, document);
  if (!document.express_mode && document.banner_enabled)
    show_banner(run.program, run.messages.console(), run.banner_colours);
  if (run.program == Program::qlx2wp) run.hooks.load_fonts(files, document);
  if (!run.hooks.stopped()) run.hooks.convert(files, document);
  // A document not converted (a cancel, a full font table) leaves the old
  // file of the output's name as it was.
  const bool converted = !run.hooks.stopped();
  if (!converted) {
    abandon_document_files(files);
  } else {
    std::pair<uint64_t, uint64_t> id;
    const bool known = run.search != nullptr && files.output.identity(id.first, id.second);
    if (!close_document_files(files)) fatal(write_fault(run.program));
    if (known) run.written.insert(id);
  }
  run.messages.flush();
  const bool more = converted || !run.hooks.ends_batch();
  run.hooks.reset();
  return more;
}

}  // namespace

bool close_document_files(DocumentFiles& files) {
  files.input.close();
  if (!files.output.is_open()) return true;
  return files.output.close();
}

void abandon_document_files(DocumentFiles& files) {
  files.input.close();
  files.output.discard();
}

int run_batch(Program program, const std::vector<std::string>& args, ProgramHooks& hooks,
              Messages& messages, std::FILE* out) {
  // What a script may read: the help text and the version, on standard
  // output, and nothing else there.
  if (const Information asked = information_asked(args); asked != Information::none) {
    const std::string_view text =
        asked == Information::help ? help_text(program) : version_text(program);
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
  }
  Run run{program, hooks, messages, {}, {}, {}, nullptr, {}};
  if (!read_command_line(program, args, run.settings)) {
    print_usage(program, messages.err());
    return 1;
  }
  messages.set_keep_going(run.settings.keep_going);
  const NamePatterns patterns{run.settings.input_name,
                              run.settings.output_name,
                              run.settings.font_file_name,
                              classify_wildcards(run.settings.input_name),
                              classify_wildcards(run.settings.output_name),
                              classify_wildcards(run.settings.font_file_name)};
  uint64_t documents = 0, skipped = 0;
  try {
    const PairingStep step = choose_pairing_step(patterns.input_flags, patterns.output_flags);
    if (step == PairingStep::cannot_pair)
      fatal(program == Program::wp2qlx ? Fault::cannot_process_wildcards
                                       : Fault::too_many_wildcards);
    console::DirSearch search;
    if (step != PairingStep::none) run.search = &search;
    bool first_file = true;
    bool more = true;
    while (more) {
      if (step != PairingStep::none) {
        // The outcome of the first search is not examined: with no match the
        // names are built from an empty name and the input fails to open.
        if (first_file) search.find_first(patterns.input);
        PairedNames names = pair_names(step, patterns, search.name());
        run.settings.input_name = std::move(names.input);
        run.settings.output_name = std::move(names.output);
        run.settings.font_file_name = std::move(names.font_file);
      }
      ++documents;
      bool go_on = true;
      try {
        go_on = convert_one_document(run);
      } catch (const FatalError& error) {
        // A keep-going batch skips a document whose own input failed (its
        // message is shown), leaving the old file of the output's name as
        // it was, and goes on with the next one.
        if (!run.settings.keep_going || !error.in_input()) throw;
        messages.report_fatal(error);
        ++skipped;
        abandon_document_files(run.files);
        messages.flush();
        hooks.reset();
      }
      first_file = false;
      // A run without wildcards never started a search: one document.
      more = go_on && step != PairingStep::none && search.find_next();
    }
  } catch (const FatalError& error) {
    // The message is shown (and its key waited for) before the files are
    // closed and the unfinished output removed.
    messages.report_fatal(error);
    abandon_document_files(run.files);
    messages.end_terminal_line();
    return 1;
  }
  messages.end_terminal_line();
  if (skipped > 0) {
    std::fprintf(messages.err(), "%llu of %llu documents not converted\n",
                 static_cast<unsigned long long>(skipped),
                 static_cast<unsigned long long>(documents));
    std::fflush(messages.err());
    return 1;
  }
  return hooks.failed() ? 1 : 0;
}

}  // namespace shell
