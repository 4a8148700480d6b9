#include "tests/fuzz/model_header.h"

#include <cstdlib>

namespace fuzz {

ModelHeader read_model_header(common::TextInput& in) {
  ModelHeader h;
  int mode = 0, aq_type = 0, nwel = 0;
  double aniso = 0, tmult = 0;
  in.read_line(30, "title");
  in.read_one(mode, "simulation mode");
  in.read_one(aq_type, "aquifer type");
  in.read_one(aniso, "anisotropy factor");
  in.read_one(h.nper, "number of stress periods");
  in.read_one(h.nstep, "number of time steps");
  in.read_one(tmult, "time-step multiplier");
  in.read_one(nwel, "number of wells");
  in.read_one(h.nx, "number of columns");
  in.read_one(h.ny, "number of rows");
  return h;
}

double solve_work(double cells, int max_outer, int max_inner) {
  // Measured: an inner iteration's panel costs about as much as 50 cells, the protocol and
  // hydrograph lines of a step as 200.
  constexpr double panel = 50, step_lines = 200;
  const double inner = max_inner == 0 ? cells : std::abs(static_cast<double>(max_inner));
  return (cells + panel) * (1 + (max_outer > 0 ? max_outer : 0) * (inner + 1)) + step_lines;
}

}  // namespace fuzz
