// The first items of a flow model file, which decide the work of a run, read as the model
// readers read them: without the program's flow state, whose grids are costly to build
// twice for every input.
#pragma once

#include "common/textin.h"

namespace fuzz {

struct ModelHeader {
  int nper = 0, nstep = 0, nx = 0, ny = 0;
};

ModelHeader read_model_header(common::TextInput& in);

// An upper bound of the work of one solve, in cell updates: at most max_outer outer
// iterations of max_inner + 1 inner ones (max_inner 0: the cell count), each a few sweeps
// over the cells and an update of the solver panel, and the lines a time step writes.
double solve_work(double cells, int max_outer, int max_inner);

}  // namespace fuzz
