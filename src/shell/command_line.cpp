/*
 * Turns the arguments of either program into RunSettings and supplies the fixed texts that
 * run_batch prints. run_batch first tests for a help or version request and only then calls
 * read_command_line, which places the arguments by their number. Options arrive as whole arguments
 * or glued to the end of a name; both kinds must pass the same shape test before one scanner
 * applies them. Nothing is stored here between calls: results gather in the caller's settings,
 * where a later scan can replace the wp_version of an earlier one.
 */
#include "shell/command_line.h"

namespace shell {

namespace {

// Folds by plain range tests, so the result does not depend on the locale and bytes above 127 pass
// unchanged.
char fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// DOS compares the two names as typed, ignoring only the case of a-z.
bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  // Equal lengths are what make indexing b by a's positions valid below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Options are letters (and the digits of /5d); "dir/*" and "dir/." stay names.
bool is_option_character(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An argument of any other shape is dropped without an error.
void scan_if_option(Program program, std::string_view arg, RunSettings& settings) {
  if (is_option_argument(arg)) scan_option_argument(program, arg, settings);
}

}  // namespace

std::string_view usage_text(Program program) {
  return program == Program::wp2qlx
             ? "  USAGE:  WP2QLX infile outfile [fontfile][/version] [/e] {infile != outfile}\n"
             : "  USAGE:  QLX2WP infile outfile [fontfile][/version] [/e] {infile != outfile}\n";
}

// The text is a string_view, so it is written by its length and not as a zero-terminated string.
void print_usage(Program program, std::FILE* out) {
  std::string_view text = usage_text(program);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

// The texts are string literals, so the returned view stays valid for the whole run. Only the
// QLX2WP text lists /50 and /51, matching the program test in scan_option_argument.
std::string_view help_text(Program program) {
  if (program == Program::wp2qlx)
    return "Usage: wp2qlx infile outfile [fontfile] [/e] [/b] [/k]\n"
           "Convert WordPerfect 5.0 and 5.1 documents into Quillex documents.\n"
           "\n"
           "  infile     a WordPerfect document; with * or ? in it, every matching file\n"
           "  outfile    the Quillex document; with a wildcard, named after each input\n"
           "  fontfile   the font definition file (default: wpfont.def in this folder)\n"
           "  /e         express mode: no start banner, no font assignment screen\n"
           "  /b         no start banner\n"
           "  /k         keep going: skip a document that cannot be read and go on\n"
           "  -h, --help     show this text and exit\n"
           "  -V, --version  show the version and exit\n"
           "\n"
           "The font definition file holds one \"letter = name\" line per attribute and\n"
           "font; both programs read it and write back what they learn.\n"
           "\n"
           "Examples:\n"
           "  wp2qlx letter.wp letter.qlx /e\n"
           "  wp2qlx 'archive/*.wp' 'out/*.qlx' /e/k\n"
           "  wp2qlx report.wp report.qlx office.def\n"
           "\n"
           "Exit status: 0 when every document was converted (or cancelled on the font\n"
           "screen), 1 after a wrong command line, a fatal error or a skipped document.\n"
           "Messages go to standard error. Full manual: man wp2qlx\n";
  return "Usage: qlx2wp infile outfile [fontfile] [/e] [/b] [/k] [/50|/51]\n"
         "Convert Quillex documents or plain text into WordPerfect documents.\n"
         "\n"
         "  infile     a Quillex document or text; with * or ? in it, every matching file\n"
         "  outfile    the WordPerfect document; with a wildcard, named after each input\n"
         "  fontfile   the font definition file (default: wpfont.def in this folder)\n"
         "  /e         express mode: no start banner, no font assignment screen\n"
         "  /b         no start banner\n"
         "  /k         keep going: skip a document that cannot be read and go on\n"
         "  /50, /51   write WordPerfect 5.0 with one style per font letter, or 5.1\n"
         "  -h, --help     show this text and exit\n"
         "  -V, --version  show the version and exit\n"
         "\n"
         "The font definition file holds one \"letter = name\" line per attribute and\n"
         "font; both programs read it and write back what they learn.\n"
         "\n"
         "Examples:\n"
         "  qlx2wp memo.qlx memo.wp /e\n"
         "  qlx2wp 'notes/*.txt' 'out/*.wp' /e/k\n"
         "  qlx2wp memo.qlx memo.wp my.def /e /b /50\n"
         "\n"
         "Exit status: 0 when every document was converted (or cancelled on the font\n"
         "screen), 1 after a wrong command line, a fatal error or a skipped document.\n"
         "Messages go to standard error. Full manual: man qlx2wp\n";
}

std::string_view version_text(Program program) {
  return program == Program::wp2qlx ? "wp2qlx 1.0\n" : "qlx2wp 1.0\n";
}

// Must run before read_command_line, which would reject a lone --help for having fewer than two
// arguments.
Information information_asked(const std::vector<std::string>& args) {
  if (args.empty()) return Information::none;
  if (args[0] == "--help" || args[0] == "-h") return Information::help;
  if (args[0] == "--version" || args[0] == "-V") return Information::version;
  return Information::none;
}

int max_arguments(Program program) {
  return program == Program::wp2qlx ? 5 : 6;
}

bool is_option_argument(std::string_view arg) {
  if (arg.empty()) return false;
  size_t i = 0;
  // At the top of each pass i stands at the start of a group. "/e/b" moves it 0, 2, 4 and is
  // accepted; "/home" fails at 2, where "o" is no slash.
  while (i < arg.size()) {
    if (arg[i] != '/' || i + 1 >= arg.size() || !is_option_character(arg[i + 1])) return false;
    // A group takes three characters only when a digit follows the 5: "/50/e" steps 0, 3, 5, while
    // "/5/e" steps 0, 2, 4.
    i += (arg[i + 1] == '5' && i + 2 < arg.size() && is_digit(arg[i + 2])) ? 3 : 2;
  }
  return true;
}

// Does not check the shape itself: the callers here pass only text that is_option_argument has
// accepted. In WP2QLX a /51 is therefore accepted as an option but changes nothing.
void scan_option_argument(Program program, std::string_view arg, RunSettings& settings) {
  for (size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] != '/') continue;
    // The character after the slash; the end of the text reads as a zero byte.
    char c = i + 1 < arg.size() ? arg[i + 1] : '\0';
    if (c == 'E' || c == 'e') {
      settings.express_mode = true;
    } else if (c == 'B' || c == 'b') {
      settings.banner_enabled = false;
    } else if (c == 'K' || c == 'k') {
      settings.keep_going = true;
    } else if (c == '5' && program == Program::qlx2wp) {
      char digit = i + 2 < arg.size() ? arg[i + 2] : '\0';
      // "/51" gives 50 + 49 - 48 = 51. A slash has code 47 and would give 49, hence its own case.
      // The cast to uint8_t keeps bytes above 127 from counting as negative.
      settings.wp_version =
          digit == '/' ? 50 : static_cast<uint16_t>(50 + static_cast<uint8_t>(digit) - 48);
    }
  }
}

std::string scan_name_argument(Program program, std::string_view name, RunSettings& settings) {
  // Tries the slashes from the left, so the longest run of options is cut at once. For
  // "dir/out.qlx/e" the tail "/out.qlx/e" fails, then "/e" passes and "dir/out.qlx" is returned.
  for (size_t slash = name.find('/'); slash != std::string_view::npos;
       slash = name.find('/', slash + 1)) {
    std::string_view tail = name.substr(slash);
    if (is_option_argument(tail)) {
      scan_option_argument(program, tail, settings);
      return std::string(name.substr(0, slash));
    }
  }
  return std::string(name);
}

bool read_command_line(Program program, const std::vector<std::string>& args,
                       RunSettings& settings) {
  const int n = static_cast<int>(args.size());
  // Compares the names as typed, before glued options are cut, so "a.wp" and "a.wp/e" pass here;
  // convert_one_document later compares the files themselves. A refusal leaves settings untouched.
  if (n < 2 || n > max_arguments(program) || same_name_ignoring_case(args[0], args[1]))
    return false;
  // The input name is taken whole; options glued to it are not looked for.
  settings.input_name = args[0];
  std::string font = "wpfont.def";
  switch (n) {
    case 3:
      if (is_option_argument(args[2])) {
        scan_option_argument(program, args[2], settings);
      } else {
        font = args[2];
      }
      break;
    case 4:
      // A fourth argument that is no option makes both the third and the
      // fourth count for nothing.
      if (is_option_argument(args[3])) {
        scan_option_argument(program, args[3], settings);
        if (is_option_argument(args[2])) {
          scan_option_argument(program, args[2], settings);
        } else {
          font = args[2];
        }
      }
      break;
    // With five or more arguments the third is the font file name whatever its shape.
    case 5:
      scan_if_option(program, args[3], settings);
      scan_if_option(program, args[4], settings);
      font = args[2];
      break;
    // Reached only by QLX2WP, given max_arguments. The scan runs backwards, so with /50 fourth and
    // /51 sixth the fourth wins and wp_version is 50; with five arguments the last one wins. The
    // other options only ever switch one way, so their order does not matter.
    case 6:
      scan_if_option(program, args[5], settings);
      scan_if_option(program, args[4], settings);
      scan_if_option(program, args[3], settings);
      font = args[2];
      break;
    default:
      break;
  }
  // These scans come last, so a /5 group glued to a name overrides one given as a separate
  // argument, and the font file's overrides the output's. The default font name has no slash and
  // passes through unchanged.
  settings.output_name = scan_name_argument(program, args[1], settings);
  settings.font_file_name = scan_name_argument(program, font, settings);
  return true;
}

}  // namespace shell
