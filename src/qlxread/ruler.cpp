// Ruler lines: Ctrl-K and a row of filler bytes in which upper-case letters
// set the margins, the paragraph indent, the alignment, word wrap and (after
// "@") the pitch at their column.
#include "formats/quillex.h"
#include "qlxread/reader.h"

namespace qlxread {

namespace {
bool is_letter(int b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
bool is_white(int b) {
  return b == ' ' || (b >= 9 && b <= 13);
}

// Alignment codes handed on in values2[2].
int16_t alignment_of(uint8_t letter) {
  switch (letter) {
    case 'J':
    case 'S':
      return 1;
    case 'C':
      return 2;
    case 'F':
      return 3;
    default:
      return 0;  // R, ragged
  }
}
}  // namespace

// Entered with the position on the byte after Ctrl-K; leaves it on the LF.
void Reader::read_ruler() {
  record_.state = ST_RULER;
  const int first = current();
  if (first != 'R' && first != 'C' && first != 'S' && first != 'F' && first != 'J')
    layout_.paragraph_column = 0;
  layout_.pitch = 10;
  ruler_flags_.s_flag = false;

  while (position_ < window_end_ && buffer_[position_] != qlx::kCr) {
    const int16_t c = ruler_column_;
    const uint8_t b = buffer_[position_];
    switch (b) {
      case 'Y':
      case 'A':
        ruler_flags_.wrap = true;
        break;
      case 'N':
        ruler_flags_.wrap = false;
        break;
      case qlx::kPitchMark:
        layout_.pitch = read_pitch();
        break;
      case 'L':
      case 'K':
        layout_.margin_kind = kMarginPlain;
        layout_.left_column = c;
        break;
      case 'E':
      case 'G':
        layout_.margin_kind = b == 'E' ? kMarginHangingE : kMarginHangingG;
        layout_.left_column = c;
        layout_.first_line_indent = first_line_measure();
        break;
      case 'H':
      case 'I':
        layout_.margin_kind = b == 'H' ? kMarginFollowH : kMarginFollowI;
        layout_.left_column = 0;
        layout_.paragraph_column = 0;
        remeasure_pending_ = true;
        break;
      case 'P':
        layout_.paragraph_column = c;
        break;
      case 'D':
        record_.state = ST_RULER_D;
        break;
      case 'R':
      case 'J':
      case 'S':
      case 'F':
      case 'C':
        // At column 0 or 1 the letter sets only the alignment.
        record_.values2[2] = alignment_of(b);
        if (c < 2) {
          record_.state = ST_ALIGNMENT;
        } else {
          layout_.right_column = static_cast<int16_t>(c + 1);
        }
        if (b == 'S') ruler_flags_.s_flag = true;
        break;
      case 'V':
        // Verbatim: the rest of the ruler is not read.
        layout_.right_column = 80;
        ruler_flags_.v_flag = true;
        end_of_command_line();
        ruler_column_ = 0;
        return;
      default:
        break;
    }
    step();
    ++ruler_column_;
  }
  if (position_ >= window_end_) shell::fatal(shell::Fault::ruler_too_long);
  ruler_column_ = 0;
  ruler_flags_.v_flag = false;
  end_of_command_line();
}

// Entered on the "@": the digits count as columns, a fraction does not; a
// unit letter counts as a column and is passed by the ruler's own step.
int16_t Reader::read_pitch() {
  step();
  int16_t whole = 0;
  int32_t hundredths = 0;
  ruler_column_ = static_cast<int16_t>(ruler_column_ + read_number(whole, hundredths));
  const int unit = current();
  if (is_letter(unit)) {
    ++ruler_column_;
  } else if (unit == qlx::kCr || unit < 0) {
    // The ruler's own step must not pass the CR that ends the ruler.
    --position_;
  }
  int32_t pitch = whole;
  switch (unit) {
    case 'i':
      pitch = whole + hundredths;
      break;
    case 'c':
      pitch = whole * 254 + hundredths * 254 / 100;
      break;
    case 'p':
      pitch = whole / 72 + hundredths * 72;
      break;
    case 'u':
      pitch = whole != 0 ? 97200 / whole : 0;
      break;
    default:
      break;
  }
  // A pitch of 0 would reach a division by the pitch: read it as pitch 10.
  const auto result = static_cast<int16_t>(pitch);
  return result != 0 ? result : 10;
}

// The indentation of the first text line after the ruler: the white-space
// bytes that begin it. Lines of white space only are passed over.
int16_t Reader::first_line_measure() const {
  size_t q = find_lf(position_);
  if (q >= window_end_) return 0;
  ++q;
  int count = 0;
  while (q < window_end_) {
    const uint8_t b = buffer_[q];
    if (b == qlx::kLf) {
      count = 0;  // a line of white space only: its line end is not counted
    } else if (b == qlx::kCr && peek(q + 1) == qlx::kLf) {
      // the line end itself; the LF that follows starts the count again
    } else if (is_white(b)) {
      ++count;
    } else {
      return static_cast<int16_t>(count);
    }
    ++q;
  }
  return 0;
}

}  // namespace qlxread
