#include "shell/wildcards.h"

namespace shell {

namespace {

// The directory part of a name: up to and including its last "/".
std::string_view directory_part(std::string_view name) {
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
}

// Position of the last full stop after the directory part, or npos.
size_t last_full_stop(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < directory_part(name).size())
    return std::string_view::npos;
  return dot;
}

// A name's own extension, full stop included; empty when it has none.
std::string_view own_extension(std::string_view name) {
  size_t dot = last_full_stop(name);
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view match_name_part(std::string_view match) {
  return match.substr(0, match.rfind('.'));
}

// The match's extension with its full stop; empty when the match has none.
std::string_view match_extension(std::string_view match) {
  size_t dot = match.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : match.substr(dot);
}

// DOS ignores a full stop that ends a name; Linux would not.
std::string drop_final_full_stop(std::string name) {
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

std::string concat(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size());
  s.append(a).append(b).append(c);
  return s;
}

// Cut after the last full stop and append the match's extension (if any).
std::string replace_after_full_stop(std::string_view name, std::string_view match) {
  size_t dot = last_full_stop(name);
  if (dot == std::string_view::npos) return std::string(name);
  std::string_view ext = match_extension(match);
  return concat(name.substr(0, dot + 1), ext.empty() ? ext : ext.substr(1));
}

// Directory part, the match's name part, and the name's own extension.
std::string replace_name_part(std::string_view name, std::string_view match) {
  return concat(directory_part(name), match_name_part(match), own_extension(name));
}

// The text from the last full stop on becomes the match's extension; a name
// without a full stop stays as it is.
std::string replace_extension(std::string_view name, std::string_view match) {
  size_t dot = last_full_stop(name);
  if (dot == std::string_view::npos) return std::string(name);
  return concat(name.substr(0, dot), match_extension(match));
}

// The file found is the file opened: the pattern's directory and the match.
std::string input_for(const NamePatterns& p, std::string_view match) {
  return concat(directory_part(p.input), match);
}

// One document's names. The input is the file found, exactly as found; the
// output, and the font file name when it has the step's wildcard, are rebuilt
// from their patterns and drop a final full stop.
PairedNames pair_with(const NamePatterns& p, std::string_view match, bool font_file_paired,
                      std::string (*rebuild)(std::string_view, std::string_view)) {
  PairedNames names{input_for(p, match), drop_final_full_stop(rebuild(p.output, match)),
                    p.font_file};
  if (font_file_paired) names.font_file = drop_final_full_stop(rebuild(p.font_file, match));
  return names;
}

}  // namespace

WildcardFlags classify_wildcards(std::string_view name) {
  WildcardFlags flags;
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] != '*') continue;
    if (i == 0 || name[i - 1] == '/') {
      flags.name = true;
      break;
    }
    if (name[i - 1] == '.') {
      flags.extension = true;
      if (i >= 2 && name[i - 2] == '*') flags.name = true;
      break;
    }
  }
  return flags;
}

PairingStep choose_pairing_step(WildcardFlags in, WildcardFlags out) {
  const WildcardFlags neither{}, ext_only{true, false}, name_only{false, true}, both{true, true};
  if (in == ext_only && out == ext_only) return PairingStep::substitute_extension;
  if (in == name_only && out == name_only) return PairingStep::substitute_name;
  if (in == both && out == name_only) return PairingStep::substitute_name_keep_extension;
  if (in == both && out == ext_only) return PairingStep::substitute_extension_keep_name;
  if (in == neither && out == name_only) return PairingStep::substitute_name;
  if (in == neither && out == ext_only) return PairingStep::substitute_extension;
  if (in == neither && out == neither) return PairingStep::none;
  return PairingStep::cannot_pair;
}

PairedNames substitute_extension(const NamePatterns& p, std::string_view match) {
  return pair_with(p, match, p.font_file_flags.extension, replace_after_full_stop);
}

PairedNames substitute_name(const NamePatterns& p, std::string_view match) {
  return pair_with(p, match, p.font_file_flags.name, replace_name_part);
}

// With long names the match's name part is the text before its last full
// stop, so this builds what substitute_name builds; the two stay apart as the
// pairing table names them.
PairedNames substitute_name_keep_extension(const NamePatterns& p, std::string_view match) {
  return pair_with(p, match, p.font_file_flags.name, replace_name_part);
}

PairedNames substitute_extension_keep_name(const NamePatterns& p, std::string_view match) {
  return pair_with(p, match, p.font_file_flags.extension, replace_extension);
}

PairedNames pair_names(PairingStep step, const NamePatterns& p, std::string_view match) {
  switch (step) {
    case PairingStep::substitute_extension:
      return substitute_extension(p, match);
    case PairingStep::substitute_name:
      return substitute_name(p, match);
    case PairingStep::substitute_name_keep_extension:
      return substitute_name_keep_extension(p, match);
    case PairingStep::substitute_extension_keep_name:
      return substitute_extension_keep_name(p, match);
    default:
      return {p.input, p.output, p.font_file};
  }
}

std::string base_name_of(std::string_view input_name) {
  std::string_view name = input_name.substr(directory_part(input_name).size());
  return std::string(name.substr(0, name.find('.')));
}

}  // namespace shell
