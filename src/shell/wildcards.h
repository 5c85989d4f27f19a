// Wildcard input names: which names carry a wildcard, which pairing step
// derives the output (and font file) name from each match, and the steps.
#pragma once

#include <string>
#include <string_view>

namespace shell {

struct WildcardFlags {
  bool extension = false;  // the extension is "*" (name.*)
  bool name = false;       // the name part is "*" (*.wp, dir/*.wp, *)
  bool operator==(const WildcardFlags&) const = default;
};

// Walks the name backwards to the first "*" that follows a full stop, a "/" or
// the start of the name; any other "*" (a*.wp) and every "?" are no wildcard.
WildcardFlags classify_wildcards(std::string_view name);

enum class PairingStep {
  none,  // no wildcard: one document, no directory search
  substitute_extension,
  substitute_name,
  substitute_name_keep_extension,
  substitute_extension_keep_name,
  cannot_pair,  // a combination no step covers
};

// By the flags of the input and the output name only.
PairingStep choose_pairing_step(WildcardFlags input, WildcardFlags output);

// The names as the command line gave them, with their flags: every match is
// paired against these, so a long name with several full stops in one match
// cannot shift the parts the next match replaces.
struct NamePatterns {
  std::string input, output, font_file;
  WildcardFlags input_flags, output_flags, font_file_flags;
};

// The names of one document.
struct PairedNames {
  std::string input, output, font_file;
};

// The input name becomes the pattern's directory and the match as found; the
// output (and, with the step's wildcard, the font file) name is rebuilt from
// the match's name part (before its last full stop) or extension (after it).
// A name left ending in a full stop loses it (memo.* memo2.* turns memo into
// memo2). A font file name without the step's wildcard stays as given.
PairedNames substitute_extension(const NamePatterns& p, std::string_view match);
PairedNames substitute_name(const NamePatterns& p, std::string_view match);
PairedNames substitute_name_keep_extension(const NamePatterns& p, std::string_view match);
PairedNames substitute_extension_keep_name(const NamePatterns& p, std::string_view match);
PairedNames pair_names(PairingStep step, const NamePatterns& p, std::string_view match);

// The text after the last "/" of a name, cut at its first full stop: the name
// the Quillex writer builds file names inside dot commands from.
std::string base_name_of(std::string_view input_name);

}  // namespace shell
