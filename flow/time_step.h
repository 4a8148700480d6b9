// The time loop's pieces shared by the flow programs: step lengths, the recharge factor of
// the time series and the sources of a step.
#pragma once

#include "flow/state.h"

namespace flow {

// Length of the first time step of stress period kper: the nstep steps, each tmult times
// as long as the one before, fill the period.
double first_step_length(const State& s);

// Recharge factor at the middle of the current step (ts_switch 1: linear between the
// series points, kept from the previous step when no interval holds that time; 0: 1;
// any other value: unchanged).
void update_ts_factor(State& s);

// Start heads of the step and its sources: recharge times the factor, the fixed source
// and the wells of stress period kper.
void build_sources(State& s);

}  // namespace flow
