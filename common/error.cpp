#include "common/error.h"

namespace common {

std::string located(const std::string& source, int line, const std::string& what) {
  std::string text = source;
  if (line > 0) text.append(", line ").append(std::to_string(line));
  text.append(": ").append(what);
  return text;
}

}  // namespace common
