#include "console/key_decoder.h"

#include "console/console.h"
#include "console/cp437.h"

namespace console {

namespace {

// PC scan codes of the keys a terminal reports by escape sequence.
constexpr int kLeft = 75, kRight = 77, kHome = 71, kEnd = 79, kInsert = 82, kDelete = 83;
constexpr int kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF8 = 66, kF10 = 68;
constexpr int kF11 = 133, kF12 = 134, kShiftTab = 15;
// Reported for a sequence this table does not know: still one key.
constexpr int kUnknownScan = 0;

// The cursor and function keys by the final letter of "ESC [" or "ESC O".
int scan_for_letter(int final_byte) {
  switch (final_byte) {
    case 'A':
      return kKeyUp;
    case 'B':
      return kKeyDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kKeyF1;
    case 'Q':
      return kF2;
    case 'R':
      return kF3;
    case 'S':
      return kF4;
    case 'Z':
      return kShiftTab;
    default:
      return kUnknownScan;
  }
}

// The keys of the "ESC [ n ~" form by n.
int scan_for_number(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kKeyPgUp;
    case 6:
      return kKeyPgDn;
    case 11:
      return kKeyF1;
    case 12:
      return kF2;
    case 13:
      return kF3;
    case 14:
      return kF4;
    case 15:
      return kF5;
    case 17:
      return kF6;
    case 18:
      return kKeyF7;
    case 19:
      return kF8;
    case 20:
      return kKeyF9;
    case 21:
      return kF10;
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      return kUnknownScan;
  }
}

}  // namespace

int KeyDecoder::extended(int scan) {
  pending_ = scan;
  return 0;
}

int KeyDecoder::read_key(KeyBytes& in) {
  if (pending_ >= 0) {
    int k = pending_;
    pending_ = -1;
    return k;
  }
  int b = in.next_byte();
  if (b < 0) return -1;
  if (b == 0x1B) return decode_escape(in);
  if (b == 0x7F) return 8;  // the Backspace key of most terminals
  if (b >= 0xC0) return decode_utf8(b, in);
  return b;
}

int KeyDecoder::decode_escape(KeyBytes& in) {
  int c = in.next_byte_soon();
  if (c < 0) return kKeyEsc;
  if (c == '[') return decode_csi(in);
  if (c == 'O') {
    int f = in.next_byte_soon();
    return extended(f < 0 ? kUnknownScan : scan_for_letter(f));
  }
  // Esc followed by an ordinary key (Alt and a key on many terminals): both
  // come through, Esc first.
  pending_ = c;
  return kKeyEsc;
}

int KeyDecoder::decode_csi(KeyBytes& in) {
  int first = in.next_byte_soon();
  // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
  if (first == '[') {
    int f = in.next_byte_soon();
    if (f >= 'A' && f <= 'E') return extended(kKeyF1 + (f - 'A'));
    return extended(kUnknownScan);
  }
  int number = 0;
  bool in_first_parameter = true;
  int c = first;
  // Parameters and intermediates (20-3F) up to the final byte (40-7E); a
  // modifier after ";" (ESC [ 1 ; 5 A) does not change the key.
  for (int guard = 0; c >= 0 && guard < 32; ++guard) {
    if (c >= 0x40 && c <= 0x7E) {
      if (c == '~') return extended(scan_for_number(number));
      return extended(scan_for_letter(c));
    }
    if (c >= '0' && c <= '9' && in_first_parameter) {
      number = number * 10 + (c - '0');
      if (number > 999) number = 999;
    } else if (c == ';') {
      in_first_parameter = false;
    }
    c = in.next_byte_soon();
  }
  return extended(kUnknownScan);
}

int KeyDecoder::decode_utf8(int lead, KeyBytes& in) {
  int follow = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t code = static_cast<char32_t>(lead & (0x3F >> follow));
  for (int i = 0; i < follow; ++i) {
    int c = in.next_byte_soon();
    if (c < 0 || (c & 0xC0) != 0x80) return '?';
    code = (code << 6) | static_cast<char32_t>(c & 0x3F);
  }
  // A typed character comes through as its code page 437 byte.
  int b = cp437_from_unicode(code);
  return b > 0 ? b : '?';
}

}  // namespace console
