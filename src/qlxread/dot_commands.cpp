// Dot-command lines: Ctrl-K, ".", a command letter (either case), optional
// blanks, then a sub-command letter or ":" and an argument. Most lines carry
// no text and are skipped up to their LF; the comment, index, contents and
// header and footer lines, and .+ and .-, keep the rest of the line as input.
#include <algorithm>

#include "formats/quillex.h"
#include "qlxread/reader.h"

namespace qlxread {

namespace {
bool is_digit(int b) {
  return b >= '0' && b <= '9';
}
constexpr size_t kTtFieldBytes = 13;
}  // namespace

// Entered with the position on the Ctrl-K; leaves it on the last byte used.
void Reader::read_dot_command() {
  step();
  if (current() != '.') {
    read_ruler();
    return;
  }
  step();
  const int command = qlx::lower(current());
  if (command < 0) return;  // Ctrl-K "." at the very end of the data
  switch (command) {
    case '+':
    case '-':
      // The rest of the line is read as ordinary input.
      step_and_skip(true);
      ruler_flags_.wrap = command == '+';
      return;
    case '.':
      // A comment: its text starts right after the second ".".
      record_.state = ST_COMMENT;
      return;
    case 'd':
      dot_d();
      return;
    case 'e':
      dot_e();
      return;
    case 'f':
      dot_header_footer('F');
      return;
    case 'h':
      dot_header_footer('H');
      return;
    case 'i':
      dot_i();
      return;
    case 'k':
      dot_k();
      return;
    case 'l':
      dot_l();
      return;
    case 'm':
      step_and_skip(true);
      if (current() == ':') {
        record_.state = ST_DOT_M;
        record_.values[0] = read_integer();
        // The writer's line spacing is the multiple at the pitch of .S:.
        record_.values[1] = line_height_;
      }
      break;
    case 'n':
      dot_n();
      return;
    case 'p':
      dot_p();
      return;
    case 'q':
      dot_q();
      return;
    case 'r':
      dot_r();
      return;
    case 's':
      dot_s();
      return;
    case 't':
      dot_t();
      return;
    case 'w':
      dot_w();
      return;
    case 'x':
      dot_x();
      return;
    default:
      break;  // any other command letter: the line is skipped
  }
  end_of_command_line();
}

// Steps over a sub-command letter and blanks: true when ":" follows.
bool Reader::sub_colon() {
  step_and_skip(true);
  return current() == ':';
}

// The text of a dot command, from the position to the line end (the CR, or
// the LF of a line without CR), or to a closing quote.
void Reader::text_to_line_end(bool stop_at_quote) {
  size_t q = position_;
  while (q < window_end_ && buffer_[q] != qlx::kCr && buffer_[q] != qlx::kLf &&
         !(stop_at_quote && buffer_[q] == '"'))
    ++q;
  record_.text = buffer_.data() + position_;
  record_.length = static_cast<uint16_t>(q - position_);
  position_ = q;
}

void Reader::dot_d() {
  // ".D" directly followed by CR (or by nothing) stands alone: a note toggle.
  if (peek(position_ + 1) == qlx::kCr || peek(position_ + 1) < 0) {
    record_.state = ST_NOTE_TOGGLE;
    end_of_command_line();
    return;
  }
  step_and_skip(true);
  switch (qlx::lower(current())) {
    case qlx::kCr:
    case qlx::kLf:
    case qlx::kCtrlK:
    case qlx::kFormFeed:
      record_.state = ST_NOTE_BEGIN;
      break;
    case 'd':
      record_.state = ST_NOTE_BEGIN;
      notes_.footnote_numbers = true;
      break;
    case 'b':
      if (notes_.endnote_text_given) {
        record_.state = ST_ENDNOTE_BEGIN;
        notes_.endnote_numbers = true;
      } else {
        record_.state = ST_NOTE_BEGIN;
        notes_.footnote_numbers = true;
        step();
      }
      break;
    case 'e':
      record_.state = ST_ENDNOTE_BEGIN;
      notes_.endnote_numbers = true;
      break;
    case 'q':
      record_.state = ST_NOTE_END;
      notes_.footnote_numbers = false;
      notes_.endnote_numbers = false;
      break;
    case 'm':
      if (sub_colon()) {
        notes_.note_margin = read_integer();
        notes_.options_changed = true;
      }
      break;
    case 's':
      if (sub_colon()) {
        notes_.note_spacing = static_cast<int16_t>(read_measure(false) / 6);
        notes_.options_changed = true;
      }
      break;
    case 'h':
      if (sub_colon()) {
        const int after = peek(position_ + 1);
        notes_.note_separator =
            !(after == ' ' || after == qlx::kCr || after == qlx::kLf || after < 0);
        notes_.options_changed = true;
      }
      break;
    case 'f':
      // Without a colon the state carries no text.
      record_.state = ST_DOT_DF;
      record_.length = 0;
      if (sub_colon()) {
        step_and_skip(true);
        text_to_line_end(false);
        notes_.endnote_text_given = record_.length > 0;
      }
      break;
    case 'i':
      record_.state = ST_ENDNOTES_HERE;
      break;
    case 'j':
      record_.state = ST_ENDNOTES_STOP;
      break;
    default:
      break;
  }
  end_of_command_line();
}

void Reader::dot_e() {
  step_and_skip(true);
  switch (qlx::lower(current())) {
    case ':':
      record_.state = ST_DOT_E;
      record_.values[0] = read_measure(false);
      break;
    case 'b':
      record_.state = ST_DOT_EB;
      break;
    case 'q':
      record_.state = ST_DOT_EQ;
      break;
    default:
      break;  // .EK: its number went with the line end before it
  }
  end_of_command_line();
}

void Reader::dot_i() {
  step_and_skip(true);
  switch (qlx::lower(current())) {
    case ':':
      // The rest of the line after ":" is the entry text.
      record_.state = ST_DOT_I;
      index_entry_line_ = true;
      return;
    case 'x':
      record_.state = ST_DOT_IX;
      return;
    case 'w':
      record_.state = ST_DOT_IW;
      return;
    case 'f':
      if (sub_colon()) {
        record_.state = ST_DOT_IF;
        step_and_skip(true);
        text_to_line_end(false);
      }
      break;
    default:
      break;
  }
  end_of_command_line();
}

void Reader::dot_k() {
  step_and_skip(true);
  switch (qlx::lower(current())) {
    case ':':
      record_.state = ST_DOT_K;  // the rest of the line is the entry text
      return;
    case 'x':
      record_.state = ST_DOT_KX;
      break;
    case 'w':
      record_.state = ST_DOT_KW;
      break;
    case 'f':
      if (sub_colon()) {
        record_.state = ST_DOT_KF;
        step_and_skip(true);
        text_to_line_end(false);
      }
      break;
    default:
      break;
  }
  end_of_command_line();
}

void Reader::dot_l() {
  step_and_skip(true);
  const int sub = qlx::lower(current());
  if (sub == ':') {
    record_.state = ST_PAGE_LENGTH;
    layout_.page_length = record_.values[0] = read_measure(false);
  } else if (sub == 'b' && sub_colon()) {
    record_.state = ST_DOT_LB;
    record_.values[0] = read_measure(false);
  }
  end_of_command_line();
}

// .N:n sets the page number; .N:+n and .N:-n step it, handed on as value 0
// and the signed step.
void Reader::dot_n() {
  step_and_skip(true);
  if (current() == ':') {
    const int sign = peek(position_ + 1);
    if (sign == '+' || sign == '-') {
      step();
      const int16_t n = read_integer();
      record_.state = ST_PAGE_NUMBER;
      record_.values[0] = 0;
      record_.values2[0] = sign == '-' ? static_cast<int16_t>(-n) : n;
    } else {
      size_t q = position_ + 1;
      while (peek(q) == ' ' || peek(q) == qlx::kTab) ++q;
      if (is_digit(peek(q))) {
        record_.state = ST_PAGE_NUMBER;
        record_.values[0] = read_integer();
      }
    }
  }
  end_of_command_line();
}

void Reader::dot_p() {
  step_and_skip(true);
  switch (qlx::lower(current())) {
    case 'r':
      record_.state = ST_DOT_P;
      record_.values[0] = 1;
      break;
    case 'l':
      record_.state = ST_DOT_P;
      record_.values[0] = 0;
      break;
    case 'b':
      record_.state = ST_DOT_PB;
      break;
    case 'q':
      record_.state = ST_DOT_PQ;
      break;
    default:
      break;  // another letter carries no value of its own: ignored
  }
  end_of_command_line();
}

// After ":" and blanks, a letter A to Z in either case.
bool Reader::read_font_letter(int& letter) {
  step_and_skip(true);
  const int b = qlx::upper(current());
  if (b < 'A' || b > 'Z') return false;
  letter = b - 'A';
  return true;
}

void Reader::dot_q() {
  step_and_skip(true);
  int letter = 0;
  if (current() == ':' && read_font_letter(letter)) {
    record_.state = ST_FONT_HOLD_OFF;
    record_.values[0] = static_cast<int16_t>(letter);
    letters_.letters[static_cast<size_t>(letter)].held = false;
  }
  end_of_command_line();
}

void Reader::dot_r() {
  step_and_skip(true);
  const int sub = current();  // d, h and f count in lower case only
  int letter = 0;
  if (sub == ':') {
    if (read_font_letter(letter)) {
      record_.state = ST_FONT_HOLD_ON;
      record_.values[0] = static_cast<int16_t>(letter);
      fonts::LetterData& data = letters_.letters[static_cast<size_t>(letter)];
      data.held = true;
      data.used = true;
    }
  } else if (sub == 'd' || sub == 'h' || sub == 'f') {
    if (sub_colon() && read_font_letter(letter)) {
      const auto upper_letter = static_cast<uint8_t>('A' + letter);
      if (sub == 'd') notes_.footnote_font = upper_letter;
      if (sub == 'h') header_footer_.header_font = upper_letter;
      if (sub == 'f') header_footer_.footer_font = upper_letter;
    }
  }
  end_of_command_line();
}

void Reader::dot_s() {
  step_and_skip(true);
  const int sub = qlx::lower(current());
  if (sub == ':' || (sub == 't' && sub_colon())) {
    line_height_ = static_cast<int16_t>(read_measure(true) / 6);
    line_height_pending_ = true;
    if (sub == ':') {
      if (!header_footer_.header_spacing_given) header_footer_.header_spacing = line_height_;
      if (!header_footer_.footer_spacing_given) header_footer_.footer_spacing = line_height_;
    }
  } else if (sub == 's' && sub_colon()) {
    record_.state = ST_DOT_SS;
    record_.values[0] = static_cast<int16_t>(read_measure(true) / 6);
  }
  end_of_command_line();
}

void Reader::dot_t() {
  step_and_skip(true);
  const int sub = qlx::lower(current());
  if (sub == ':' || sub == 'i') {
    step_and_skip(true);
    if (current() == ':') step();
    record_.state = ST_DOT_TI;
    text_to_line_end(false);
  } else if (sub == 't' && sub_colon()) {
    step_and_skip(true);
    if (current() == '"') {
      step_and_skip(true);
      record_.state = ST_DOT_TT_TEXT;
      text_to_line_end(true);
    } else {
      read_tt_codes();
    }
  }
  end_of_command_line();
}

// Printer codes: decimal numbers separated by ",". A field keeps 13
// characters and the record 40 numbers; the rest is read and dropped.
void Reader::read_tt_codes() {
  record_.state = ST_DOT_TT_CODES;
  std::fill(std::begin(record_.values), std::end(record_.values), int16_t{0});
  uint16_t fields = 0;
  size_t q = position_;
  auto line_end = [&](size_t i) {
    return i >= window_end_ || buffer_[i] == qlx::kCr || buffer_[i] == qlx::kLf;
  };
  if (!line_end(q)) {
    while (true) {
      const size_t start = q;
      while (!line_end(q) && buffer_[q] != ',') ++q;
      const size_t end = std::min(q, start + kTtFieldBytes);
      size_t i = start;
      while (i < end && (buffer_[i] == ' ' || buffer_[i] == qlx::kTab)) ++i;
      bool negative = false;
      if (i < end && (buffer_[i] == '-' || buffer_[i] == '+')) negative = buffer_[i++] == '-';
      uint16_t value = 0;
      for (; i < end && is_digit(buffer_[i]); ++i)
        value = static_cast<uint16_t>(value * 10 + (buffer_[i] - '0'));
      if (fields < kTabStopCount)
        record_.values[fields++] =
            static_cast<int16_t>(negative ? static_cast<uint16_t>(-value) : value);
      if (line_end(q)) break;
      ++q;  // over the ","
    }
  }
  record_.length = fields;
  position_ = q;
}

void Reader::dot_w() {
  step_and_skip(true);
  switch (qlx::lower(current())) {
    case ':':
      record_.state = ST_PAGE_WIDTH;
      layout_.page_width = record_.values[0] = read_measure(false);
      break;
    case 'p':
      record_.state = ST_ORIENTATION;
      record_.values[0] = 0;
      break;
    case 'l':
      record_.state = ST_ORIENTATION;
      record_.values[0] = 1;
      break;
    default:
      break;
  }
  end_of_command_line();
}

// .X T and .X B on two lines in a row: the second line's measure is read
// here, and its line is skipped with the first.
bool Reader::next_line_margin(uint8_t sub_letter) {
  const size_t line = find_lf(position_) + 1;
  if (peek(line) == qlx::kCtrlK && peek(line + 1) == '.' && qlx::lower(peek(line + 2)) == 'x' &&
      qlx::lower(peek(line + 3)) == sub_letter) {
    position_ = line + 3;
    step_and_skip(true);
    return true;
  }
  return false;
}

void Reader::dot_x() {
  step_and_skip(true);
  const int sub = qlx::lower(current());
  if (sub == ':' || (sub == 'i' && sub_colon())) {
    record_.state = ST_LEFT_OFFSET;
    layout_.left_offset = read_offset();
  } else if (sub == 'j' && sub_colon()) {
    record_.state = ST_RIGHT_OFFSET;
    layout_.right_offset = read_offset();
  } else if ((sub == 'l' || sub == 'r') && sub_colon()) {
    record_.state = sub == 'l' ? ST_EXTRA_LEFT : ST_EXTRA_RIGHT;
    record_.values[0] = read_integer();
  } else if (sub == 't' && sub_colon()) {
    record_.state = ST_TOP_MARGIN;
    layout_.top_margin = record_.values[0] = read_measure(false);
    if (next_line_margin('b')) {
      record_.state = ST_TOP_BOTTOM_MARGIN;
      layout_.bottom_margin = read_measure(false);
    }
  } else if (sub == 'b' && sub_colon()) {
    record_.state = ST_BOTTOM_MARGIN;
    layout_.bottom_margin = record_.values[0] = read_measure(false);
    if (next_line_margin('t')) {
      record_.state = ST_TOP_BOTTOM_MARGIN;
      layout_.top_margin = read_measure(false);
    }
  } else if (sub == 'u' && sub_colon()) {
    layout_.extra_top_margin = read_measure(false);
  }
  end_of_command_line();
}

// .H and .F: header and footer lines begin a capture (header_capture.cpp);
// the settings forms are skipped like other command lines.
void Reader::dot_header_footer(uint8_t kind) {
  const bool header = kind == 'H';
  step_and_skip(true);
  const int sub = qlx::upper(current());
  if (sub < 0) return;
  switch (sub) {
    case ':':
      begin_capture(kind, 1, true);
      return;
    case 'R':
    case 'L':
      step_and_skip(true);
      begin_capture(kind, sub == 'R' ? 2 : 4, true);
      return;
    case 'Q':
      // .F Q discontinues the footer; its line is not a first footer line.
      begin_capture(kind, 0, header);
      return;
    case 'N':
      record_.state = header ? ST_HEADER_OFF : ST_FOOTER_OFF;
      record_.values[0] = header ? 4 : 16;
      record_.values2[0] = header ? 8 : 32;
      capture_.selection = -1;
      break;
    case 'I':
    case 'J':
      if (sub_colon()) {
        const int16_t value = read_offset();
        if (header) {
          (sub == 'I' ? layout_.header_left : layout_.header_right) = value;
          header_footer_.header_margins_given = true;
          record_.state = sub == 'I' ? ST_HEADER_LEFT : ST_HEADER_RIGHT;
        } else {
          (sub == 'I' ? layout_.footer_left : layout_.footer_right) = value;
          header_footer_.footer_margins_given = true;
          record_.state = sub == 'I' ? ST_FOOTER_LEFT : ST_FOOTER_RIGHT;
        }
      }
      break;
    case 'S':
      if (sub_colon()) {
        const auto spacing = static_cast<int16_t>(read_measure(true) / 6);
        if (header) {
          header_footer_.header_spacing = spacing;
          header_footer_.header_spacing_given = true;
        } else {
          header_footer_.footer_spacing = spacing;
          header_footer_.footer_spacing_given = true;
        }
      }
      break;
    default:
      // Any other byte begins a capture with the page selection as it was.
      begin_capture(kind, capture_.selection, true);
      return;
  }
  end_of_command_line();
}

}  // namespace qlxread
