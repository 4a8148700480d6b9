// The time step of a transrun input as transrun works it out before its time loop, for the
// work bound of its targets and for the model target, which fits its simulated time to it.
#pragma once

#include "tests/fuzz/container.h"

namespace fuzz {

struct TransportSteps {
  bool runs = false;  // the time loop begins: no input error before it
  float dt = 0;       // the time step, also when its step count is beyond 32 bits (0: none)
  int nsteps = 0;
  int cells = 0;
};

TransportSteps transport_steps(const Container& input);

}  // namespace fuzz
