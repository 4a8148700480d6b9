/*
 * Writes console records with carriage control and cursor-positioning escape sequences, keeping
 * each line open until the next record or finish() ends it. record() turns the control character
 * into a return, empty line, page break or new line, then write() sends the body and decides
 * whether to flush. position() marks a record whose flush waits for the record after it, which is
 * then written whole. answer_read() and finish() reset the shared line state.
 */
#include "common/console.h"

#include <unistd.h>

#include <charconv>

namespace common {

namespace {
constexpr char esc = '\x1b';
}

void Console::write(std::string_view text) {
  out_ << text;
  // With no interval set, every write flushes at once, so the clock is never read.
  if (flush_interval_.count() == 0) {
    flush();
    return;
  }
  // A positioning record is followed by the record it positions, which looks at the clock.
  if (!positioning_ && std::chrono::steady_clock::now() - last_flush_ >= flush_interval_) {
    flush();
  }
}

void Console::flush() {
  out_.flush();
  // The clock is kept only in timed mode, where write() measures from this flush.
  if (flush_interval_.count() != 0) last_flush_ = std::chrono::steady_clock::now();
}

void Console::record(std::string_view text) {
  // The record after a positioning record is written whole at the cursor, with no control
  // character, and the line stays open.
  if (after_position_) {
    after_position_ = false;
    line_open_ = true;
    write(text);
    return;
  }
  // An empty record acts as a plain new-line record with an empty body.
  const char control = text.empty() ? ' ' : text[0];
  const std::string_view body = text.empty() ? text : text.substr(1);
  switch (control) {
    case '+':
      if (line_open_) out_ << '\r';
      break;
    case '0':
      // With a line open, the first new line ends it and the second leaves the empty line.
      out_ << (line_open_ ? "\n\n" : "\n");
      break;
    case '1':
      out_ << (line_open_ ? "\n\f" : "\f");
      break;
    default:
      if (line_open_) out_ << '\n';
      break;
  }
  line_open_ = true;
  write(body);
}

void Console::position(std::string_view text) {
  positioning_ = true;
  record(text);
  positioning_ = false;
  after_position_ = true;
}

void Console::answer_read() {
  // The terminal's echo of Enter has already ended the line, so the next record must not add
  // another new line.
  if (answers_echo_newline_) line_open_ = false;
  after_position_ = false;
}

void Console::finish() {
  if (line_open_) out_ << '\n';
  line_open_ = false;
  after_position_ = false;
  flush();
}

void pause(std::string_view text, std::ostream& err, std::istream& in, bool interactive) {
  std::cout.flush();
  if (!text.empty()) err << text << '\n';
  err << "Press Enter to Continue." << '\n';
  err.flush();
  if (interactive) {
    std::string line;
    std::getline(in, line);
  }
}

bool pause_is_interactive() { return isatty(0) && isatty(2); }

TextInput console_answers(std::istream& in) { return TextInput(in, "console answer"); }

void cls(Console& console) {
  console.record(std::string("+") + esc + "[2J");
  home(console);
}

void home(Console& console) { console.record(std::string("+") + esc + "[H"); }

void locate(Console& console, int row, int column) {
  char text[32] = {'+', esc, '['};
  // locate(console, 2, 20) builds "+", escape, "[2;19H"; the column is sent one less.
  char* end = std::to_chars(text + 3, text + 14, row).ptr;
  *end = ';';
  end = std::to_chars(end + 1, text + 28, column - 1).ptr;
  *end = 'H';
  console.position(std::string_view(text, end + 1 - text));
}

void frame(Console& console, std::string_view title) {
  locate(console, 2, 20);
  console.record(title.substr(0, 41));
}

}  // namespace common
