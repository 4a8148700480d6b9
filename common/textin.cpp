#include "common/textin.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "common/error.h"

namespace common {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/'; }

// Checks the form of a real and rewrites it for strtod/strtof: the exponent letter D
// becomes E. Returns nullopt when the text is not a real: a real has digits, so "nan",
// "inf" and "infinity", which strtod would take, are none, and every real read is finite.
std::optional<std::string> normalized_real(std::string_view text) {
  std::size_t k = 0;
  std::string out;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) out += text[k++];
  std::size_t digits = 0;
  while (k < text.size() && is_digit(text[k])) out += text[k++], ++digits;
  if (k < text.size() && text[k] == '.') {
    out += text[k++];
    while (k < text.size() && is_digit(text[k])) out += text[k++], ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (k < text.size() && (text[k] == 'E' || text[k] == 'e' || text[k] == 'D' || text[k] == 'd')) {
    out += 'E';
    ++k;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) out += text[k++];
    std::size_t exp_digits = 0;
    while (k < text.size() && is_digit(text[k])) out += text[k++], ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (k != text.size()) return std::nullopt;
  return out;
}

bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

namespace {

// The length of the valid UTF-8 sequence that starts at text[k], or 0 when none does.
std::size_t utf8_length(std::string_view text, std::size_t k) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(k);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (k + length > text.size() || byte(k + 1) < low || byte(k + 1) > high) return 0;
  for (std::size_t m = 2; m < length; ++m) {
    if (byte(k + m) < 0x80 || byte(k + m) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

// Terminals act on control characters, the 8-bit ones (U+0080 to U+009F, or a lone byte
// 0x80 to 0x9F) included, so none reaches a message raw; other text, valid UTF-8 such as
// "Müller" among it, is shown as it is.
std::string escaped(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  const auto escape = [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    out.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 0xF]);
  };
  for (std::size_t k = 0; k < text.size();) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if (byte < 0x80) {
      if (is_control(text[k])) {
        escape(text[k]);
      } else {
        out += text[k];
      }
      ++k;
      continue;
    }
    const std::size_t length = utf8_length(text, k);
    if (length == 0) {
      if (byte <= 0x9F) {
        escape(text[k]);
      } else {
        out += text[k];
      }
      ++k;
      continue;
    }
    // U+0080 to U+009F are the two-byte sequences C2 80 to C2 9F.
    const bool c1 = byte == 0xC2 && static_cast<unsigned char>(text[k + 1]) <= 0x9F;
    for (std::size_t m = 0; m < length; ++m) {
      if (c1) {
        escape(text[k + m]);
      } else {
        out += text[k + m];
      }
    }
    k += length;
  }
  return out;
}

std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += escaped(text);
  out += '"';
  return out;
}

