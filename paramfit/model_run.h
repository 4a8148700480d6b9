// One run of the steady flow model for a parameter vector, and the solver variant it uses.
#pragma once

#include "common/warning.h"
#include "paramfit/state.h"
#include "paramfit/terminal.h"

namespace paramfit {

// The zone rule: for each group that takes part, a cell with zone number z > 0 takes entry
// offset + z of `par`; every other cell keeps the group's value as read. Fills transm,
// fixed_source and the per-area recharge_zoned and leakance_zoned.
void apply_zones(State& s, const Vector& par);

// Runs every stress period and time step of the model as a steady state with the zoned
// values of `par` and interpolates the final heads at the kept observation points into
// heads(1..nobs) and obs_hcalc. The heads carry over from the run before. The first step
// outside the time series is told to `warn`, once in the whole calibration.
void result(Terminal& t, State& s, const Vector& par, Vector& heads,
            const common::Warnings& warn);

// Outer iterations of the steady solver: smoothed conductances, threshold cell tests,
// convergence on the largest head change only. A solve that does not converge stops the
// program (status 1).
void pcg(Terminal& t, State& s, flow::CellVector& piv, flow::CellVector& zvec, int precond);

}  // namespace paramfit
