// Names of the result files derived from the model file name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace flow {

// `text` written over the first blank of a blank-padded name and the characters after it;
// a name without a blank is followed by `text`.
std::string write_at_first_blank(std::string_view field, std::string_view text);

// Hydrograph file: ".HVT" over the first blank of the model file name (model.dat.HVT).
std::string hydrograph_name(std::string_view model_name);

// Flow-field file of a stress period: "." over the first blank, the period number from
// the next blank on (model.dat.1).
std::string flow_field_name(std::string_view model_name, int period);

// A model file name with a blank before its end: the result files are named at the blank,
// often far from what the user meant ("Projekt Nord/model.dat" gives
// "Projekt.HVTd/model.dat"), so the run says which names it uses.
bool has_inner_blank(std::string_view model_name);

// The warning that names the result files such a name leads to, in the order given.
std::string inner_blank_warning(const std::vector<std::string>& result_names);

// What an input error about a result file named after such a model file adds: the blank is
// why the name is what it is.
std::string inner_blank_note(std::string_view model_name);

}  // namespace flow
