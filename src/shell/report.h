// The one message path of both programs: notices, fatal errors and the
// progress line.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"

namespace shell {

enum class Program { wp2qlx, qlx2wp };

// Thrown by a fatal report after its text has been shown and its key wait is
// over; the batch driver catches it, closes the document's files and ends the
// run with exit code 1.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

class Messages {
 public:
  // `out` is standard output in the programs, a memory stream in tests.
  Messages(Program program, console::Console& console, std::FILE* out);
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  // Line feed, the message, a full stop and a line feed on standard output.
  // A fatal message then asks for a key ("Press any key to return to Quillex.")
  // and throws FatalError; it never returns.
  void report(std::string_view message, bool fatal);

  // The progress line: at count 1 the "Converting <in> to <out>" line and
  // " Lines processed"; the count itself right-aligned in six characters,
  // showing only its low 16 bits as a signed number.
  // Every line of a document comes here: the common step (the count one on
  // from the last, its last digit below 9, room in the gathered counts and
  // the clock not due) is taken inline, everything else by
  // show_progress_in_full.
  void show_progress(int32_t count) {
    if (count == next_count_ && count < common_steps_end_) {
      terminal_line_open_ = true;
      ++count_text_[5];
      shown_count_ = static_cast<int16_t>(static_cast<uint16_t>(count));
      std::memcpy(progress_.data() + progress_fill_, count_text_, 8);
      progress_fill_ += 7;
      ++counts_since_clock_;
      next_count_ = int64_t{count} + 1;
      return;
    }
    show_progress_in_full(count);
  }

  // Ends the run on a fresh terminal line. The progress line ends in a
  // carriage return and the fatal prompt without a line end, as on the DOS
  // screen, which the word processor took back when the program ended; in a
  // shell the next prompt would be written over the count or the message.
  // Nothing is written to standard output, and nothing at all without a
  // terminal.
  void end_terminal_line();
  // A screen of another layer ended its text on the console without a line
  // end (the too-many-fonts screens): end_terminal_line ends that line too.
  void console_line_left_open() { terminal_line_open_ = true; }

  // Names shown by the "Converting" line of the current document.
  void set_document_names(std::string input, std::string output);

  // Waits for one key; an extended key (zero then scan code) counts as one.
  void wait_for_key();

  // Writes out what standard output and the console hold back; the batch
  // driver calls it after every document (and a fatal message before it is
  // written). The stream belongs to the caller, so nothing is written at
  // destruction.
  void flush();

  Program program() const { return program_; }
  console::Console& console() { return console_; }
  std::FILE* out() {
    write_out_progress();
    return out_;
  }

 private:
  Program program_;
  console::Console& console_;
  std::FILE* out_;
  std::string input_name_, output_name_;
  // Looked up once per run, asked at every line.
  bool streams_in_step() { return step_known_ ? in_step_ : find_whether_in_step(); }
  bool find_whether_in_step();
  std::string_view count_text(int32_t count);
  [[gnu::noinline]] void show_progress_in_full(int32_t count);
  // The count shown next is one on from the last, past the first, and only
  // its last digit changes.
  bool last_digit_counts_on(int16_t shown) const {
    return shown == shown_count_ + 1 && shown > 1 && count_text_[5] != '9';
  }
  // The gathered counts have room for one more count and its carriage return.
  bool room_for_count() const { return progress_fill_ <= kProgressSize - 7; }
  // After a count shown in full: the counts that follow it one by one take
  // the common step up to (not including) common_steps_end_.
  void plan_common_steps(int32_t count);
  void show_first_progress();
  void write_out_progress();
  bool progress_shown_live();
  bool step_known_ = false;
  bool in_step_ = false;
  // The terminal's cursor stands on a line the run has not ended.
  bool terminal_line_open_ = false;
  // The last count shown: its six characters and the carriage return that
  // follows it on the progress line, so that one eight-byte copy takes both.
  int16_t shown_count_ = 0;
  char count_text_[8] = {' ', ' ', ' ', ' ', ' ', ' ', '\r', 0};
  // The counts of the progress line (WP2QLX's for standard output, QLX2WP's
  // for the console), gathered and written in large pieces; everything else
  // this class writes to standard output or to the console first writes
  // these out.
  // The buffer is written out when 65536 bytes or fewer than seven free ones
  // remain; the eight bytes behind them take the count's whole copy.
  static constexpr size_t kProgressSize = 65536;
  // Not cleared: only the counts put in are written out.
  std::array<char, kProgressSize + 8> progress_;
  size_t progress_fill_ = 0;
  // Where somebody may watch the count, the gathered counts also go out after
  // a few hundredths of a second; the clock is read once per so many counts.
  static constexpr uint32_t kCountsPerClockRead = 256;
  static constexpr int64_t kProgressIntervalMs = 40;
  uint32_t counts_since_clock_ = 0;
  // The common step of show_progress holds for the count next_count_ while
  // it is below common_steps_end_: the count one on from the last, shown
  // above 1, its last digit below 9, room in the gathered counts and the
  // clock not due. plan_common_steps works them out after each count shown
  // in full; nothing else changes the count's text.
  int64_t next_count_ = 0;
  int64_t common_steps_end_ = 0;
  int64_t written_out_ms_ = 0;
};

}  // namespace shell
