// Text output: fixed-width fields, free-format records and output files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

class OutFile;

// The output files of a run that are open at one time, and where the run is. A file that
// cannot be created, written or closed stops the run, and leaves the others short.
struct OpenOutputs {
  std::vector<const OutFile*> files;
  std::function<std::string()> where;  // "in period 2, step 3"; empty: nothing is short
};

// An output file, created or replaced, written front to back with '\n' line ends. A program
// opens its outputs through the list of its run's files (common/run_files.h), which checks
// them all first. Failing to create, write or close it is an input error naming the file and
// the system's reason, and, for a file of a run's list, where the run stopped and the other
// files of the list it leaves short: "...; the run stopped in period 2, step 3;
// model.dat.HVT and protocol.out end there".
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
  OutFile(OutFile&& other) noexcept;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  void record(std::string_view text);  // one line
  template <class... Items>
  void free(const Items&... items) { record(free_record(items...)); }

  void close();  // writes what is left; reports a failed write or close
  const std::string& name() const { return name_; }
  bool is_open() const { return fd_ >= 0; }  // not yet closed, nor stopped by a failure

 private:
  friend class RunFiles;
  OutFile(std::string_view name, Delivery delivery, std::shared_ptr<OpenOutputs> company);
  struct Courier;
  void leave_company();
  std::string left_short() const;
  [[noreturn]] void cannot_create(int error) const;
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
  std::shared_ptr<OpenOutputs> company_;  // the run's open outputs, with this one
};

}  // namespace common
