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

}  // namespace fuzz
