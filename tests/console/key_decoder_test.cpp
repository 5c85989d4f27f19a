/*
 * Feeds scripted terminal bytes to the key decoder and compares the key codes that come out.
 * ScriptedBytes stands in for the keyboard, and decode() reads keys until the script runs out. A
 * special key takes two reads, 0 and then its scan code, so one decoder serves a whole script.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

// Bytes as the terminal sends them; a pause between keys is written as '|'
// (nothing follows "soon" at that point).
class ScriptedBytes : public console::KeyBytes {
 public:
  explicit ScriptedBytes(const std::string& script) : bytes_(script.begin(), script.end()) {}
  int next_byte() override {
    while (!bytes_.empty() && bytes_.front() == '|') bytes_.pop_front();
    return take();
  }
  int next_byte_soon() override {
    // The mark stays queued: every further quick read also reports a pause, until next_byte drops
    // it and waits past it.
    if (!bytes_.empty() && bytes_.front() == '|') return -1;
    return take();
  }

 private:
  int take() {
    if (bytes_.empty()) return -1;
    // Without the cast, a byte such as 0xc3 could turn negative, and 0xff would look like the -1
    // that means no byte.
    int b = static_cast<unsigned char>(bytes_.front());
    bytes_.pop_front();
    return b;
  }
  std::deque<char> bytes_;
};

std::vector<int> decode(const std::string& script) {
  ScriptedBytes in(script);
  console::KeyDecoder decoder;
  std::vector<int> keys;
  for (int k; (k = decoder.read_key(in)) != -1;) keys.push_back(k);
  return keys;
}

TEST(KeyDecoder, TerminalSequencesBecomeZeroAndPcScanCode) {
  struct Case {
    const char* bytes;
    int scan;
  } cases[] = {
      {"\x1b[A", console::kKeyUp},
      {"\x1bOA", console::kKeyUp},
      {"\x1b[B", console::kKeyDown},
      {"\x1bOB", console::kKeyDown},
      {"\x1b[5~", console::kKeyPgUp},
      {"\x1b[6~", console::kKeyPgDn},
      {"\x1bOP", console::kKeyF1},
      {"\x1b[11~", console::kKeyF1},
      {"\x1b[[A", console::kKeyF1},
      {"\x1b[18~", console::kKeyF7},
      {"\x1b[20~", console::kKeyF9},
      {"\x1b[1;5A", console::kKeyUp},
      {"\x1b[20;2~", console::kKeyF9},
      {"\x1b[C", 77},
      {"\x1b[D", 75},
      {"\x1b[99~", 0},
  };
  // Modifiers are dropped, so "[1;5A" is still plain Up, and the unknown "[99~" gives 0, 0. The
  // message skips the ESC byte.
  for (const auto& c : cases)
    EXPECT_EQ(decode(c.bytes), (std::vector<int>{0, c.scan})) << c.bytes + 1;
}

TEST(KeyDecoder, PlainKeysEscAndBackspace) {
  EXPECT_EQ(decode("a\r"), (std::vector<int>{'a', 13}));
  // The pause is what makes ESC a key of its own rather than the start of a sequence.
  EXPECT_EQ(decode("\x1b|x"), (std::vector<int>{27, 'x'}));
  EXPECT_EQ(decode("\x1b|\x1b[A"), (std::vector<int>{27, 0, console::kKeyUp}));
  EXPECT_EQ(decode("\x7f"), (std::vector<int>{8}));
  // A typed accented letter arrives as its code page 437 byte.
  EXPECT_EQ(decode("\xc3\xa9"), (std::vector<int>{0x82}));
  // All three bytes are consumed for a single '?'.
  EXPECT_EQ(decode("\xe2\x82\xac"), (std::vector<int>{'?'}));  // no euro sign in 437
}

}  // namespace
