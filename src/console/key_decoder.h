// Turns the bytes a terminal sends for a key into the PC keyboard's codes: a
// plain key is its byte (Enter 13, Backspace 8, Esc 27), an extended key is a
// zero code and then the PC scan code (up 72, F9 67 ...), delivered by the
// next call.
#pragma once

namespace console {

// Where the key bytes come from.
class KeyBytes {
 public:
  virtual ~KeyBytes() = default;
  // Waits for the next byte; -1 when no byte can ever come.
  virtual int next_byte() = 0;
  // The next byte of a sequence already begun, or -1 when none follows at
  // once (a lone Esc is followed by nothing).
  virtual int next_byte_soon() = 0;
};

class KeyDecoder {
 public:
  int read_key(KeyBytes& in);
  // The key codes a scan of the input left for the next call, if any.
  bool pending() const { return pending_ >= 0; }

 private:
  int extended(int scan);
  int decode_escape(KeyBytes& in);
  int decode_csi(KeyBytes& in);
  int decode_utf8(int lead, KeyBytes& in);

  int pending_ = -1;
};

}  // namespace console
