// What stays fixed during the time loop: face velocities, the dispersion tensor at every
// face, the volumetric face flows, the net outflow of every cell, the time step and the
// number of steps.
#pragma once

#include "common/console.h"
#include "common/warning.h"
#include "transrun/state.h"

namespace transrun {

// Velocity components and the dispersion tensor at every x-face and y-face.
void face_dispersion(State& state);

// A limit of the time step (days) and what set it: the kind of limit and its cell (0, 0
// for the decay limit); `what` is null while the starting value holds.
struct StepLimit {
  float dt = 100000.0f;  // starting value
  const char* what = nullptr;
  int i = 0;
  int j = 0;

  // A limit t of cell (i, j) replaces the step only when it is strictly smaller; a limit
  // that is not positive counts only for a cell that the time loop updates.
  void offer(const State& state, float t, const char* kind, int i, int j);
};

// The stability limits of dispersion and advection, already halved; they need the
// specific discharges per day, so they come before `face_flows`.
StepLimit dispersion_advection_limit(const State& state);

// Specific discharges become volumetric flows through the faces (volume per day), and the
// net outflow of every cell follows from them.
void face_flows(State& state);

// The source-and-sink and decay limits (not halved) applied to `limit`.
void source_decay_limit(const State& state, StepLimit& limit);

// All of the above in order, then the user's control of the step and the number of steps.
// A step that is not a positive finite number, or more steps than a count holds, is an
// input error of the transport model; a fixed step longer than the limits is warned of.
void prepare_transport(State& state, const common::Warnings& warn);

// The run takes whole time steps, so it may end before or after the simulated time asked
// for; an end more than 1 % away from it (a step long against the simulated time, or the
// rounding of a running sum of many steps) is told to `warn`.
void tell_end_time(const State& state, const common::Warnings& warn);

// Time step and number of steps on the panel.
void show_time_step(common::Console& console, const State& state);

}  // namespace transrun
