// The time loop's pieces shared by the flow programs: step lengths, the recharge factor of
// the time series and the sources of a step.
#pragma once

#include "common/warning.h"
#include "flow/state.h"

namespace flow {

// Length of the first time step of stress period kper: the nstep steps, each tmult times
// as long as the one before, fill the period.
double first_step_length(const State& s);
double first_step_length(const State& s, int period);

// True when every time step of the period, grown step by step as the time loop grows
// them, has a positive length: a tmult far from 1 can make a step underflow or the
// first one vanish although the period and tmult are positive.
bool steps_have_length(const State& s, int period);

// Recharge factor at the middle of the current step (ts_switch 1: linear between the
// series points, kept from the previous step when no interval holds that time; 0: 1;
// any other value: unchanged). The first step whose middle no interval holds is told to
// `warn`, once in the life of the state.
void update_ts_factor(State& s, const common::Warnings& warn);

// Start heads of the step and its sources: recharge times the factor, the fixed source
// and the wells of stress period kper.
void build_sources(State& s);

}  // namespace flow
