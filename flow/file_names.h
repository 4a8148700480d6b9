// Names of the result files derived from the model file name.
#pragma once

#include <string>
#include <string_view>

namespace flow {

// `text` written over the first blank of a blank-padded name and the characters after it;
// a name without a blank is followed by `text`.
std::string write_at_first_blank(std::string_view field, std::string_view text);

// Hydrograph file: ".HVT" over the first blank of the model file name (model.dat.HVT).
std::string hydrograph_name(std::string_view model_name);

// Flow-field file of a stress period: "." over the first blank, the period number from
// the next blank on (model.dat.1).
std::string flow_field_name(std::string_view model_name, int period);

}  // namespace flow
