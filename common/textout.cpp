#include "common/textout.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/error.h"
#include "common/textin.h"

namespace common {

namespace {

std::string stars(int width) { return std::string(width > 0 ? width : 0, '*'); }

std::string right(const std::string& text, int width) {
  if (static_cast<int>(text.size()) > width) return stars(width);
  return std::string(width - text.size(), ' ') + text;
}

// Infinities and not-a-numbers in a fixed field.
std::string non_finite(double value, int width) {
  if (std::isnan(value)) return right("NaN", width);
  if (value > 0) return right(width >= 8 ? "Infinity" : "Inf", width);
  return right(width >= 9 ? "-Infinity" : "-Inf", width);
}

// Decimal digits of |value| rounded to `digits` significant digits, and the decimal
// exponent of the first digit (value = 0.d1d2... * 10^(exponent+1)).
struct Decimal {
  char digit[40];
  int count = 0;
  int exponent = 0;

  std::string_view digits() const { return std::string_view(digit, count); }
  std::string_view first() const { return std::string_view(digit, 1); }
  std::string_view rest() const { return std::string_view(digit + 1, count - 1); }
};

// std::to_chars rounds the exact binary value correctly, as printf's %.*e does, at a
// fraction of the cost (the flow-field files hold millions of numbers).
Decimal decimal(double value, int digits) {
  char buf[64];
  const char* const end =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                    digits - 1).ptr;
  Decimal d;
  const char* p = buf;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') d.digit[d.count++] = *p;
  }
  // The exponent after the 'e': a sign and at least two digits.
  const bool negative = p + 1 != end && p[1] == '-';
  for (p += 2; p < end; ++p) d.exponent = 10 * d.exponent + (*p - '0');
  if (negative) d.exponent = -d.exponent;
  return d;
}

// Appends the digits of a non-negative integer, at least `width` of them.
void append_digits(std::string& text, int value, int width) {
  char buf[16];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n < width) buf[n++] = '0';
  while (n > 0) text += buf[--n];
}

// Exponent part of a fixed field: E+dd, or +ddd when three digits are needed.
std::string exponent_field(int exponent) {
  std::string text = std::abs(exponent) <= 99 ? "E" : "";
  text += exponent < 0 ? '-' : '+';
  append_digits(text, std::abs(exponent), std::abs(exponent) <= 99 ? 2 : 3);
  return text;
}

// A zero is written without a sign, whichever sign the arithmetic left on it (a product
// with a zero leakance or storage), so that every zero of a file reads alike.
double unsigned_zero(double value) { return value == 0 ? 0.0 : value; }

std::string free_form(double value, int digits) {
  value = unsigned_zero(value);
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  const Decimal d = decimal(value, digits);
  std::string text;
  text.reserve(32);
  if (std::signbit(value)) text += '-';
  // Fixed-point for 0.1 <= |x| < 10^digits after rounding; zero in exponent form.
  if (value != 0 && d.exponent >= -1 && d.exponent < digits) {
    if (d.exponent < 0) {
      text += "0.";
      text += d.digits();
    } else {
      text += d.digits().substr(0, d.exponent + 1);
      text += '.';
      text += d.digits().substr(d.exponent + 1);
    }
    return text;
  }
  // Exponent form: E+dd, three digits when needed.
  text += d.first();
  text += '.';
  text += d.rest();
  text += 'E';
  text += d.exponent < 0 ? '-' : '+';
  append_digits(text, std::abs(d.exponent), 2);
  return text;
}

}  // namespace

std::string fmt_int(long long value, int width) { return right(std::to_string(value), width); }

std::string fmt_fixed(double value, int width, int decimals) {
  value = unsigned_zero(value);
  if (!std::isfinite(value)) return non_finite(value, width);
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  if (n < 0 || n >= static_cast<int>(sizeof buf)) return stars(width);
  std::string text(buf);
  if (static_cast<int>(text.size()) > width) {
    // The zero before the point is optional when the field is tight.
    std::size_t zero = text[0] == '-' ? 1 : 0;
    if (text.compare(zero, 2, "0.") == 0) text.erase(zero, 1);
  }
  return right(text, width);
}

std::string fmt_exp(double value, int width, int decimals) {
  value = unsigned_zero(value);
  if (!std::isfinite(value)) return non_finite(value, width);
  Decimal d = decimal(value, decimals + 1);
  if (value == 0) d.exponent = 0;
  std::string text = std::signbit(value) ? "-" : "";
  text += d.first();
  text += '.';
  text += d.rest();
  text += exponent_field(d.exponent);
  return right(text, width);
}

std::string fmt_frac_exp(double value, int width, int decimals) {
  value = unsigned_zero(value);
  if (!std::isfinite(value)) return non_finite(value, width);
  Decimal d = decimal(value, decimals);
  const int exponent = value == 0 ? 0 : d.exponent + 1;
  const std::string sign = std::signbit(value) ? "-" : "";
  const std::string digits(d.digits());
  std::string text = sign + "0." + digits + exponent_field(exponent);
  if (static_cast<int>(text.size()) > width) text = sign + "." + digits + exponent_field(exponent);
  return right(text, width);
}

std::string free_real(float value) { return free_form(value, 9); }
std::string free_real(double value) { return free_form(value, 16); }

FreeRecord& FreeRecord::number(const std::string& digits) {
  if (last_ != Last::none) text_ += ' ';
  text_ += digits;
  last_ = Last::number;
  return *this;
}

FreeRecord& FreeRecord::operator<<(std::string_view text) {
  if (last_ == Last::number) text_ += ' ';
  text_ += text;
  last_ = Last::text;
  return *this;
}

namespace {

[[noreturn]] void cannot_create(const std::string& name) {
  throw InputError(InputError::Kind::io,
                   located(shown_file_name(name), 0, "the file cannot be created"));
}

}  // namespace

OutFile::OutFile(std::string_view name) : name_(trim_right(name)) {
  if (!name_.empty()) out_.open(name_, std::ios::binary | std::ios::trunc);
  if (name_.empty() || !out_.is_open()) cannot_create(name_);
}

void check_creatable(std::string_view name) {
  const std::string path = trim_right(name);
  if (path.empty()) cannot_create(path);
  // A link counts as there even when its target is not: removing the probe would remove it.
  std::error_code ec;
  const bool existed =
      std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
  // Opening for appending asks the same of the file system as creating or replacing it,
  // without cutting it.
  std::ofstream probe(path, std::ios::binary | std::ios::app);
  if (!probe.is_open()) cannot_create(path);
  probe.close();
  if (!existed) std::filesystem::remove(path, ec);
}

OutFile::~OutFile() = default;

void OutFile::record(std::string_view text) {
  out_ << text << '\n';
}

void OutFile::close() {
  if (!out_.is_open()) return;
  out_.close();
  if (out_.fail()) {
    throw InputError(InputError::Kind::io, located(name_, 0, "the file could not be written"));
  }
}

}  // namespace common
