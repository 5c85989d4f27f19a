// The tokenizer: one construct of the Quillex document per call, handed on as
// a conversion state. Line ends are decided in line_end.cpp, dot commands in
// dot_commands.cpp, rulers in ruler.cpp, header and footer lines in
// header_capture.cpp.
#include <array>
#include <cctype>
#include <cstring>

#include "formats/utf8.h"
#include "qlxread/byte_scan.h"
#include "formats/quillex.h"
#include "qlxread/reader.h"

namespace qlxread {

namespace {
constexpr int kLetterJ = 'J' - 'A';
constexpr int kLetterN = 'N' - 'A';

// The font letter of each control byte, -1 for none: a table, as every font
// change goes through it.
constexpr std::array<int8_t, 32> letters_of_control_bytes() {
  std::array<int8_t, 32> letters{};
  for (int b = 0; b < 32; ++b)
    letters[static_cast<size_t>(b)] =
        static_cast<int8_t>(qlx::font_letter_of_byte(static_cast<uint8_t>(b)));
  return letters;
}
constexpr std::array<int8_t, 32> kLetterOfControlByte = letters_of_control_bytes();
}  // namespace

bool Reader::letter_defined(int letter) const {
  return fonts::letter_defined(letters_, static_cast<uint8_t>('A' + letter));
}

void Reader::start_document() {
  record_.state = ST_START;
  record_.values2[0] = 0;
  first_line_ = true;
  if (line_has_markers(position_)) {
    prepare_marker_line(position_);
    tab_marker_line_ = true;
    hand_on_tab_stops();
  }
  first_line_ = false;
}

// A UTF-8 sequence at the position, in a text read as UTF-8: ST_HIGH_CHAR with
// the code point, values[0] kUnicodeCharacter, values[1] its low 16 bits and
// values2[1] the rest. A no-break space is a hard space, as its byte FFh of
// code page 437 is not, and the byte order mark that may open the text is no
// character. A byte b that begins no sequence is read as a code page 437 byte.
void Reader::read_utf8_character(uint8_t b) {
  const size_t available = window_end_ - position_;
  char32_t code = 0;
  const int length = formats::utf8_sequence(&buffer_[position_], available, code);
  if (length < 2) {
    high_character(b);
    return;
  }
  if (code == 0xA0) {
    record_.state = ST_HARD_SPACE;
  } else if (code != 0xFEFF) {
    record_.state = ST_HIGH_CHAR;
    record_.values[0] = kUnicodeCharacter;
    record_.values[1] = static_cast<int16_t>(code & 0xFFFF);
    record_.values2[1] = static_cast<int16_t>(code >> 16);
  }
  step(static_cast<size_t>(length));
}

void Reader::next_state_pending() {
  if (pending_.ruler_restate) {
    pending_.ruler_restate = false;
    record_.state = ST_RULER;
    return;
  }
  if (pending_.tab_stops_changed) {
    pending_.tab_stops_changed = false;
    hand_on_tab_stops();
    return;
  }
  record_.state = ST_NONE;
  // A construct inside a header part that jumped over the cut (a dot command
  // or a line end in the part's text) would leave the cut byte unrestored:
  // go back to the cut so that the capture goes on from there.
  if (pending_.capture_phase != kCaptureNone && capture_.cut_pending && position_ > capture_.cut_index) {
    if (buffer_[capture_.cut_index] == 0) {
      position_ = capture_.cut_index;
    } else {
      capture_.cut_pending = false;
      capture_.due = true;
    }
  }
  refill_input();
  if (position_ >= window_end_) {
    record_.state = ST_END;
    return;
  }
  if (pending_.skip_line) {
    // The rest of a command line longer than the window, a window at a time.
    position_ = find_lf(position_);
    if (position_ < window_end_ || (window_end_ == filled_ && end_reached_)) {
      pending_.skip_line = false;
      end_of_command_line();  // the LF is read next
    }
    return;
  }
  if (pending_.capture_phase != kCaptureNone && capture_.due) {
    run_capture_phase();
    return;
  }

  // A CR LF is a line end first; a line end taken again and a forced hard
  // return come before any other byte.
  const uint8_t b = buffer_[position_];
  if (b != qlx::kCr && pending_.line_end_again) {
    end_of_line();
  } else if (b != qlx::kCr && pending_.forced_hard) {
    pending_.forced_hard = false;
    record_.state = ST_HARD_RETURN;
  } else {
    read_construct(b);
  }
}

// Control bytes. The handler leaves the position on the last byte it used;
// the dispatch then steps one byte further.
void Reader::dispatch_control(uint8_t b) {
  switch (b) {
    case 0:
      // During a header or footer capture the 0 byte is the cut that ends the
      // part being read.
      if (pending_.capture_phase != kCaptureNone && capture_.cut_pending && capture_.cut_index == position_) {
        restore_step();
        return;
      }
      break;
    case 8:
      if (letter_defined(kLetterJ)) {
        font_toggle(kLetterJ, b);
      } else {
        record_.state = ST_CTRL_H;
      }
      break;
    case qlx::kTab:
      record_.state = hanging_margin() ? ST_INDENT : ST_TAB;
      break;
    case qlx::kLf:
    case 26:
    case 27:
      break;
    case qlx::kCtrlK:
      read_dot_command();
      break;
    case qlx::kFormFeed:
      if (peek(position_ + 1) == qlx::kCtrlO) record_.state = ST_HARD_PAGE;
      end_of_command_line();
      break;
    case qlx::kTabStopMarker:
      record_.state = peek(position_ + 1) == ' ' ? ST_TAB : ST_TAB_MARK;
      break;
    case 17:
      if (letter_defined(kLetterN)) {
        font_toggle(kLetterN, b);
      } else {
        note_number_rule();
      }
      break;
    case qlx::kParagraphEnd: {
      paragraph_end_seen_ = true;
      pending_.forced_hard = true;
      // A .EK line after the paragraph end wants its own hard return handed
      // on next; only then does forced hard stay set.
      if (!end_of_line()) pending_.forced_hard = false;
      break;
    }
    case qlx::kSoftHyphen:
      record_.state = ST_SOFT_HYPHEN;
      record_.values[0] = ends_its_line(position_ + 1);
      break;
    default: {
      const int letter = kLetterOfControlByte[b];
      if (letter >= 0) font_toggle(letter, b);
      break;
    }
  }
  step();
}

void Reader::font_toggle(int letter, uint8_t b) {
  fonts::LetterData& data = letters_.letters[static_cast<size_t>(letter)];
  const uint32_t bit = 1u << letter;
  letters_turned_on_ |= bit;
  // N is the note number character: its toggles do not count as a use.
  data.used = data.used || letter != kLetterN;
  if (data.swallow) {
    data.swallow = false;
    return;
  }
  if (!data.on) {
    data.on = true;
    record_.state = ST_FONT_ON;
    record_.values[0] = static_cast<int16_t>(letter);
    return;
  }
  // Off and straight on again (across a line end or not) is no change.
  if (toggle_follows(position_ + 1, b)) {
    data.swallow = true;
    return;
  }
  data.on = false;
  // A letter turned off leaves the set at once, as the next line end would
  // find it off and drop it.
  letters_turned_on_ &= ~bit;
  record_.state = ST_FONT_OFF;
  record_.values[0] = static_cast<int16_t>(letter);
}

// Ctrl-Q with letter N undefined: inside a note the digits after it are the
// note's number.
void Reader::note_number_rule() {
  if (!notes_.footnote_numbers && !notes_.endnote_numbers) {
    record_.state = ST_CTRL_Q;
    return;
  }
  record_.values2[0] = notes_.footnote_numbers ? 1 : 2;
  size_t q = position_ + 1;
  while (q < window_end_ && !std::isdigit(buffer_[q]) && buffer_[q] != qlx::kCr) ++q;
  if (q < window_end_ && std::isdigit(buffer_[q])) {
    const size_t digits = q;
    while (q < window_end_ && std::isdigit(buffer_[q])) ++q;
    record_.text = buffer_.data() + digits;
    record_.length = static_cast<uint16_t>(q - digits);
    // The number text holds four digits; of a longer run the first four are kept.
    const size_t kept = std::min<size_t>(q - digits, kNoteNumberDigits);
    notes_.number_text.fill(0);
    std::memcpy(notes_.number_text.data(), buffer_.data() + digits, kept);
    while (q < window_end_ && (buffer_[q] <= 32 || std::ispunct(buffer_[q]))) ++q;
  }
  position_ = q - 1;  // the dispatch steps onto the byte after
}

// The run's state, text and length are set once, when its first byte is
// known.
void Reader::read_text_run() {
  size_t p = position_;
  if (at_line_start_) {
    const int16_t left = layout_.left_column;
    size_t spaces = 0;
    while (static_cast<int>(spaces) < left && p + spaces < window_end_ &&
           buffer_[p + spaces] == ' ')
      ++spaces;
    // A paragraph whose first line starts left of the margin is an outdent.
    if (layout_.paragraph_column < left && previous_end_was_hard_ && layout_.margin_kind == kMarginPlain &&
        !tab_marker_line_ && pending_.capture_phase == kCaptureNone &&
        static_cast<int>(spaces) < left && p + spaces < window_end_ &&
        buffer_[p + spaces] != qlx::kCtrlK) {
      at_line_start_ = false;
      skip_leading_spaces_ = true;
      record_.state = ST_OUTDENT;
      record_.text = buffer_.data() + p;
      record_.length = 0;
      return;
    }
    p += spaces;
    at_line_start_ = false;
  }
  if (skip_leading_spaces_) {
    while (p < window_end_ && buffer_[p] == ' ') ++p;
    skip_leading_spaces_ = false;
  }
  record_.state = ST_TEXT;
  record_.text = buffer_.data() + p;

  // Bytes 32 to 127 but the hyphen, which is handed on by itself, go into
  // the run. Outside header and footer text that is all: one scan finds the
  // byte that ends the run, but for a "<" (a font reference, or text).
  if (pending_.capture_phase != kCaptureNone) {
    record_.length = 0;
    read_header_text_run(p);
    return;
  }
  const size_t n = scan::text_length_of<false>(buffer_.data() + p, window_end_ - p);
  if (p + n < window_end_ && buffer_[p + n] == scan::kLookAt) [[unlikely]] {
    run_past_look_at(p, n);
    return;
  }
  finish_text_run(p, n);
}

// The run of n bytes from p ends there.
inline void Reader::finish_text_run(size_t p, size_t n) {
  p += n;
  record_.length = static_cast<uint16_t>(n);
  column_ = static_cast<int16_t>(column_ + n);
  if (p < window_end_) drop_space_before_line_end(p);
  position_ = p;
  if (!index_entry_line_) previous_line_end_ = ST_SOFT_RETURN;
}

// A text run that met a "<". A run of n bytes from p that stopped at a "<": with no
// bytes before it, a font reference there is handed on instead of the run;
// otherwise the "<" and the text after it belong to the run, up to the next
// byte that ends text or a "<" that begins a font reference.
void Reader::run_past_look_at(size_t p, size_t n) {
  if (n == 0 && font_reference(p)) return;
  while (p + n < window_end_ && buffer_[p + n] == scan::kLookAt &&
         font_reference_length(p + n) == 0)
    n += 1 + scan::text_length_of<false>(buffer_.data() + p + n + 1, window_end_ - p - n - 1);
  finish_text_run(p, n);
}

// The rest of a text run in header and footer text, from p: "$" is looked
// at too.
void Reader::read_header_text_run(size_t p) {
  bool line_text = true;  // the run ended at a byte that ends text, or at the end of the data
  while (p < window_end_) {
    const size_t start = p;
    p += scan::text_length_of<true>(buffer_.data() + p, window_end_ - p);
    record_.length = static_cast<uint16_t>(record_.length + (p - start));
    column_ = static_cast<int16_t>(column_ + (p - start));
    if (p >= window_end_) break;
    const uint8_t b = buffer_[p];
    if (b == scan::kLookAt) {
      if (font_reference_length(p) != 0) {
        // A reference first in the run is handed on in its place; after
        // text it is read next, as a construct of its own.
        if (record_.length == 0 && font_reference(p)) return;
        break;
      }
      ++record_.length;  // a "<" that begins none is text
      ++column_;
      ++p;
      continue;
    }
    if (b == '$') {
      if (peek(p + 1) == '$') {
        line_text = false;
        dollar_rule(p);
        break;
      }
      ++record_.length;  // a single "$" is text
      ++column_;
      ++p;
      continue;
    }
    drop_space_before_line_end(p);
    break;  // "-", a control byte or a byte of 128 and above ends the run
  }
  position_ = p;
  if (line_text && !index_entry_line_) previous_line_end_ = ST_SOFT_RETURN;
}

// The inline font reference that wp2qlx writes where a font without a font
// letter begins: "<<0", the font's number in the document's font list (one
// or two digits: a document lists at most 100 fonts), ">>". Its length from
// p, or 0 when the bytes at p are not one.
size_t Reader::font_reference_length(size_t p) const {
  if (peek(p + 1) != '<' || peek(p + 2) != '0') return 0;
  size_t q = p + 3;
  while (q - p < 5 && peek(q) >= '0' && peek(q) <= '9') ++q;
  if (q == p + 3 || peek(q) != '>' || peek(q + 1) != '>') return 0;
  return q + 2 - p;
}

// A font reference at p hands on ST_FONT_REFERENCE with the font's number in
// values[0] and the reference's bytes as the text; it takes no column. The
// line holds text, as it did when the reference was read as text.
bool Reader::font_reference(size_t p) {
  const size_t n = font_reference_length(p);
  if (n == 0) return false;
  int16_t font = 0;
  for (size_t q = p + 3; q < p + n - 2; ++q)
    font = static_cast<int16_t>(font * 10 + (buffer_[q] - '0'));
  record_.state = ST_FONT_REFERENCE;
  record_.length = static_cast<uint16_t>(n);
  record_.values[0] = font;
  position_ = p + n;
  if (!index_entry_line_) previous_line_end_ = ST_SOFT_RETURN;
  return true;
}

// The run ends at p, inside the window, on a byte that ends text: a space
// before only control bytes and the line end is dropped from it.
void Reader::drop_space_before_line_end(size_t p) {
  if (buffer_[p] < 32 && record_.length > 0 && buffer_[p - 1] == ' ') {
    for (size_t q = p; q < window_end_ && buffer_[q] < 32; ++q) {
      if (buffer_[q] == qlx::kCr && peek(q + 1) == qlx::kLf) {
        --record_.length;
        break;
      }
    }
  }
}

// "$$$" is the page number (byte 2 in the text); "$$", any text, "$$" is the
// date. p is on the first "$" of "$$"; the run ends here.
bool Reader::dollar_rule(size_t& p) {
  if (peek(p + 2) == '$') {
    buffer_[p] = 2;
    ++record_.length;
    ++column_;
    p += 3;
    return true;
  }
  if (record_.length > 0) return false;  // hand on the text before the date first
  size_t q = p + 2;
  // The search stops at the line end and at the cut of the part being read.
  while (q < window_end_ && buffer_[q] != '$' && buffer_[q] != qlx::kCr && buffer_[q] != 0) ++q;
  if (peek(q) == '$' && peek(q + 1) == '$') {
    p = q + 2;
    record_.state = ST_DATE;
    return true;
  }
  p = q;
  return false;
}

}  // namespace qlxread
