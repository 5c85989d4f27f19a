// Benchmark document generator: writes large, realistic WordPerfect 5.1 and
// Quillex documents with the same kind of content (paragraphs of wrapped text,
// bold, underline and italics, font changes, tabs and small tab tables,
// extended characters, a header, footnotes, page breaks).
//
// The output depends only on the arguments: a fixed pseudo-random generator
// (splitmix64) with its own integer reductions, so the same bytes come out on
// every machine and every run. It uses no project library, so it builds alone:
//
//   g++ -O2 -std=c++20 bench/generate.cpp -o generate
//
// Usage:
//   generate wp|qlx <size-MB> <output> [seed]         1 MB = 1 000 000 bytes
//   generate wp|qlx --bytes <n> <output> [seed]
//   generate wp-set|qlx-set <count> <bytes> <dir> [seed]
//       writes <dir>/doc0000.wp ... (or .qlx), document i with seed + i
//
// A document is a little longer than asked: the last paragraph is finished.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---------------------------------------------------------------- random

struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1; the modulo bias is irrelevant here and the result is portable.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  uint32_t between(uint32_t lo, uint32_t hi) { return lo + below(hi - lo + 1); }
  // True with probability per_mille / 1000.
  bool chance(uint32_t per_mille) { return below(1000) < per_mille; }
};

// ---------------------------------------------------------------- vocabulary

// Words of the running text, separated by spaces.
constexpr std::string_view kWordList =
    "the of and to in a is that for it as was with be by on not he this are or his from at "
    "which but have an had they you were their one all we can her has there been if more "
    "when will would who so no report harbour commission members budget year quarter "
    "committee shipping traffic tonnage cargo vessels berths dredging channel survey "
    "engineer contract tender approved proposed estimate revenue expenditure capital "
    "maintenance repairs warehouse crane quay pier breakwater lighthouse pilotage customs "
    "freight containers timber grain coal petroleum terminal railway road access safety "
    "inspection regulation authority council minister department schedule programme "
    "development scheme extension works completed delayed weather season storm damage "
    "insurance claims accounts audit balance surplus deficit loan interest payment rates "
    "charges dues increase decrease compared previous during following meeting resolution "
    "agreed noted recommended further consideration matter question answer statement figures "
    "table appendix section paragraph clause annual monthly weekly daily total average "
    "number per cent tons metres feet depth length width height water tide low high north "
    "south east west new old main inner outer basin dock gate lock bridge staff wages "
    "pension training equipment vehicles fuel electricity supply demand market trade export "
    "import goods passengers ferry service hours overtime well-known long-term year-end "
    "short-term cross-channel follow-up re-examined up-to-date ";

// Words with code page 437 extended characters (bytes >= 80h).
constexpr std::string_view kAccented[] = {"caf\x82",
                                          "r\x82sum\x82",
                                          "na\x8bve",
                                          "Z\x81rich",
                                          "se\xa4or",
                                          "M\x81ller",
                                          "fa\x87"
                                          "ade",
                                          "d\x82j\x85 vu",
                                          "co\x94perate",
                                          "\x8eland",
                                          "Bj\x94rn",
                                          "Espa\xa4"
                                          "a",
                                          "\x9c"
                                          "120",
                                          "3\xab",
                                          "\xe0-particles",
                                          "\xf1"
                                          "5 per cent"};

constexpr std::string_view kFontNames[] = {"Courier 10cpi",         "Times Roman 12pt (Z1A)",
                                           "Helvetica 10pt (Z1A)",  "Times Roman Bold 14pt (Z1A)",
                                           "Line Printer 16.66cpi", "Helvetica Italic 12pt (Z1A)"};

// ---------------------------------------------------------------- content model
//
// A paragraph is a list of tokens; each backend writes tokens in its format.
// Text is held in code page 437: bytes >= 80h are extended characters.

enum class Tok : uint8_t {
  text,         // bytes of text (no returns, no control bytes)
  soft_return,  // line wrapped inside a paragraph
  hard_return,  // paragraph end
  attr_on,      // arg: WordPerfect attribute number
  attr_off,
  tab,       // arg: position in 1/1200 inch
  font,      // arg: document font number
  footnote,  // body: text tokens
  page_break,
};

