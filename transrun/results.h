// The two result files: breakthrough curves at three cells and the final concentrations.
#pragma once

#include <string>

#include "common/textout.h"
#include "transrun/state.h"

namespace transrun {

// Header of the breakthrough file: "ZEBDATA-3" and the three cells.
void write_breakthrough_header(common::OutFile& file, const State& state);

// One breakthrough line: the time in seconds and the concentrations at the three cells.
std::string breakthrough_line(const State& state);

// The concentration file: time, geometry, concentrations (-9999.0 outside transport),
// flow boundary flags and mass inflows.
void write_concentration_file(State& state);

}  // namespace transrun
