// What a real reader shows of a WordPerfect document's formatting, word by
// word: LibreOffice Writer (headless, HTML export) and wpd2html (libwpd-tools)
// both give HTML in which every word carries its bold, italic and underline
// and its paragraph's alignment and line spacing. LibreOffice marks these with
// <b>, <i>, <u>, <p align=...> and style="line-height: ..."; wpd2html with
// classes defined in its <style> block. One walker reads both.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/shell_process.h"

namespace formatting_e2e {

constexpr const char* kOffice = "/usr/bin/soffice";
constexpr const char* kHtmlReader = "/usr/bin/wpd2html";

inline bool have_office() {
  return access(kOffice, X_OK) == 0;
}
inline bool have_html_reader() {
  return access(kHtmlReader, X_OK) == 0;
}

struct Look {
  bool bold = false, italic = false, underline = false;
  std::string align = "left";
  int spacing = 100;  // line height in per cent of single spacing
};

struct Word {
  std::string text;
  Look look;
};

namespace detail {

inline std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The value of a CSS property in a declaration list, or "".
inline std::string css_value(const std::string& css, const std::string& name) {
  for (size_t at = 0; (at = css.find(name, at)) != std::string::npos; at += name.size()) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(css[at - 1])) || css[at - 1] == '-'))
      continue;
    size_t colon = at + name.size();
    while (colon < css.size() && css[colon] == ' ') ++colon;
    if (colon >= css.size() || css[colon] != ':') continue;
    size_t end = css.find(';', colon);
    std::string v =
        css.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    while (!v.empty() && (v.back() == ' ' || v.back() == '\n')) v.pop_back();
    return lower(v);
  }
  return "";
}

inline std::string attribute(const std::string& tag, const std::string& name) {
  const std::string key = name + "=\"";
  size_t at = tag.find(" " + key);
  if (at == std::string::npos) return "";
  at += key.size() + 1;
  size_t end = tag.find('"', at);
  return end == std::string::npos ? "" : tag.substr(at, end - at);
}

inline void apply_css(const std::string& css, Look& look, bool paragraph) {
  const std::string weight = css_value(css, "font-weight");
  if (weight == "bold") look.bold = true;
  if (weight == "normal") look.bold = false;
  const std::string style = css_value(css, "font-style");
  if (style == "italic") look.italic = true;
  if (style == "normal") look.italic = false;
  const std::string decoration = css_value(css, "text-decoration");
  if (decoration.find("underline") != std::string::npos) look.underline = true;
  if (decoration == "none") look.underline = false;
  if (!paragraph) return;
  const std::string align = css_value(css, "text-align");
  if (!align.empty()) look.align = align;
  const std::string height = css_value(css, "line-height");
  if (!height.empty() && height.back() == '%')
    look.spacing = static_cast<int>(std::lround(std::atof(height.c_str())));
}

inline std::string entity(const std::string& name) {
  if (name == "amp") return "&";
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "quot") return "\"";
  if (name == "nbsp" || name == "#160") return " ";
  return "";
}

}  // namespace detail