std::optional<int> parse_int(std::string_view text) {
  std::size_t k = 0;
  bool negative = false;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  if (k == text.size()) return std::nullopt;
  long long value = 0;
  for (; k < text.size(); ++k) {
    if (!is_digit(text[k])) return std::nullopt;
    value = value * 10 + (text[k] - '0');
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

std::optional<double> parse_double(std::string_view text) {
  auto form = normalized_real(text);
  if (!form) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(form->c_str(), &end);
  if (end != form->c_str() + form->size()) return std::nullopt;
  // Overflow is an error; underflow to a denormal or zero is the nearest value.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<float> parse_float(std::string_view text) {
  auto form = normalized_real(text);
  if (!form) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  // strtof rounds the decimal value directly to single precision (not via double).
  float value = std::strtof(form->c_str(), &end);
  if (end != form->c_str() + form->size()) return std::nullopt;
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

std::string fit(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, length));
  out.resize(length, ' ');
  return out;
}

std::string name_field(std::string_view name, std::size_t length) {
  std::string field = trim_right(name);
  if (field.size() < length) field.resize(length, ' ');
  return field;
}

std::string trim_right(std::string_view field) {
  std::size_t end = field.size();
  while (end > 0 && field[end - 1] == ' ') --end;
  return std::string(field.substr(0, end));
}

std::string shown_file_name(std::string_view field) {
  const std::string name = trim_right(field);
  return name.empty() ? "\"\"" : escaped(name);
}

void check_file_name(std::string_view name, const std::string& source, int line,
                     std::string_view label) {
  for (const char c : name) {
    if (!is_control(c)) continue;
    std::string what = "expected a file name without control characters";
    if (!label.empty()) what += " (" + std::string(label) + ")";
    what += ", found " + common::quoted(trim_right(name));
    throw InputError(InputError::Kind::invalid, located(source, line, what));
  }
}

void check_value(const TextInput& in, bool meets_rule, double value, std::string_view label,
                 std::string_view rule) {
  if (meets_rule) return;
  std::ostringstream shown;
  shown << value;
  std::string what(label);
  what.append(" must be ").append(rule).append(", found ").append(shown.str());
  throw InputError(InputError::Kind::invalid, located(in.name(), in.line_number(), what));
}

// ---------------------------------------------------------------------------------------
// TextInput

TextInput::TextInput(std::istream& in, std::string name) : in_(&in), name_(std::move(name)) {}

TextInput::TextInput(TextInput&&) noexcept = default;
TextInput& TextInput::operator=(TextInput&&) noexcept = default;
TextInput::~TextInput() = default;

std::optional<TextInput> TextInput::open(std::string_view name, FolderName folder) {
  std::string path = trim_right(name);
  if (path.empty()) return std::nullopt;
  // A folder opens as a stream that is empty at once; it is no input file.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    if (folder == FolderName::missing) return std::nullopt;
    throw InputError(InputError::Kind::io, located(path, 0, "the name is a folder, not a file"));
  }
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!file->is_open()) return std::nullopt;
  TextInput input(*file, path);
  input.owned_ = std::move(file);
  return input;
}

namespace {

// The system's reason why `path` does not open for reading, asked again of the system: a
// stream that failed to open keeps no reason of its own.
std::string reason_not_opened(const std::string& path) {
  // Without waiting: a pipe without a writer opens at once this way.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return {};
  }
  return system_reason(errno);
}

}  // namespace

std::string TextInput::why_not_opened(std::string_view name) {
  const std::string path = trim_right(name);
  if (path.empty()) return "no file name was given";
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return "the file does not exist";
  if (status.type() == std::filesystem::file_type::directory) {
    return "the name is a folder, not a file";
  }
  return "the file cannot be opened for reading" + reason_not_opened(path);
}

TextInput TextInput::open_required(std::string_view name) {
  auto input = open(name);
  if (!input) {
    const std::string path = trim_right(name);
    throw InputError(InputError::Kind::io,
                     located(shown_file_name(name), 0,
                             "the file cannot be opened for reading" +
                                 (path.empty() ? std::string(" (no file name was given)")
                                               : reason_not_opened(path))));
  }
  return std::move(*input);
}

// Some editors start a UTF-8 file with the byte-order mark EF BB BF. It is taken from the
// stream before the first line; bytes that begin like it but are none stay in front.
void TextInput::skip_mark() {
  mark_checked_ = true;
  static constexpr std::string_view mark = "\xEF\xBB\xBF";
  for (const char byte : mark) {
    if (in_->peek() != std::char_traits<char>::to_int_type(byte)) return;
    first_bytes_ += static_cast<char>(in_->get());
  }
  first_bytes_.clear();
}

bool TextInput::fetch_line() {
  if (!mark_checked_) skip_mark();
  bool read = static_cast<bool>(std::getline(*in_, line_));
  if (!read) line_.clear();
  if (!first_bytes_.empty()) {
    line_.insert(0, first_bytes_);
    first_bytes_.clear();
    read = true;
  }
  if (!read) return false;
  ++line_no_;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  return true;
}

