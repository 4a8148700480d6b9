// Text output: fixed-width fields, free-format records and output files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace common {

// Fixed-width fields, right-aligned; a value that does not fit fills the field with '*'.
std::string fmt_int(long long value, int width);                 // integer
std::string fmt_fixed(double value, int width, int decimals);     // fixed-point: 12.345000
std::string fmt_exp(double value, int width, int decimals);       // one digit first: 1.23450E+01
std::string fmt_frac_exp(double value, int width, int decimals);  // fraction: 0.12345E+02

// Free-format numbers: single precision with 9 significant digits, double with 16;
// fixed-point for 0.1 <= |x| < 1e9 (1e16 for double) after rounding, exponent otherwise.
std::string free_real(float value);
std::string free_real(double value);

// A free-format record: one leading blank, a number set off by one blank, a text after a
// number by one blank and after a text directly.
class FreeRecord {
 public:
  FreeRecord& operator<<(int value) { return number(std::to_string(value)); }
  FreeRecord& operator<<(long value) { return number(std::to_string(value)); }
  FreeRecord& operator<<(long long value) { return number(std::to_string(value)); }
  FreeRecord& operator<<(std::int16_t value) { return number(std::to_string(value)); }
  FreeRecord& operator<<(float value) { return number(free_real(value)); }
  FreeRecord& operator<<(double value) { return number(free_real(value)); }
  FreeRecord& operator<<(std::string_view text);
  FreeRecord& operator<<(const char* text) { return *this << std::string_view(text); }
  FreeRecord& operator<<(const std::string& text) { return *this << std::string_view(text); }

  const std::string& str() const { return text_; }

 private:
  enum class Last { none, number, text };
  FreeRecord& number(const std::string& digits);
  std::string text_ = " ";
  Last last_ = Last::none;
};

template <class... Items>
std::string free_record(const Items&... items) {
  FreeRecord record;
  ((record << items), ...);
  return record.str();
}

// An output file, created or replaced, written front to back with '\n' line ends.
// Failing to create, write or close it is an input error naming the file and the system's
// reason.
class OutFile {
 public:
  // When records reach the file. A result written in one go is kept in a buffer until the
  // buffer is full or the file is closed. A record of a run's progress (a time step, an
  // optimization pass) is handed to the file within a fraction of a second: a run stopped
  // by a signal then keeps whole lines for every step it finished, at the cost of nothing
  // more than a store per record on the computing thread.
  enum class Delivery { when_full, within_a_second };

  explicit OutFile(std::string_view name,  // trailing blanks are not part of the name
                   Delivery delivery = Delivery::when_full);
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  void record(std::string_view text);  // one line
  template <class... Items>
  void free(const Items&... items) { record(free_record(items...)); }

  void close();  // writes what is left; reports a failed write or close
  const std::string& name() const { return name_; }

 private:
  struct Courier;
  std::pair<std::size_t, int> stop_courier();
  void make_room();
  void write_out(const char* data, std::size_t size);
  [[noreturn]] void fail(int error, std::string_view what);

  std::string name_;
  int fd_ = -1;
  bool regular_ = false;  // a file on disk, which a failed write leaves incomplete
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::unique_ptr<Courier> courier_;  // hands committed records to the file
};

// Checks that an output file of this name can be created, with the input error OutFile
// gives otherwise, and leaves an existing file as it is: a run checks its output files
// early and replaces them only once it goes on, so that an input error found in between
// destroys no result of an earlier run. A new name is probed by creating it exclusively,
// and only the file this call made is removed again; a name that is not a regular file (a
// pipe, a device, a terminal) is left to be written as it is, unopened. `note`, when given,
// follows the message and says why the name is what it is.
void check_creatable(std::string_view name, std::string_view note = {});

}  // namespace common
