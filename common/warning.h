// Warnings: a plausible input mistake that makes a run do less than it was asked to. The
// run goes on just as it would without the warning, which only says so: one line on the
// error stream in the form of the input errors. It changes no console output, no result
// file and no exit status.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace common {

class Warnings {
 public:
  Warnings(std::string_view program, std::ostream& err) : program_(program), err_(err) {}

  // "<program>: <what>"
  void operator()(std::string_view what) const;
  // "<program>: <source>, line <line>: <what>", without the line part when line is 0.
  void operator()(std::string_view source, int line, std::string_view what) const;

 private:
  std::string program_;
  std::ostream& err_;
};

// The shortest text that reads back as the same value: 0.5, 1234.5, 1e+30.
std::string shortest(double value);
std::string shortest(float value);

// The value rounded to `digits` significant digits, without trailing zeros: 45, 90.6, 1.5e+07.
std::string rounded(double value, int digits);

// "1 point", "6 points".
std::string counted(long long n, std::string_view noun);

}  // namespace common
