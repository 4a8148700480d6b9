// Text output: fixed-width fields, free-format records and output files.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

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
// Failing to create or write it is an input error naming the file.
class OutFile {
 public:
  explicit OutFile(std::string_view name);  // trailing blanks are not part of the name
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  void record(std::string_view text);  // one line
  template <class... Items>
  void free(const Items&... items) { record(free_record(items...)); }

  void close();  // reports a failed write
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::ofstream out_;
};

// Checks that an output file of this name can be created, with the input error OutFile
// gives otherwise, and leaves an existing file as it is (and creates none): a run checks
// its output files early and replaces them only once it goes on, so that an input error
// found in between destroys no result of an earlier run.
void check_creatable(std::string_view name);

}  // namespace common