// The words of an HTML document from either reader, each with its look.
inline std::vector<Word> html_words(const std::string& html) {
  using namespace detail;
  std::map<std::string, std::string> classes;  // wpd2html: class name -> declarations
  const size_t style_start = html.find("<style");
  const size_t style_end = html.find("</style>");
  if (style_start != std::string::npos && style_end != std::string::npos) {
    const std::string block = html.substr(style_start, style_end - style_start);
    for (size_t at = 0; (at = block.find('.', at)) != std::string::npos;) {
      size_t open = block.find('{', at), close = block.find('}', at);
      if (open == std::string::npos || close == std::string::npos || open > close) break;
      std::string name = block.substr(at + 1, open - at - 1);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      classes[name] = block.substr(open + 1, close - open - 1);
      at = close;
    }
  }
  std::vector<Word> words;
  std::vector<std::pair<std::string, Look>> stack;  // open elements and the look inside them
  Look look;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back({word, look});
    word.clear();
  };
  const size_t body = html.find("<body");
  for (size_t p = body == std::string::npos ? 0 : body; p < html.size();) {
    const char c = html[p];
    if (c == '<') {
      const size_t end = html.find('>', p);
      if (end == std::string::npos) break;
      const std::string tag = html.substr(p + 1, end - p - 1);
      p = end + 1;
      if (tag.empty() || tag[0] == '!') continue;
      const bool closing = tag[0] == '/';
      size_t name_end = tag.find_first_of(" /", closing ? 1 : 0);
      const std::string name = lower(tag.substr(
          closing ? 1 : 0,
          name_end == std::string::npos ? std::string::npos : name_end - (closing ? 1 : 0)));
      if (name == "br") {
        flush();
        continue;
      }
      if (closing) {
        // Text of one word may run over a closing tag: a word ends at blanks only,
        // and it takes the look of its first letters.
        while (!stack.empty()) {
          const auto [open_name, before] = stack.back();
          stack.pop_back();
          if (open_name == name) {
            if (name == "p") flush();
            const Look inner = look;
            look = before;
            if (!word.empty() && name != "p") {
              words.push_back({word, inner});
              word.clear();
            }
            break;
          }
        }
        continue;
      }
      if (tag.back() == '/') continue;
      if (name == "p") {
        flush();
        stack.clear();
        look = Look{};
      }
      stack.emplace_back(name, look);
      if (name == "b" || name == "strong") look.bold = true;
      if (name == "i" || name == "em") look.italic = true;
      if (name == "u") look.underline = true;
      const bool paragraph = name == "p";
      const std::string align = attribute(tag, "align");
      if (paragraph && !align.empty()) look.align = lower(align);
      const std::string cls = attribute(tag, "class");
      if (!cls.empty() && classes.count(cls)) apply_css(classes[cls], look, paragraph);
      apply_css(attribute(tag, "style"), look, paragraph);
      continue;
    }
    if (c == '&') {
      const size_t end = html.find(';', p);
      if (end != std::string::npos && end - p < 10) {
        const std::string text = entity(html.substr(p + 1, end - p - 1));
        if (text == " ") {
          flush();
        } else {
          word += text;
        }
        p = end + 1;
        continue;
      }
    }
    if (static_cast<unsigned char>(c) <= ' ') {
      flush();
    } else if (static_cast<unsigned char>(c) == 0xC2 && p + 1 < html.size() &&
               static_cast<unsigned char>(html[p + 1]) == 0xA0) {
      flush();  // a no-break space
      ++p;
    } else {
      word += c;
    }
    ++p;
  }
  flush();
  // An alignment given as "start" is left.
  for (auto& w : words) {
    if (w.look.align == "start") w.look.align = "left";
  }
  return words;
}