struct Token {
  Tok kind;
  uint16_t arg = 0;
  std::string text{};
  std::vector<Token> body{};  // footnote text
};

struct Document {
  uint32_t fonts = 3;  // number of document fonts (2 or 3)
};

// Attribute numbers used, with the Quillex control byte of the letter that the
// default font table gives them: bold B (2), underline U (23), italics I (21),
// double underline W (18), small caps C (6).
struct AttrUse {
  uint16_t wp;
  uint8_t qlx;
};
constexpr std::array<AttrUse, 5> kAttrs = {{{12, 2}, {14, 23}, {8, 21}, {11, 18}, {15, 6}}};

uint8_t qlx_byte_for(uint16_t wp_attr) {
  for (const AttrUse& a : kAttrs)
    if (a.wp == wp_attr) return a.qlx;
  return 2;
}

class Composer {
 public:
  explicit Composer(uint64_t seed) : rnd_{seed} {
    std::string_view rest = kWordList;
    while (!rest.empty()) {
      size_t space = rest.find(' ');
      if (space != 0) words_.push_back(rest.substr(0, space));
      rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
    }
  }

  Document document() {
    Document d;
    d.fonts = rnd_.chance(500) ? 2 : 3;
    fonts_ = d.fonts;
    return d;
  }

  // One block of content: usually a paragraph, sometimes a table or a page break.
  std::vector<Token> next_block() {
    std::vector<Token> out;
    ++blocks_;
    if (blocks_ % 173 == 0) {
      out.push_back({Tok::page_break});
      return out;
    }
    if (fonts_ > 1 && rnd_.chance(40)) {
      current_font_ = static_cast<uint16_t>(rnd_.below(fonts_));
      out.push_back({Tok::font, current_font_});
    }
    if (rnd_.chance(60))
      table(out);
    else
      paragraph(out);
    if (rnd_.chance(450)) out.push_back({Tok::hard_return});  // blank line
    return out;
  }

 private:
  std::string word() {
    if (rnd_.chance(25)) return std::string(kAccented[rnd_.below(std::size(kAccented))]);
    std::string w(words_[rnd_.below(static_cast<uint32_t>(words_.size()))]);
    if (rnd_.chance(20)) w = std::to_string(rnd_.between(1, 99999));
    return w;
  }

  static size_t width(const std::string& s) { return s.size(); }  // one byte per column

