#include "flow/file_names.h"

#include <algorithm>

namespace flow {

std::string write_at_first_blank(std::string_view field, std::string_view text) {
  std::string name(field);
  const std::size_t at = std::min(name.find(' '), name.size());
  if (name.size() < at + text.size()) name.resize(at + text.size(), ' ');
  name.replace(at, text.size(), text);
  return name;
}

std::string hydrograph_name(std::string_view model_name) {
  return write_at_first_blank(model_name, ".HVT");
}

std::string flow_field_name(std::string_view model_name, int period) {
  return write_at_first_blank(write_at_first_blank(model_name, "."), std::to_string(period));
}

}  // namespace flow
