// paramfit's reading of the model file: always steady state, and the four calibrated
// quantities kept as the file gives them.
#pragma once

#include "common/textin.h"
#include "common/warning.h"
#include "paramfit/state.h"

namespace paramfit {

// header_only 0 reads the whole model; 1 re-reads only the items up to the hydrograph
// cells (the optimized model file copies the rest from memory). Accepted values that make
// the run do less are told to `warn` (flow::inputm).
void inputm(common::TextInput& in, State& s, int header_only,
            const common::Warnings* warn = nullptr);

}  // namespace paramfit