bool TextInput::at_end() {
  if (!mark_checked_) skip_mark();
  return first_bytes_.empty() && in_->peek() == std::char_traits<char>::eof();
}

ListRead TextInput::read() { return ListRead(*this); }

std::string TextInput::read_line(std::size_t length, std::string_view label) {
  if (!fetch_line()) fail_end_of_file("a line", label);
  return fit(line_, length);
}

std::string TextInput::read_file_name(std::size_t length, std::string_view label) {
  if (!fetch_line()) fail_end_of_file("a line", label);
  std::string name = name_field(line_, length);
  check_file_name(name, name_, line_no_, label);
  return name;
}

void TextInput::fail_end_of_file(std::string_view expected, std::string_view label) const {
  std::string what = "unexpected end of file, expected " + std::string(expected);
  if (!label.empty()) what += " (" + std::string(label) + ")";
  throw InputError(InputError::Kind::end_of_file, located(name_, line_no_ + 1, what));
}

// ---------------------------------------------------------------------------------------
// ListRead

void ListRead::fail(std::string_view expected, std::string_view label,
                    std::string_view found) const {
  std::string what = "expected " + std::string(expected);
  if (!label.empty()) what += " (" + std::string(label) + ")";
  what += ", found " + common::quoted(found);
  throw InputError(InputError::Kind::malformed, located(in_.name_, in_.line_no_, what));
}

void ListRead::fail_beyond(std::string_view label, std::string_view found,
                           std::string_view range, std::string_view smallest,
                           std::string_view largest) const {
  std::string what;
  if (!label.empty()) what = std::string(label) + ": ";
  const bool negative = !found.empty() && found.front() == '-';
  what += std::string(found) + " is beyond " + std::string(range) +
          (negative ? " (at least " + std::string(smallest) : " (at most " + std::string(largest)) +
          ")";
  throw InputError(InputError::Kind::invalid, located(in_.name_, in_.line_no_, what));
}

// Moves to the next character that is not a blank, going on to further lines as needed.
// The first call of a read starts on a new line.
bool ListRead::skip_blanks(std::string_view expected, std::string_view label, bool may_fetch) {
  if (!started_) {
    started_ = true;
    pos_ = 0;
    if (!in_.fetch_line()) in_.fail_end_of_file(expected, label);
  }
  for (;;) {
    while (pos_ < in_.line_.size() && is_blank(in_.line_[pos_])) ++pos_;
    if (pos_ < in_.line_.size()) return true;
    if (!may_fetch) return false;
    if (!in_.fetch_line()) in_.fail_end_of_file(expected, label);
    pos_ = 0;
  }
}

std::string ListRead::scan_token(std::string_view expected, std::string_view label) {
  const std::string& line = in_.line_;
  auto is_quote = [](char c) { return c == '\'' || c == '"'; };
  const std::size_t start = pos_;
  // A quoted text: a doubled quote inside stands for one.
  auto scan_quoted = [&](std::string token) {
    const char quote = line[pos_++];
    for (;;) {
      if (pos_ >= line.size()) fail(expected, label, line.substr(start));
      if (line[pos_] == quote) {
        ++pos_;
        if (pos_ < line.size() && line[pos_] == quote) {
          token += line[pos_++];
          continue;
        }
        return token;
      }
      token += line[pos_++];
    }
  };
  last_quoted_ = is_quote(line[pos_]);
  if (last_quoted_) return scan_quoted("");
  std::string token;
  while (pos_ < line.size() && !ends_token(line[pos_])) {
    token += line[pos_++];
    // A quoted value may follow a repeat count directly: 2*'abc'.
    if (token.back() == '*' && pos_ < line.size() && is_quote(line[pos_])) {
      return scan_quoted(token);
    }
  }
  return token;
}

