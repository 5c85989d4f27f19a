// The one message path of both programs: notices, fatal errors and the
// progress line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"

namespace shell {

enum class Program { wp2qlx, qlx2wp };

// Every fault that ends a document, where it is found. The batch driver
// reports it once, with its text (fault_text), and ends the run with exit
// code 1.
enum class Fault : uint8_t {
  opening_input,
  opening_output,
  cannot_process_wildcards,  // WP2QLX's text for names it cannot pair
  too_many_wildcards,        // QLX2WP's text for the same
  writing_qlx,
  writing_wordperfect,
  reading_wordperfect,
  not_wordperfect,
  not_wordperfect_document,
  encrypted,
  note_too_long,
  unknown_code,
  reading_quillex,
  not_quillex,
  ruler_too_long,
};

// The fault's message, as shown (without its full stop).
std::string_view fault_text(Fault fault);
// The document's own input is at fault (it cannot be opened or read, or is
// not a document the program reads, or holds what the program cannot carry
// on past): a keep-going batch skips the document and goes on.
bool fault_in_input(Fault fault);
// Opening or writing the output failed: the text of the program that writes.
Fault write_fault(Program program);

// The one fatal error: thrown where the fault is found, caught and reported
// by the batch driver, which closes the document's files and ends the run.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(Fault fault)
      : std::runtime_error(std::string(fault_text(fault))), fault_(fault) {}
  Fault fault() const { return fault_; }
  bool in_input() const { return fault_in_input(fault_); }

 private:
  Fault fault_;
};

// Throws FatalError for the fault.
[[noreturn]] void fatal(Fault fault);

class Messages {
 public:
  // `err` is standard error in the programs, a memory stream in tests.
  // `err_on_terminal`: what is written to it is seen on the terminal, so a
  // fatal message there may wait for a key.
  Messages(Program program, console::Console& console, std::FILE* err,
           bool err_on_terminal = false);
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  // Line feed, the message, a full stop and a line feed on standard error;
  // the run goes on.
  void notice(std::string_view message);
  // The batch driver's report of a fatal error, shown as a notice is, then
  // asking for a key ("Press any key to return to Quillex."). The key is
  // waited for only where the prompt is seen on the terminal and a key can
  // come from it; otherwise the prompt ends with a line feed. In a
  // keep-going batch a fault in the document's own input is shown as a
  // notice (no prompt, no key wait): the batch goes on.
  void report_fatal(const FatalError& error);
  void set_keep_going(bool keep_going) { keep_going_ = keep_going; }

  // The progress line of every line of a document. At count 1 the
  // "Converting <in> to <out>" line; then the count, right-aligned in six
  // characters and wider when it needs more.
  // On a terminal the count and " Lines processed" stand on one line that
  // the later counts overwrite, a few times a second and at the end of the
  // document. Without a terminal a log gets no counts per line but one line
  // per document on standard error: "Converting <in> to <out>" and the final
  // count. A message written while the document is converted ends that line
  // first, so that it stands under the document it concerns, and the count
  // then follows on a line of its own.
  // Every line comes here, so the common case (a count on from the first,
  // below the next one due to be shown) is inline and only keeps the count.
  void show_progress(uint32_t count) {
    if (count > 1 && count < next_shown_) {
      count_ = count;
      return;
    }
    show_progress_in_full(count);
  }

  // Ends the run on a fresh line where something was left without a line
  // end: on the terminal the progress line and the fatal prompt (they end
  // in a carriage return, or without a line end, as on the DOS screen, which
  // the word processor took back when the program ended), and the
  // too-many-fonts texts wherever the console writes them.
  void end_terminal_line();
  // A screen of another layer ended its text on the console without a line
  // end (the too-many-fonts screens): end_terminal_line ends that line too.
  void console_line_left_open() {
    end_held_line();
    console_line_open_ = true;
  }

  // Names shown by the "Converting" line of the current document.
  void set_document_names(std::string input, std::string output);

  // Waits for one key; an extended key (zero then scan code) counts as one.
  void wait_for_key();

  // Shows the final count of the document and writes out what the console
  // and standard error hold back; the batch driver calls it after every
  // document (and a fatal message before it is written). The stream belongs
  // to the caller, so nothing is written at destruction.
  void flush();

  Program program() const { return program_; }
  console::Console& console() { return console_; }
  // Standard error, with what the console holds written out first.
  std::FILE* err() {
    end_held_line();
    console_.flush_text();
    return err_;
  }

 private:
  void show_message(std::string_view message, bool prompt, bool ends_document);
  void write_err(std::string_view text);
  [[gnu::noinline]] void show_progress_in_full(uint32_t count);
  // The count as the progress line shows it, and its carriage return on a
  // terminal.
  void show_count();
  // The count of the document's last line is shown: on the terminal the
  // count, without one the line with it.
  void finish_progress();
  // Without a terminal: the "Converting" line is held back until the final
  // count joins it, or until some other text must go out first.
  void end_held_line();
  std::string converting_line() const;

  Program program_;
  console::Console& console_;
  std::FILE* err_;
  bool err_on_terminal_;
  // On the terminal: the progress line is shown there and overwrites itself.
  bool live_;
  bool keep_going_ = false;
  std::string input_name_, output_name_;
  // The terminal's cursor stands on a line the run has not ended.
  bool terminal_line_open_ = false;
  bool console_line_open_ = false;
  // A document's progress line has begun and its final count is not shown.
  bool progress_open_ = false;
  // Without a terminal: "Converting <in> to <out>" is held, not yet written.
  bool line_held_ = false;
  // The count of the last line, the one last shown, and the count at which
  // the full path is taken next: on a terminal every kCountsPerClockRead
  // counts, to see whether the count is due to be shown again; without one
  // never, until the next document starts at 1.
  uint32_t count_ = 0;
  uint32_t shown_count_ = 0;
  uint32_t next_shown_ = 0;
  static constexpr uint32_t kCountsPerClockRead = 256;
  static constexpr int64_t kProgressIntervalMs = 40;
  int64_t shown_ms_ = 0;
};

}  // namespace shell
