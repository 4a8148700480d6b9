// What stays fixed during the time loop: face velocities, the dispersion tensor at every
// face, the volumetric face flows, the net outflow of every cell, the time step and the
// number of steps.
#pragma once

#include "common/console.h"
#include "transrun/state.h"

namespace transrun {

// Velocity components and the dispersion tensor at every x-face and y-face.
void face_dispersion(State& state);

// The stability limit of dispersion and advection (days), already halved; needs the
// specific discharges per day, so it comes before `face_flows`.
float dispersion_advection_limit(const State& state);

// Specific discharges become volumetric flows through the faces (volume per day), and the
// net outflow of every cell follows from them.
void face_flows(State& state);

// `dt` lowered to the source-and-sink and decay limits (not halved).
float source_decay_limit(const State& state, float dt);

// All of the above in order, then the user's control of the step and the number of steps.
// A step that is not a positive finite number, or more steps than a count holds, is an
// input error of the transport model.
void prepare_transport(State& state);

// Time step and number of steps on the panel.
void show_time_step(common::Console& console, const State& state);

}  // namespace transrun
