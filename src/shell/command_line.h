// The command line of both programs: argument check, placement of the third
// and later arguments, options and options glued to names.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shell/batch.h"
#include "shell/report.h"

namespace shell {

// The usage text, line feed included.
std::string_view usage_text(Program program);
void print_usage(Program program, std::FILE* out);

// The help text of --help and -h, and the name and version of --version and
// -V, line feeds included.
std::string_view help_text(Program program);
std::string_view version_text(Program program);
// Only these exact arguments, in first place, ask for them; anywhere else an
// argument keeps its meaning as a name or an option.
enum class Information { none, help, version };
Information information_asked(const std::vector<std::string>& args);

// At most five arguments for WP2QLX, six for QLX2WP (one more option argument).
int max_arguments(Program program);

// An option argument consists only of slash-groups: a slash and one letter or
// digit (/e, /B, /e/b), or a slash, "5" and one digit (/50, /51/e). Any other
// text that begins with "/" is a file name such as an absolute path.
bool is_option_argument(std::string_view arg);

// The options of one argument: at every slash, E sets express mode, B clears
// banner enabled, K sets keep going (a batch skips a document it cannot read) and, in QLX2WP, 5 sets wp_version from the character after it
// (50 when that is a slash, else 50 plus its code minus 48, so a bare /5 at the
// end gives 2). Other letters are ignored.
void scan_option_argument(Program program, std::string_view arg, RunSettings& settings);

// Options glued to the end of a name (out.qlx/e) are honoured and cut off;
// only a trailing run of slash-groups counts, so dir/out.qlx stays a path.
// Returns the name without them.
std::string scan_name_argument(Program program, std::string_view name, RunSettings& settings);

// Steps 1 to 4 of the run: the argument check, the placement of the font file
// name and the options, and the options glued to the output and font file
// names. False when the command line calls for the usage text; nothing is
// opened then.
bool read_command_line(Program program, const std::vector<std::string>& args,
                       RunSettings& settings);

}  // namespace shell
