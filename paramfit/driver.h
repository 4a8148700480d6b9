// The main program of paramfit: the start-up that reads every input and builds the
// parameter vector, and the optimization passes with their result files.
#pragma once

#include <memory>

#include "common/textout.h"
#include "common/warning.h"
#include "paramfit/state.h"
#include "paramfit/terminal.h"

namespace paramfit {

// Reads "NAMEFILE.DAT", the control, model, zone-parameter and observation files, places
// the observation points (with the stop question when some were dropped), opens the
// protocol file (returned) and writes its header, the parameter list and the control
// settings. On return the start vector and the neighbour table are built. Missing input
// files, observation records that end the list early, cut point names and dropped points
// are told to `warn`.
std::unique_ptr<common::OutFile> prepare(Terminal& t, State& s, const common::Warnings& warn);

// The optimization passes until two accepted passes start below the convergence
// criterion, five passes in a row are rejected or the pass limit is reached; then the
// results, the optimized model file and the protocol's closing lines. Values that the
// single-precision files cannot hold are told to `warnings`.
void calibrate(Terminal& t, State& s, common::OutFile& prf, const common::Warnings& warnings);

}  // namespace paramfit