// Runs LibreOffice once on several WordPerfect files, each turned into HTML in
// out_dir (the file's stem with .html). A private profile keeps the run away
// from any user's settings and from other runs at the same time.
inline bool office_to_html(const std::vector<std::string>& files, const std::string& out_dir,
                           const std::string& profile_dir) {
  std::vector<std::string> args = {"-env:UserInstallation=file://" + profile_dir,
                                   "--headless",
                                   "--norestore",
                                   "--convert-to",
                                   "html",
                                   "--outdir",
                                   out_dir};
  args.insert(args.end(), files.begin(), files.end());
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(127);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kOffice));
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(kOffice, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// wpd2html's output for one file.
inline std::string html_reader(const std::string& path, const std::string& cwd) {
  const std::string out = path + ".html";
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDWR);
    if (fd < 0 || null < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(null, 0);
    dup2(fd, 1);
    dup2(null, 2);
    execl(kHtmlReader, kHtmlReader, path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return shell_e2e::slurp(out);
}

// Word-by-word differences between the original's words and the round trip's.
// The two lists hold the same words in the same order up to what the formats
// cannot carry (code page 437, inline font references); where they part, the
// walk finds the next place where a few words agree again.
struct Differences {
  size_t comparable = 0;  // words of the original that can be compared
  size_t words = 0;       // of those, the words found in the round trip
  size_t attributes = 0;  // bold, italic or underline differs
  size_t alignment = 0;
  // Centred in the original, not in the round trip: a line that WordPerfect
  // centres with a centring code comes back as a line centred with spaces.
  size_t centred_with_spaces = 0;
  size_t spacing = 0;
  std::string first_attribute, first_alignment, first_spacing;  // where, for the failure message

  double share(size_t n) const {
    return words == 0 ? 0.0 : 100.0 * static_cast<double>(n) / static_cast<double>(words);
  }
};

inline std::string describe(const std::vector<Word>& list, size_t at, const Look& other) {
  std::string s;
  for (size_t i = at >= 3 ? at - 3 : 0; i < list.size() && i < at + 4; ++i)
    s += (i == at ? "[" : "") + list[i].text + (i == at ? "] " : " ");
  const Look& l = list[at].look;
  s += "(original b" + std::to_string(l.bold) + " i" + std::to_string(l.italic) + " u" +
       std::to_string(l.underline) + " " + l.align + " " + std::to_string(l.spacing) + "%";
  s += "; round trip b" + std::to_string(other.bold) + " i" + std::to_string(other.italic) + " u" +
       std::to_string(other.underline) + " " + other.align + " " + std::to_string(other.spacing) +
       "%)";
  return s;
}

inline Differences compare_words(std::vector<Word> original, std::vector<Word> round_trip) {
  Differences d;
  // Only words of ASCII letters, digits and marks are compared: characters
  // outside code page 437 cannot pass through a Quillex document, soft hyphens
  // are hyphenation points, and the round trip writes "<<0n>>" where a font
  // without a letter begins.
  auto not_comparable = [](Word& w) {
    for (size_t at; (at = w.text.find("<<0")) != std::string::npos;) {
      const size_t end = w.text.find(">>", at);
      w.text.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    for (unsigned char c : w.text) {
      if (c <= ' ' || c >= 0x7F) return true;
    }
    return w.text.empty();
  };
  std::erase_if(original, not_comparable);
  std::erase_if(round_trip, not_comparable);
  d.comparable = original.size();
  size_t i = 0, j = 0;
  auto agree = [&](size_t a, size_t b) {
    for (size_t k = 0; k < 3; ++k) {
      if (a + k >= original.size() || b + k >= round_trip.size())
        return a + k >= original.size() && b + k >= round_trip.size();
      if (original[a + k].text != round_trip[b + k].text) return false;
    }
    return true;
  };
  while (i < original.size() && j < round_trip.size()) {
    if (original[i].text != round_trip[j].text) {
      bool found = false;
      for (size_t step = 1; step < 40 && !found; ++step) {
        for (size_t a = 0; a <= step && !found; ++a) {
          if (agree(i + a, j + step - a)) {
            i += a;
            j += step - a;
            found = true;
          }
        }
      }
      if (!found) {
        ++i;
        ++j;
        continue;
      }
      if (i >= original.size() || j >= round_trip.size()) break;
    }
    const Look& a = original[i].look;
    const Look& b = round_trip[j].look;
    ++d.words;
    if (a.bold != b.bold || a.italic != b.italic || a.underline != b.underline) {
      if (d.attributes++ == 0) d.first_attribute = describe(original, i, b);
    }
    if (a.align == "center" && (b.align == "left" || b.align == "justify")) {
      ++d.centred_with_spaces;
    } else if (a.align != b.align) {
      if (d.alignment++ == 0) d.first_alignment = describe(original, i, b);
    }
    if (std::abs(a.spacing - b.spacing) > 3) {
      if (d.spacing++ == 0) d.first_spacing = describe(original, i, b);
    }
    ++i;
    ++j;
  }
  return d;
}

}  // namespace formatting_e2e
