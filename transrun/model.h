// Start of a transport run: the name-file dialogue, the transport model file and the
// border ring around the grid.
#pragma once

#include "common/console.h"
#include "common/textin.h"
#include "common/warning.h"
#include "transrun/state.h"

namespace transrun {

// Asks for the name of the name file until one opens (clearing the screen after every
// answer; an answer that does not open is told to `warn`, with the reason) and reads the
// three file names from it. An output file that is one of the two input files is an input
// error.
void read_name_file(common::Console& console, common::TextInput& answers, State& state,
                    const common::Warnings& warn);

// Reads the transport model file named in `state.model_file`. Grid sizes, breakthrough
// cells and the volume factors of the cells that the time loop updates are checked, so
// that nothing is read or written outside the grids and no concentration is divided by 0.
// An advection weighting other than 1 or 2 is accepted and told to `warn`.
void read_model(State& state, const common::Warnings& warn);

// Turns discharges per second into discharges per day and fills the border ring: widths
// and thicknesses repeat the edge cells, flows on the ring are 0.
void prepare_border(State& state);

}  // namespace transrun
