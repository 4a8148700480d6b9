// Fatal conditions of the programs. Routines throw; each main catches, reports and
// returns the exit status, so tests can drive every failure.
#pragma once

#include <stdexcept>
#include <string>

namespace common {

// Exit status of a program run.
enum ExitStatus : int {
  exit_normal = 0,         // normal end, also a stop the user asked for
  exit_numerical = 1,      // a numerical failure that stops the run
  exit_input = 2,          // missing, short or malformed input; capacity; output file
};

// A missing, short or malformed input, a value beyond a capacity, an output file that
// cannot be written, or the end of input at a console question. The message names the
// source ("model.dat, line 12: ..."); main prefixes the program name.
class InputError : public std::runtime_error {
 public:
  enum class Kind { end_of_file, malformed, invalid, io };

  InputError(Kind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind), message_(message) {}

  Kind kind() const { return kind_; }
  bool is_end_of_file() const { return kind_ == Kind::end_of_file; }
  // The whole message: what() ends at the first NUL that a quoted input may hold.
  const std::string& message() const { return message_; }

 private:
  Kind kind_;
  std::string message_;
};

// Builds "source, line N: what" (or "source: what" when line is 0); the source is shown
// with its control characters as \xNN.
std::string located(const std::string& source, int line, const std::string& what);

// The system's reason for a failed file operation, in parentheses after the message:
// " (No space left on device)".
std::string system_reason(int error);

// The run stops here. Whatever the system shows at such a stop has already been written
// to the console; main only returns the status. A numerical failure also tells on the
// error stream what failed and where (`message`, "stress period 1, time step 2: ..."),
// for a run whose console goes to a file.
class ProgramStop : public std::exception {
 public:
  explicit ProgramStop(int status, std::string message = {})
      : status_(status), message_(std::move(message)) {}
  int status() const { return status_; }
  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return "program stop"; }

 private:
  int status_;
  std::string message_;
};

}  // namespace common
