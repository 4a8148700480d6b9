/*
 * Builds result-file names by writing over a blank-padded model file name from its first blank,
 * and words the warnings for names that hold a blank before their end.
 */
#include "flow/file_names.h"

#include <algorithm>

#include "common/textin.h"

namespace flow {

std::string write_at_first_blank(std::string_view field, std::string_view text) {
  std::string name(field);
  // find gives npos when there is no blank, so min puts the text after the last character; the
  // resize pads only when the text runs past the end.
  const std::size_t at = std::min(name.find(' '), name.size());
  if (name.size() < at + text.size()) name.resize(at + text.size(), ' ');
  name.replace(at, text.size(), text);
  return name;
}

std::string hydrograph_name(std::string_view model_name) {
  return write_at_first_blank(model_name, ".HVT");
}

std::string flow_field_name(std::string_view model_name, int period) {
  // Takes two writes: "model.dat  " gets "." at its first blank, then the period number at the
  // next blank, giving "model.dat.1".
  return write_at_first_blank(write_at_first_blank(model_name, "."), std::to_string(period));
}

bool has_inner_blank(std::string_view model_name) {
  return common::trim_right(model_name).find(' ') != std::string::npos;
}

std::string inner_blank_warning(const std::vector<std::string>& result_names) {
  std::string text = "the model file name holds a blank, at which the result files are named: ";
  for (std::size_t k = 0; k < result_names.size(); ++k) {
    if (k > 0) text += ", ";
    text += common::shown_file_name(result_names[k]);
  }
  return text;
}

std::string inner_blank_note(std::string_view model_name) {
  return "the model file name " + common::quoted(common::trim_right(model_name)) +
         " holds a blank, at which the result files are named";
}

}  // namespace flow
