#pragma once

#include "common/console.h"
#include "flow/state.h"

namespace flow {

// The solver's console panel: period, time step, iterations, head change, criterion and,
// in transient runs of mode 1, the simulation time in days.
void proto(common::Console& console, const State& s);

}  // namespace flow