std::optional<std::string> ListRead::next_value(std::string_view expected,
                                                std::string_view label) {
  if (slash_) return std::nullopt;
  if (repeat_left_ > 0) {
    --repeat_left_;
    return repeat_value_;
  }
  skip_blanks(expected, label, true);
  const std::string& line = in_.line_;
  if (line[pos_] == ',' && need_separator_) {
    ++pos_;
    need_separator_ = false;
    skip_blanks(expected, label, true);
  }
  if (line[pos_] == ',') {  // null value
    ++pos_;
    need_separator_ = false;
    return std::nullopt;
  }
  if (line[pos_] == '/') {
    slash_ = true;
    return std::nullopt;
  }
  std::string token = scan_token(expected, label);
  need_separator_ = true;

  // Repeat count: digits and an asterisk in front of the value.
  std::size_t star = token.find('*');
  if (!last_quoted_ && star != std::string::npos && star > 0 &&
      token.find_first_not_of("0123456789") == star) {
    auto count = parse_int(std::string_view(token).substr(0, star));
    if (!count || *count < 1) fail(expected, label, token);
    std::string rest = token.substr(star + 1);
    if (rest.empty()) {
      repeat_value_.reset();
    } else {
      repeat_value_ = rest;
    }
    repeat_left_ = *count - 1;
    return repeat_value_;
  }
  return token;
}

namespace {

// An optional sign and digits: the form of an integer, whatever its size.
bool integer_form(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// A number too large for its item is named as such: the user then looks at the value, not
// at the way it is written.
ListRead& ListRead::item(int& value, std::string_view label) {
  static constexpr std::string_view expected = "an integer";
  if (auto token = next_value(expected, label)) {
    auto parsed = parse_int(*token);
    if (!parsed && integer_form(*token)) {
      fail_beyond(label, *token, "the range of an integer", "-2147483648", "2147483647");
    }
    if (!parsed) fail(expected, label, *token);
    value = *parsed;
  }
  return *this;
}

ListRead& ListRead::item(std::int16_t& value, std::string_view label) {
  static constexpr std::string_view expected = "an integer";
  if (auto token = next_value(expected, label)) {
    auto parsed = parse_int(*token);
    if (!parsed && !integer_form(*token)) fail(expected, label, *token);
    if (!parsed || *parsed < std::numeric_limits<std::int16_t>::min() ||
        *parsed > std::numeric_limits<std::int16_t>::max()) {
      fail_beyond(label, *token, "the range of a 16-bit integer", "-32768", "32767");
    }
    value = static_cast<std::int16_t>(*parsed);
  }
  return *this;
}

ListRead& ListRead::item(double& value, std::string_view label) {
  static constexpr std::string_view expected = "a real number";
  if (auto token = next_value(expected, label)) {
    auto parsed = parse_double(*token);
    if (!parsed && normalized_real(*token)) {
      fail_beyond(label, *token, "double precision", "-1.8e308", "1.8e308");
    }
    if (!parsed) fail(expected, label, *token);
    value = *parsed;
  }
  return *this;
}

ListRead& ListRead::item(float& value, std::string_view label) {
  static constexpr std::string_view expected = "a real number";
  if (auto token = next_value(expected, label)) {
    auto parsed = parse_float(*token);
    if (!parsed && normalized_real(*token)) {
      fail_beyond(label, *token, "single precision", "-3.4e38", "3.4e38");
    }
    if (!parsed) fail(expected, label, *token);
    value = *parsed;
  }
  return *this;
}

ListRead& ListRead::text(std::string& value, std::size_t length, std::string_view label) {
  if (auto token = next_value("a text", label)) value = fit(*token, length);
  return *this;
}

ListRead& ListRead::name(std::string& value, std::size_t length, std::string_view label) {
  if (auto token = next_value("a text", label)) value = name_field(*token, length);
  return *this;
}

ListRead& ListRead::text(std::string& value, std::string_view label) {
  if (auto token = next_value("a text", label)) value = std::move(*token);
  return *this;
}

}  // namespace common
