// paramfit's console panel: its title routine and the solver panel of every model run.
#pragma once

#include <string_view>

#include "common/console.h"
#include "flow/state.h"

namespace paramfit {

// Clears the screen and shows the first 36 characters of the title at row 2, column 27.
void frame(common::Console& console, std::string_view title);

// Solver panel, rows 16 to 20: outer and inner iteration, largest head change, criterion.
void proto(common::Console& console, const flow::State& f);

}  // namespace paramfit
