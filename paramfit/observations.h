// Observation points: reading, placement between cell centres with bilinear weights, and
// the stop question when points had to be dropped.
#pragma once

#include "common/warning.h"
#include "paramfit/state.h"
#include "paramfit/terminal.h"

namespace paramfit {

// Reads up to 200 points (name, x, y, observed head) from the observation file, which must
// exist; the end of the file or a record that cannot be read ends the list. A record that
// ends it before the end of the file, and records beyond the 200th, are warned of.
void read_observations(State& s, const common::Warnings& warn);

// Places every point in the rectangle of four cell centres around it, keeps the points that
// can be interpolated (compacted in file order, nobs = their number) and returns the number
// dropped; each dropped point is warned of with its reason.
int place_observations(State& s, const common::Warnings& warn);

// Console message and question after points were dropped. The answer Y clears the screen
// and returns true: the user stops the run.
bool ask_stop(Terminal& t, int dropped);

// No kept point leaves nothing to compare: an input error.
void require_observations(const State& s);

}  // namespace paramfit
