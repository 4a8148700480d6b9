#include "common/textout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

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

constexpr std::size_t buffer_size = 64 * 1024;

// Writes all of `size` bytes; 0, or the error that stopped it.
int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace

// The courier hands the records that the computing thread has committed (every whole record
// in buffer_[0, committed)) to the file a few times a second. The computing thread appends
// beyond `committed` without a lock; it takes the lock only to empty the buffer, so the
// courier never writes bytes that are being changed.
struct OutFile::Courier {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::atomic<std::size_t> committed{0};
  std::size_t delivered = 0;  // guarded by mutex
  int error = 0;              // guarded by mutex: the first failed write
  std::jthread thread;

  void deliver(int fd, const char* buffer) {  // with the mutex held
    const std::size_t upto = committed.load(std::memory_order_acquire);
    if (error != 0 || upto <= delivered) return;
    error = write_all(fd, buffer + delivered, upto - delivered);
    delivered = upto;
  }
};

OutFile::OutFile(std::string_view name, Delivery delivery)
    : OutFile(name, delivery, nullptr) {}

OutFile::OutFile(std::string_view name, Delivery delivery, std::shared_ptr<OpenOutputs> company)
    : name_(trim_right(name)), company_(std::move(company)) {
  if (name_.empty()) cannot_create(0);
  fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) cannot_create(errno);
  if (company_) company_->files.push_back(this);
  struct stat st {};
  regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  buffer_ = std::make_unique<char[]>(buffer_size);
  if (delivery == Delivery::within_a_second) {
    courier_ = std::make_unique<Courier>();
    Courier& c = *courier_;
    const int fd = fd_;
    const char* buffer = buffer_.get();
    c.thread = std::jthread([&c, fd, buffer](std::stop_token stop) {
      std::unique_lock lock(c.mutex);
      while (!stop.stop_requested()) {
        c.wake.wait_for(lock, stop, std::chrono::milliseconds(250), [] { return false; });
        c.deliver(fd, buffer);
      }
    });
  }
}

// Stops the courier, if there is one: from here on the computing thread writes alone. The
// start of what is left in the buffer, and the courier's failed write, if any.
std::pair<std::size_t, int> OutFile::stop_courier() {
  if (!courier_) return {0, 0};
  courier_->thread.request_stop();
  courier_->thread.join();
  const std::pair<std::size_t, int> left = {courier_->delivered, courier_->error};
  courier_.reset();
  return left;
}

// The courier keeps working on the same descriptor and buffer, which move along.
OutFile::OutFile(OutFile&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      regular_(other.regular_),
      buffer_(std::move(other.buffer_)),
      used_(std::exchange(other.used_, 0)),
      courier_(std::move(other.courier_)),
      company_(std::move(other.company_)) {
  if (company_) std::replace(company_->files.begin(), company_->files.end(), &other, this);
}

// The other files of the run that are open: a failure of this one stops the run, and
// leaves them as far as they got.
std::string OutFile::left_short() const {
  if (!company_ || !company_->where) return {};
  const std::string where = company_->where();
  std::vector<std::string> names;
  for (const OutFile* file : company_->files) {
    if (file != this && file->is_open()) names.push_back(shown_file_name(file->name()));
  }
  if (where.empty() || names.empty()) return {};
  std::string text = "; the run stopped " + where + "; ";
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text += k + 1 == names.size() ? " and " : ", ";
    text += names[k];
  }
  return text + (names.size() == 1 ? " ends there" : " end there");
}

void OutFile::leave_company() {
  if (!company_) return;
  std::erase(company_->files, this);
  company_.reset();
}

[[noreturn]] void OutFile::cannot_create(int error) const {
  std::string what = "the file cannot be created";
  what += name_.empty() ? std::string(" (no file name was given)") : system_reason(error);
  throw InputError(InputError::Kind::io, located(shown_file_name(name_), 0, what + left_short()));
}

OutFile::~OutFile() {
  leave_company();
  if (fd_ < 0) return;
  // An early end (an error, a stop): what was written so far is kept, without a word.
  const auto [from, error] = stop_courier();
  if (error == 0) write_all(fd_, buffer_.get() + from, used_ - from);
  ::close(fd_);
}

[[noreturn]] void OutFile::fail(int error, std::string_view what) {
  std::string text(what);
  text += system_reason(error);
  // The file holds the records before the failure, and perhaps part of one.
  if (regular_) text += "; what it holds is incomplete";
  stop_courier();
  ::close(fd_);
  fd_ = -1;
  text += left_short();
  leave_company();
  throw InputError(InputError::Kind::io, located(name_, 0, text));
}

void OutFile::write_out(const char* data, std::size_t size) {
  if (const int error = write_all(fd_, data, size); error != 0) {
    fail(error, "the file could not be written");
  }
}

// Empties the buffer into the file, and writes a record that the buffer cannot hold.
void OutFile::make_room() {
  if (courier_) {
    int error = 0;
    {
      std::lock_guard lock(courier_->mutex);
      courier_->deliver(fd_, buffer_.get());
      error = courier_->error;
      courier_->delivered = 0;
      courier_->committed.store(0, std::memory_order_relaxed);
    }
    if (error != 0) fail(error, "the file could not be written");
  } else {
    write_out(buffer_.get(), used_);
  }
  used_ = 0;
}

void OutFile::record(std::string_view text) {
  if (fd_ < 0) return;
  const std::size_t size = text.size() + 1;
  if (used_ + size > buffer_size) {
    make_room();
    if (size > buffer_size) {
      std::string line(text);
      line += '\n';
      write_out(line.data(), line.size());
      return;
    }
  }
  char* const end = buffer_.get() + used_;
  text.copy(end, text.size());
  end[text.size()] = '\n';
  used_ += size;
  if (courier_) courier_->committed.store(used_, std::memory_order_release);
}

void OutFile::close() {
  if (fd_ < 0) return;
  const auto [from, error] = stop_courier();
  if (error != 0) fail(error, "the file could not be written");
  write_out(buffer_.get() + from, used_ - from);
  used_ = 0;
  // The descriptor is released whatever close says; a late write error shows up here.
  if (::close(std::exchange(fd_, -1)) != 0) {
    std::string text = "the file could not be closed" + system_reason(errno);
    if (regular_) text += "; what it holds may be incomplete";
    text += left_short();
    leave_company();
    throw InputError(InputError::Kind::io, located(name_, 0, text));
  }
  leave_company();
}

}  // namespace common
