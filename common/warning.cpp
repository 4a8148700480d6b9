/*
 * Prints each warning as one flushed line "<program>: <what>" on the given stream, and formats
 * numbers and counts for warning texts.
 */
#include "common/warning.h"

#include <charconv>

#include "common/error.h"

namespace common {

void Warnings::operator()(std::string_view what) const {
  err_ << program_ << ": " << what << '\n';
  err_.flush();
}

// Goes through the one-argument form, so both forms share the program prefix and the flush.
void Warnings::operator()(std::string_view source, int line, std::string_view what) const {
  (*this)(located(std::string(source), line, std::string(what)));
}

namespace {

template <class Real>
std::string shortest_text(Real value) {
  char text[40];
  // Without a format, to_chars gives the shortest text that reads back exactly.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace

std::string shortest(double value) { return shortest_text(value); }
std::string shortest(float value) { return shortest_text(value); }

std::string rounded(double value, int digits) {
  char text[40];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
  return std::string(text, end);
}

std::string counted(long long n, std::string_view noun) {
  std::string text = std::to_string(n) + " " + std::string(noun);
  // Any count but 1 takes the plural, zero included: "0 points".
  if (n != 1) text += 's';
  return text;
}

}  // namespace common