  // Appends words to `out` wrapping at about 64 columns with soft returns;
  // attributes are switched on and off around runs of words and may cross a
  // soft return.
  void sentences(std::vector<Token>& out, size_t words, bool allow_notes, size_t column) {
    bool start = true;
    uint16_t attr = 0;
    uint32_t attr_left = 0;
    for (size_t i = 0; i < words; ++i) {
      std::string w = word();
      if (start && !w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
      start = false;
      bool end_sentence = i + 1 == words || rnd_.chance(90);
      if (end_sentence) {
        w += '.';
        start = true;
      } else if (rnd_.chance(60)) {
        w += ',';
      }
      if (i > 0) {
        if (column + 1 + width(w) > 64) {
          out.push_back({Tok::soft_return});
          column = 0;
        } else {
          out.push_back({Tok::text, 0, " "});
          ++column;
        }
      }
      if (attr == 0 && rnd_.chance(35)) {
        attr = kAttrs[rnd_.below(rnd_.chance(850) ? 3 : kAttrs.size())].wp;
        attr_left = rnd_.between(1, 5);
        out.push_back({Tok::attr_on, attr});
      }
      out.push_back({Tok::text, 0, w});
      column += width(w);
      if (attr != 0 && --attr_left == 0) {
        out.push_back({Tok::attr_off, attr});
        attr = 0;
      }
      if (allow_notes && attr == 0 && rnd_.chance(4)) {
        Token note{Tok::footnote};
        sentences(note.body, rnd_.between(8, 40), false, 0);
        // A note body carries no returns: its lines are the note's own.
        std::vector<Token> flat;
        for (Token& t : note.body)
          if (t.kind == Tok::soft_return)
            flat.push_back({Tok::text, 0, " "});
          else
            flat.push_back(std::move(t));
        note.body = std::move(flat);
        out.push_back(std::move(note));
      }
    }
    if (attr != 0) out.push_back({Tok::attr_off, attr});
  }

  void paragraph(std::vector<Token>& out) {
    size_t column = 0;
    if (rnd_.chance(300)) {
      out.push_back({Tok::tab, 1800});
      column = 5;
    }
    sentences(out, rnd_.between(12, 160), true, column);
    out.push_back({Tok::hard_return});
  }

  void table(std::vector<Token>& out) {
    uint32_t rows = rnd_.between(3, 8);
    for (uint32_t r = 0; r < rows; ++r) {
      out.push_back({Tok::text, 0,
                     r == 0
                         ? "Item"
                         : std::string(words_[rnd_.below(static_cast<uint32_t>(words_.size()))])});
      for (uint16_t c = 0; c < 3; ++c) {
        out.push_back({Tok::tab, static_cast<uint16_t>(3600 + 1440 * c)});
        if (r == 0 && c == 0) out.push_back({Tok::attr_on, 12});
        out.push_back({Tok::text, 0, std::to_string(rnd_.between(10, 99999))});
        if (r == 0 && c == 0) out.push_back({Tok::attr_off, 12});
      }
      out.push_back({Tok::hard_return});
    }
  }

  Random rnd_;
  std::vector<std::string_view> words_;
  uint32_t fonts_ = 3;
  uint16_t current_font_ = 0;
  uint64_t blocks_ = 0;
};

// ---------------------------------------------------------------- output

class Output {
 public:
  explicit Output(const std::string& name) : name_(name), file_(std::fopen(name.c_str(), "wb")) {
    if (!file_) fail("cannot create");
  }
  ~Output() {
    if (file_) std::fclose(file_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(const std::string& bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      fail("cannot write");
    written_ += bytes.size();
  }
  void seek_write(long offset, const std::string& bytes) {
    if (std::fseek(file_, offset, SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        std::fseek(file_, 0, SEEK_END) != 0)
      fail("cannot write");
  }
  void close() {
    if (std::fclose(file_) != 0) {
      file_ = nullptr;
      fail("cannot close");
    }
    file_ = nullptr;
  }
  uint64_t written() const { return written_; }

 private:
  [[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "generate: %s %s: %s\n", what, name_.c_str(), std::strerror(errno));
    std::exit(2);
  }
  std::string name_;
  std::FILE* file_;
  uint64_t written_ = 0;
};

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
void set16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// ---------------------------------------------------------------- WordPerfect 5.1

// Code page 437 byte -> WordPerfect (character set, number). Multinational
// letters are set 1; the few symbols come from sets 4 (typographic), 6 (math)
// and 8 (Greek).
struct WpChar {
  uint8_t set = 0, number = 0;
};
constexpr std::array<WpChar, 128> make_wp_chars() {
  std::array<WpChar, 128> t{};
  constexpr uint8_t set1[][2] = {
      {27, 0xA0}, {29, 0x83}, {30, 0x8E}, {31, 0x84}, {33, 0x85}, {34, 0x8F}, {35, 0x86},
      {36, 0x92}, {37, 0x91}, {38, 0x80}, {39, 0x87}, {40, 0x90}, {41, 0x82}, {43, 0x88},
      {45, 0x89}, {47, 0x8A}, {49, 0xA1}, {51, 0x8C}, {53, 0x8B}, {55, 0x8D}, {56, 0xA5},
      {57, 0xA4}, {59, 0xA2}, {61, 0x93}, {62, 0x99}, {63, 0x94}, {65, 0x95}, {67, 0xA3},
      {69, 0x96}, {70, 0x9A}, {71, 0x81}, {73, 0x97}, {75, 0x98}};
  for (const auto& p : set1) t[p[1] - 0x80] = {1, p[0]};
  t[0x9C - 0x80] = {4, 11};  // pound sign
  t[0xAB - 0x80] = {4, 17};  // one half
  t[0xF1 - 0x80] = {6, 1};   // plus-minus
  t[0xE0 - 0x80] = {8, 1};   // alpha
  return t;
}
constexpr std::array<WpChar, 128> kWpChars = make_wp_chars();

// A font record of packet type 15 (86 bytes), as a WordPerfect 5.1 document
// stores it; the name offset (18), identifier (21) and size (47) are filled in.
constexpr std::array<uint8_t, 86> kFontRecord = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0xf4, 0x01, 0x4a, 0x00, 0xe4, 0x1b, 0x32,
    0x14, 0xbc, 0x07, 0x00, 0x00, 0x00, 0x00, 0x10, 0x50, 0xb1, 0x00, 0x8a, 0x06, 0x51, 0x11,
    0x03, 0x10, 0xf4, 0x01, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// A font change code D1h 01h of WordPerfect 5.1: length word 35, so 39 bytes in
// all, ending in the length copy, the subfunction and D1h. Point size at 5 and
// 32 (1/3600 inch), font number at 29, font identifier at 30.
constexpr std::array<uint8_t, 39> kFontChange = {
    0xd1, 0x01, 0x23, 0x00, 0x00, 0x58, 0x02, 0x58, 0x00, 0xe4, 0x1b, 0x32, 0x14,
    0xbc, 0x07, 0x00, 0x00, 0x00, 0x00, 0x10, 0x50, 0xb1, 0x00, 0x8a, 0x06, 0x51,
    0x11, 0x03, 0x10, 0x00, 0x02, 0x02, 0x58, 0x02, 0x50, 0x23, 0x00, 0x01, 0xd1};

uint16_t font_identifier(uint32_t k) {
  return static_cast<uint16_t>(0x0201 + 0x0101 * k);
}
uint16_t font_size(uint32_t k) {
  return static_cast<uint16_t>(600 + 100 * (k % 3));
}  // 12-16pt

class WpWriter {
 public:
  explicit WpWriter(Output& out) : out_(out) {}

  void begin(const Document& d) {
    // Prefix: one index block at 16 with the font records (type 15) and the
    // font names (type 7); the other two entries are unused.
    std::string names;
    std::vector<uint16_t> offsets;
    for (uint32_t k = 0; k < d.fonts; ++k) {
      offsets.push_back(static_cast<uint16_t>(names.size()));
      names += kFontNames[k];
      names += '\0';
    }
    const uint32_t records_at = 16 + 50;
    const uint32_t records_len = 86 * d.fonts;
    const uint32_t names_at = records_at + records_len;
    const uint32_t body_at = names_at + static_cast<uint32_t>(names.size());

    std::string h;
    h += "\xFFWPC";
    put32(h, body_at);
    h += '\x01';  // product: WordPerfect
    h += '\x0A';  // file type: document
    h += '\x00';  // major version
    h += '\x01';  // minor version: 5.1
    put16(h, 0);  // no encryption
    put16(h, 0);
    // Index block.
    put16(h, 0xFFFB);
    put16(h, 5);
    put16(h, 50);
    put32(h, 0);  // no further block
    put16(h, 15);
    put32(h, records_len);
    put32(h, records_at);
    put16(h, 7);
    put32(h, static_cast<uint32_t>(names.size()));
    put32(h, names_at);
    h.append(20, '\0');
    for (uint32_t k = 0; k < d.fonts; ++k) {
      std::string r(kFontRecord.begin(), kFontRecord.end());
      set16(r, 18, offsets[k]);
      set16(r, 21, font_identifier(k));
      set16(r, 47, font_size(k));
      h += r;
    }
    h += names;
    out_.write(h);

    std::string b;
    font_change(b, 0);
    header(b);
    out_.write(b);
  }

  void block(const std::vector<Token>& tokens) {
    std::string b;
    for (const Token& t : tokens) token(b, t);
    out_.write(b);
  }

  void end() {}

 private:
  static void text(std::string& b, const std::string& s) {
    for (char ch : s) {
      auto c = static_cast<uint8_t>(ch);
      if (c < 0x80) {
        b += ch;
      } else {
        WpChar w = kWpChars[c - 0x80];
        b += '\xC0';
        b += static_cast<char>(w.number);
        b += static_cast<char>(w.set);
        b += '\xC0';
      }
    }
  }

  static void font_change(std::string& b, uint32_t k) {
    std::string c(kFontChange.begin(), kFontChange.end());
    set16(c, 5, font_size(k));
    set16(c, 32, font_size(k));
    c[29] = static_cast<char>(k);
    set16(c, 30, font_identifier(k));
    b += c;
  }

  // Header A on every page: the head (22 bytes, occurrence byte at 11), the
  // header text read inline, then the length copy, subfunction and D5h.
  static void header(std::string& b) {
    std::string body;
    text(body, "Harbour Commission - Annual Report");
    body += '\xC1';  // flush right
    body += '\x60';
    put16(body, 0);
    put16(body, 8400);
    put16(body, 0);
    body += '\xC1';
    text(body, "Page ");
    body += '\x02';
    std::string c;
    c += '\xD5';
    c += '\x00';
    const uint32_t n = 22 + static_cast<uint32_t>(body.size());
    put16(c, n);
    c.append(7, '\0');
    c += '\x01';  // occurrence: every page
    c.append(10, '\0');
    c += body;
    put16(c, n);
    c += '\x00';
    c += '\xD5';
    b += c;
  }

  void token(std::string& b, const Token& t) {
    switch (t.kind) {
      case Tok::text:
        text(b, t.text);
        break;
      case Tok::soft_return:
        b += '\x0D';
        break;
      case Tok::hard_return:
        b += '\x0A';
        break;
      case Tok::attr_on:
        b += '\xC3';
        b += static_cast<char>(t.arg);
        b += '\xC3';
        break;
      case Tok::attr_off:
        b += '\xC4';
        b += static_cast<char>(t.arg);
        b += '\xC4';
        break;
      case Tok::tab:
        b += '\xC1';
        b += '\x00';  // left tab
        put16(b, 0);
        put16(b, t.arg);
        put16(b, 0);
        b += '\xC1';
        break;
      case Tok::font:
        font_change(b, t.arg);
        break;
      case Tok::footnote: {
        // D6h 00h: flags (4), note number (5), count of extra page words (7)
        // and that many plus one words with the fixed fields up to 19; the
        // note text follows inline and the tail stands at the length word.
        std::string body;
        for (const Token& n : t.body) token(body, n);
        std::string c;
        c += '\xD6';
        c += '\x00';
        const uint32_t n = 19 + static_cast<uint32_t>(body.size());
        put16(c, n);
        c += '\x00';
        put16(c, ++footnotes_);
        c += '\x00';
        c.append(11, '\0');
        c += body;
        put16(c, n);
        c += '\x00';
        c += '\xD6';
        b += c;
        break;
      }
      case Tok::page_break:
        b += '\x0C';
        break;
    }
  }

  Output& out_;
  uint16_t footnotes_ = 0;
};

// ---------------------------------------------------------------- Quillex

class QlxWriter {
 public:
  explicit QlxWriter(Output& out) : out_(out) {}

  void begin(const Document&) {
    std::string b;
    b += "\x0BL@10i+----1----+----2---------3----+----4----+----5----+----6----J\r\n";
    b += "\x0B.H:Harbour Commission - Annual Report...Page $$$\r\n";
    b += "\x0B.H:\r\n";
    out_.write(b);
  }

  void block(const std::vector<Token>& tokens) {
    std::string b;
    for (const Token& t : tokens) token(b, t);
    out_.write(b);
  }

  void end() {
    if (!line_open_) return;
    std::string b = "\r\n";
    out_.write(b);
  }

 private:
  void text(std::string& b, const std::string& s) {
    if (!line_open_) reopen(b);
    b += s;
  }

  // Fonts on at a line end continue when their bytes start the next line.
  void reopen(std::string& b) {
    line_open_ = true;
    for (uint8_t c : open_) b += static_cast<char>(c);
  }

  void token(std::string& b, const Token& t) {
    // A note ends its line; the body goes on at the start of a new one, without
    // the space or the line break that followed the note's reference.
    if (after_note_) {
      after_note_ = false;
      if (t.kind == Tok::soft_return || (t.kind == Tok::text && t.text == " ")) return;
    }
    switch (t.kind) {
      case Tok::text:
        text(b, t.text);
        break;
      case Tok::soft_return:
        if (!line_open_) reopen(b);
        b += "\r\n";
        line_open_ = false;
        break;
      case Tok::hard_return:
        if (!line_open_) reopen(b);
        b += "\x14\r\n";
        line_open_ = false;
        break;
      case Tok::attr_on:
        if (!line_open_) reopen(b);
        b += static_cast<char>(qlx_byte_for(t.arg));
        open_.push_back(qlx_byte_for(t.arg));
        break;
      case Tok::attr_off:
        if (!line_open_) reopen(b);
        b += static_cast<char>(qlx_byte_for(t.arg));
        std::erase(open_, qlx_byte_for(t.arg));
        break;
      case Tok::tab:
        if (!line_open_) reopen(b);
        b += '\x09';
        break;
      case Tok::font:
        break;  // Quillex names fonts by letter; the letters used are the attributes'
      case Tok::footnote: {
        if (line_open_) b += "\r\n";
        b += "\x0B.DB\r\n";
        std::vector<uint8_t> saved = std::move(open_);
        open_.clear();
        line_open_ = false;
        for (const Token& n : t.body) token(b, n);
        if (line_open_) b += "\r\n";
        b += "\x0B.DQ\r\n";
        open_ = std::move(saved);
        line_open_ = false;
        after_note_ = true;
        break;
      }
      case Tok::page_break:
        if (line_open_) b += "\x14\r\n";
        b += "\x0C\x0F\r\n";
        line_open_ = false;
        break;
    }
  }

  Output& out_;
  bool line_open_ = false;
  bool after_note_ = false;
  std::vector<uint8_t> open_;
};

// ---------------------------------------------------------------- driver

template <class Writer>
void generate(const std::string& name, uint64_t bytes, uint64_t seed) {
  Output out(name);
  Composer composer(seed);
  Writer w(out);
  w.begin(composer.document());
  while (out.written() < bytes) w.block(composer.next_block());
  w.end();
  out.close();
}

void generate_one(const std::string& format, const std::string& name, uint64_t bytes,
                  uint64_t seed) {
  if (format == "wp")
    generate<WpWriter>(name, bytes, seed);
  else
    generate<QlxWriter>(name, bytes, seed);
}

[[noreturn]] void usage() {
  std::fputs(
      "usage: generate wp|qlx <size-MB> <output> [seed]\n"
      "       generate wp|qlx --bytes <n> <output> [seed]\n"
      "       generate wp-set|qlx-set <count> <bytes> <dir> [seed]\n",
      stderr);
  std::exit(2);
}

uint64_t number(const char* s) {
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(s, &end, 10);
  if (errno != 0 || end == s || *end != '\0') usage();
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() < 3) usage();
  const std::string& format = a[0];
  if (format == "wp" || format == "qlx") {
    uint64_t bytes = 0;
    size_t next = 2;
    if (a[1] == "--bytes") {
      if (a.size() < 4) usage();
      bytes = number(a[2].c_str());
      next = 3;
    } else {
      char* end = nullptr;
      double mb = std::strtod(a[1].c_str(), &end);
      if (end == a[1].c_str() || *end != '\0' || mb <= 0) usage();
      bytes = static_cast<uint64_t>(mb * 1e6);
    }
    uint64_t seed = a.size() > next + 1 ? number(a[next + 1].c_str()) : 1;
    generate_one(format, a[next], bytes, seed);
    return 0;
  }
  if (format == "wp-set" || format == "qlx-set") {
    if (a.size() < 4) usage();
    uint64_t count = number(a[1].c_str());
    uint64_t bytes = number(a[2].c_str());
    uint64_t seed = a.size() > 4 ? number(a[4].c_str()) : 1;
    std::string ext = format == "wp-set" ? ".wp" : ".qlx";
    std::string kind = format == "wp-set" ? "wp" : "qlx";
    for (uint64_t i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/doc%04llu", static_cast<unsigned long long>(i));
      generate_one(kind, a[3] + name + ext, bytes, seed + i);
    }
    return 0;
  }
  usage();
}
