// The flow-field file of a stress period: heads, specific discharges across the cell
// faces, saturated thickness, wells, sources, leakage, storage and flow from storage.
#pragma once

#include "flow/state.h"

namespace flow {

// Writes the flow-field file of stress period kper (named from the model file name).
// Cells whose four conductances sum to 0 get the missing head -9999.0 in `head` itself.
void stores(State& s);

}  // namespace flow
