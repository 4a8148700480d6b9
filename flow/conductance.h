// Conductances between neighbouring cells, and the drying and re-wetting of unconfined
// cells, at the start of every outer iteration.
#pragma once

#include "common/textout.h"
#include "flow/state.h"

namespace flow {

// Fills cond_x and cond_y from the transmissivity (confined) or from conductivity times
// saturated thickness (unconfined). In unconfined models cells whose head has fallen to
// their bottom go dry first (logged to the protocol) and dry cells next to a wet cell
// standing more than rewet_thresh above their bottom are wetted again.
void trans(State& s, IntNodeGrid& dry_flag, common::OutFile& protocol);

// The calibration's steady runs: an unconfined cell never goes dry. A saturated thickness
// at or below resid_thick is smoothed instead, falling towards 0.1 resid_thick as the head
// sinks below the bottom, so every cell keeps its conductance.
struct Smoothing {
  double resid_thick = 0;
};
void trans(State& s, const Smoothing& smoothing);

}  // namespace flow
