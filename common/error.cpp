#include "common/error.h"

#include <system_error>

#include "common/textin.h"

namespace common {

std::string located(const std::string& source, int line, const std::string& what) {
  // The source is a file name, or what an answer is; a name may hold 8-bit controls.
  std::string text = escaped(source);
  if (line > 0) text.append(", line ").append(std::to_string(line));
  text.append(": ").append(what);
  return text;
}

std::string system_reason(int error) {
  return " (" + std::generic_category().message(error) + ")";
}

}  // namespace common
