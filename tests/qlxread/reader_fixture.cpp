/*
 * Runs a Reader over bytes held in a temporary file and turns the states it hands on into data a
 * test can compare. open() loads the bytes and brings the reader to its first state, run() steps
 * it to ST_END and copies each record into a Step, and describe() renders the steps as one line of
 * text. Messages go to an in-memory stream that output() reads back. open() has to come before
 * run(), which records the current state before asking for the next.
 */
#include "reader_fixture.h"

#include <cstdlib>

namespace qlxread_test {

using namespace qlxread;

const char* state_name(int16_t state) {
  switch (state) {
// The bare name gives both the case label and the returned string, so the two cannot drift apart.
// A state missing from the list shows as "?".
#define NAME(s) \
  case ST_##s:  \
    return #s;
    NAME(END)
    NAME(NONE)
    NAME(TEXT)
    NAME(SOFT_RETURN)
    NAME(HARD_RETURN)
    NAME(ALIGNMENT)
    NAME(TAB_STOPS)
    NAME(RULER_D)
    NAME(FONT_ON) NAME(FONT_OFF) NAME(PAGE_LENGTH) NAME(DOT_LB) NAME(LINE_SPACING) NAME(LEFT_OFFSET)
        NAME(DOT_M) NAME(TOP_MARGIN) NAME(BOTTOM_MARGIN) NAME(DOT_EB) NAME(DOT_EQ) NAME(DOT_EK)
            NAME(HEADER_BEGIN) NAME(FOOTER_BEGIN) NAME(DOT_P) NAME(NOTE_BEGIN) NAME(ENDNOTE_BEGIN)
                NAME(DOT_DF) NAME(DOT_I) NAME(DOT_IX) NAME(DOT_IW) NAME(DOT_IF) NAME(DOT_K) NAME(
                    DOT_KX) NAME(DOT_KW) NAME(DOT_KF) NAME(NOTE_END) NAME(DOT_SS) NAME(HEADER_OFF)
                    NAME(FOOTER_OFF) NAME(PAGE_NUMBER) NAME(HARD_PAGE) NAME(DOT_PB) NAME(DOT_PQ)
                        NAME(HF_END) NAME(START) NAME(RULER) NAME(HF_PART_END) NAME(TAB)
                            NAME(CHAR_246) NAME(SOFT_HYPHEN) NAME(HYPHEN) NAME(HARD_SPACE)
                                NAME(COMMENT) NAME(HIGH_CHAR) NAME(OUTDENT) NAME(FONT_HOLD_ON)
                                    NAME(FONT_HOLD_OFF) NAME(TOP_BOTTOM_MARGIN) NAME(TAB_MARK)
                                        NAME(HF_RIGHT) NAME(HF_CENTRE) NAME(INDENT) NAME(DOT_TI)
                                            NAME(DOT_TT_CODES) NAME(DATE) NAME(CTRL_H) NAME(CTRL_Q)
                                                NAME(DOT_E) NAME(NOTE_TOGGLE) NAME(EXTRA_LEFT)
                                                    NAME(EXTRA_RIGHT) NAME(RIGHT_OFFSET)
                                                        NAME(DOT_TT_TEXT) NAME(HEADER_LEFT)
                                                            NAME(HEADER_RIGHT) NAME(FOOTER_LEFT)
                                                                NAME(FOOTER_RIGHT) NAME(PAGE_WIDTH)
                                                                    NAME(ORIENTATION)
                                                                        NAME(ENDNOTES_HERE)
                                                                            NAME(ENDNOTES_STOP)
                                                                                NAME(FONT_REFERENCE)
#undef NAME
                                                                                default
        : return "?";
  }
}

ReaderTest::ReaderTest() {
  out_ = open_memstream(&out_buffer_, &out_size_);
  messages_ = std::make_unique<shell::Messages>(shell::Program::qlx2wp, console_, out_);
  reader_ = std::make_unique<Reader>(*messages_, table_, letters_);
}

ReaderTest::~ReaderTest() {
  // The reader was built on the messages and the messages on out_, so they go in reverse order.
  // The buffer is freed last, because fclose() still flushes into it and sets out_buffer_.
  reader_.reset();
  messages_.reset();
  std::fclose(out_);
  std::free(out_buffer_);
}

void ReaderTest::open(const std::string& bytes) {
  file_ = std::make_unique<qlxbuild::TempFile>(bytes);
  // A failed assertion returns from open() only; the calling test carries on with a reader that
  // was not started.
  ASSERT_TRUE(input_.open(file_->path()));
  reader_->attach(input_);
  reader_->check_input();
  reader_->start_document();
}

std::vector<Step> ReaderTest::run(size_t limit) {
  std::vector<Step> steps;
  auto record = [&] {
    const StateRecord& r = reader_->record();
    Step s;
    s.state = r.state;
    s.value = r.values[0];
    s.value2 = r.values2[0];
    s.alignment = r.values2[2];
    s.length = r.length;
    // The code point is split over two signed 16-bit fields: U+1F600 has F600h in values[1] and 1
    // in values2[1]. Without the uint16_t casts a negative low half would be sign-extended and
    // overwrite the upper bits.
    if (r.state == ST_HIGH_CHAR && r.values[0] == qlxread::kUnicodeCharacter)
      s.code = static_cast<uint16_t>(r.values[1]) |
               static_cast<char32_t>(static_cast<uint16_t>(r.values2[1])) << 16;
    // Only for these states is length taken as a byte count of text; for ST_TAB_STOPS, for
    // instance, it counts the stops.
    if (r.state == ST_TEXT || r.state == ST_DOT_TI || r.state == ST_DOT_TT_TEXT ||
        r.state == ST_DOT_DF || r.state == ST_DOT_IF || r.state == ST_DOT_KF)
      s.text.assign(reinterpret_cast<const char*>(r.text), r.length);
    s.layout = reader_->layout();
    steps.push_back(s);
  };
  record();
  while (steps.back().state != ST_END) {
    // Keeps a reader that never reaches ST_END from looping forever. ADD_FAILURE does not throw,
    // so the steps gathered so far are still returned.
    if (steps.size() > limit) {
      ADD_FAILURE() << "no ST_END after " << limit << " states";
      break;
    }
    reader_->next_state();
    record();
  }
  return steps;
}

std::string ReaderTest::describe(const std::vector<Step>& steps) {
  std::string out;
  for (const Step& s : steps) {
    if (s.state == ST_NONE || s.state == ST_START) continue;
    if (!out.empty()) out += ' ';
    if (s.state == ST_TEXT) {
      out += '"';
      for (unsigned char c : s.text) {
        if (c < 32 || c >= 127) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
      }
      out += '"';
      continue;
    }
    out += state_name(s.state);
    if (s.state == ST_FONT_ON || s.state == ST_FONT_OFF || s.state == ST_FONT_HOLD_ON ||
        s.state == ST_FONT_HOLD_OFF) {
      out += '(';
      out += static_cast<char>('A' + s.value);
      out += ')';
    }
    if (s.state == ST_FONT_REFERENCE) out += '(' + std::to_string(s.value) + ')';
  }
  return out;
}

Step ReaderTest::first_of(const std::vector<Step>& steps, int16_t state) {
  for (const Step& s : steps)
    if (s.state == state) return s;
  return Step{};
}

// Uses up the document: a second call without a new open() finds the reader at ST_END and gives
// just "END".
std::string ReaderTest::describe() {
  return describe(run());
}

std::string ReaderTest::output() {
  // The stream from open_memstream updates out_buffer_ and out_size_ only on a flush or close.
  std::fflush(out_);
  return std::string(out_buffer_, out_size_);
}

}  // namespace qlxread_test
