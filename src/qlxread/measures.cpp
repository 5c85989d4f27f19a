// Arguments of dot commands: whole numbers and measurements. A measurement is
// a whole number, an optional fraction and a unit (i inches, c centimetres,
// p points, u 1/97200 inch); without a unit it counts lines, lines per inch
// or columns, depending on the command. Results are in 1/1200 inch, computed
// in 32 bits and kept to 16.
#include "formats/quillex.h"
#include "qlxread/reader.h"

namespace qlxread {

namespace {
bool is_digit(int b) {
  return b >= '0' && b <= '9';
}
bool is_letter(int b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// Inches, centimetres, points and units; false for any other unit byte.
bool unit_measure(int unit, int32_t whole, int32_t hundredths, int32_t& result) {
  switch (unit) {
    case 'i':
      result = whole * 1200 + hundredths * 12;
      return true;
    case 'c':
      result = whole * 472 + hundredths * 472 / 100;
      return true;
    case 'p':
      result = whole * 1200 / 72 + hundredths * 1200 / 7200;
      return true;
    case 'u':
      result = whole * 1200 / 97200;
      return true;
    default:
      return false;
  }
}
}  // namespace

void Reader::step_and_skip(bool step_first) {
  if (step_first) step();
  while (current() == ' ' || current() == qlx::kTab) step();
}

// Digits kept to 16 bits, then an optional "." and a fraction in hundredths:
// two digits count, a third rounds, further digits are read and ignored.
// Returns the number of digits of the whole part.
int Reader::read_number(int16_t& whole, int32_t& hundredths) {
  uint16_t value = 0;
  int digits = 0;
  while (is_digit(current())) {
    value = static_cast<uint16_t>(value * 10 + (current() - '0'));
    step();
    ++digits;
  }
  whole = static_cast<int16_t>(value);
  hundredths = 0;
  if (current() != '.') return digits;
  step();
  for (int k = 0; is_digit(current()); ++k) {
    const int d = current() - '0';
    if (k == 0) hundredths = d * 10;
    if (k == 1) hundredths += d;
    if (k == 2 && d >= 5) hundredths += 1;
    step();
  }
  return digits;
}

int16_t Reader::read_integer() {
  step_and_skip(true);
  int16_t whole = 0;
  int32_t hundredths = 0;
  read_number(whole, hundredths);
  return whole;
}

int16_t Reader::read_measure(bool line_spacing) {
  step_and_skip(true);
  int16_t whole = 0;
  int32_t hundredths = 0;
  read_number(whole, hundredths);
  step_and_skip(false);
  if (current() == '\\') step();
  int unit = current();
  if (is_letter(unit)) step();
  if (line_spacing && unit == 'i') unit = 's';
  int32_t result = 0;
  if (!unit_measure(unit, whole, hundredths, result)) {
    if (line_spacing) {
      result = whole != 0 ? 7200 / whole : 0;  // lines per inch
    } else {
      result = whole * 200;  // lines at six lines per inch
    }
  }
  return static_cast<int16_t>(result);
}

int16_t Reader::read_offset() {
  step_and_skip(true);
  int16_t whole = 0;
  int32_t hundredths = 0;
  read_number(whole, hundredths);
  step_and_skip(false);
  const int unit = current();
  if (is_letter(unit)) step();
  int32_t result = 0;
  if (!unit_measure(unit, whole, hundredths, result)) {
    const int32_t pitch = layout_.pitch != 0 ? layout_.pitch : 10;
    result = (whole * 100 + hundredths) / pitch * 12;  // columns at the current pitch
  }
  return static_cast<int16_t>(result);
}

}  // namespace qlxread
