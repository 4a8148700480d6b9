// The explicit transport step: advection weights, and one step of the time loop.
#pragma once

#include "common/console.h"
#include "transrun/state.h"

namespace transrun {

// Weights of the four faces of every cell: 1 upstream, 0.5 central, 0 otherwise. A face's
// concentration is w * (low-index side) + (1 - w) * (high-index side).
void advection_weights(State& state);

// Face conductances, volume factors and cell modes for the time loop, from the dispersion
// grids, the geometry and the flags.
void loop_coefficients(State& state);

// New concentrations of every cell from those of the previous step, into `conc_new`.
void new_concentrations(State& state);

// One time step: new concentrations, the simulated time advanced and shown on the panel,
// and the new concentrations taken over into `conc`.
void transport_step(common::Console& console, State& state);

}  // namespace transrun
