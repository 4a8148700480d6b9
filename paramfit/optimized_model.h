// The optimized model file: the model file's layout with the calibrated grids of the best
// parameter vector, everything else taken over from the input model, in single precision
// and in steady state.
#pragma once

#include "common/textin.h"
#include "common/textout.h"
#include "paramfit/state.h"

namespace paramfit {

// `model` is the input model file opened again at its start; `out` the new file. Returns
// how many finite values single precision could not hold (written as Infinity or -Infinity).
int genout(common::TextInput& model, common::OutFile& out, State& s, const Vector& par);

}  // namespace paramfit
