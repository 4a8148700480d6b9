// paramfit's reading of the model file: always steady state, and the four calibrated
// quantities kept as the file gives them.
#pragma once

#include "common/textin.h"
#include "paramfit/state.h"

namespace paramfit {

// header_only 0 reads the whole model; 1 re-reads only the items up to the hydrograph
// cells (the optimized model file copies the rest from memory).
void inputm(common::TextInput& in, State& s, int header_only);

}  // namespace paramfit
