// The console: records with carriage control, cursor-positioning records and the pause.
//
// The first character of a record controls it and is not shown: '+' returns to the start
// of the current line, '0' leaves an empty line first, '1' starts a new page, any other
// character starts a new line. A line is ended only when the next record needs it (or at
// the end of the run), so '+' records can overwrite the line before them. A
// cursor-positioning record does not end its line, and the record after it is shown whole
// at the cursor, its first character included.
#pragma once

#include <chrono>
#include <iostream>
#include <string>
#include <string_view>

#include "common/textin.h"
#include "common/textout.h"

namespace common {

class Console {
 public:
  // `answers_echo_newline`: the answers come from a terminal, whose echo of Enter has
  // already moved the cursor to a new line.
  explicit Console(std::ostream& out, bool answers_echo_newline = false)
      : out_(out), answers_echo_newline_(answers_echo_newline) {}
  ~Console() { finish(); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void record(std::string_view text);
  void position(std::string_view text);  // a cursor-positioning record
  template <class... Items>
  void free(const Items&... items) { record(free_record(items...)); }

  // An answer was read from the console after a prompt.
  void answer_read();
  // Ends the open line and flushes; called once at the end of the run.
  void finish();

  // By default every record is flushed at once. With an interval, the stream is flushed
  // only when that much time has passed since the last flush (and by flush() and
  // finish()), so a panel updated thousands of times a second costs no system calls.
  // The bytes written are the same either way.
  void set_flush_interval(std::chrono::milliseconds interval) { flush_interval_ = interval; }
  void flush();

  std::ostream& stream() { return out_; }

 private:
  void write(std::string_view text);

  std::ostream& out_;
  bool answers_echo_newline_;
  bool line_open_ = false;
  bool after_position_ = false;
  bool positioning_ = false;  // writing a positioning record: the flush waits for the next
  std::chrono::milliseconds flush_interval_{0};
  std::chrono::steady_clock::time_point last_flush_{};
};

// Numerical warning: the text (when not empty), a new line and "Press Enter to Continue."
// go to `err`; one line is awaited on `in` only when `interactive` (standard input and
// standard error both terminals).
void pause(std::string_view text, std::ostream& err, std::istream& in, bool interactive);

// True when standard input and standard error are both terminals.
bool pause_is_interactive();

// Console answers: standard input read with the free-format reader, named "console answer".
TextInput console_answers(std::istream& in = std::cin);

// Panel routines, as ANSI escape sequences.
void cls(Console& console);
void home(Console& console);
void locate(Console& console, int row, int column);  // cursor to (row, column - 1)
void frame(Console& console, std::string_view title);  // first 41 characters at row 2, column 20

}  // namespace common
