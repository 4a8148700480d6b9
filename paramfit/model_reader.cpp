#include "paramfit/model_reader.h"

#include <cmath>

#include "flow/model_reader.h"

namespace paramfit {

namespace {

// A quantity the model has somewhere: a value above 1e-15 in magnitude, of either sign.
bool present(const flow::CellGrid& grid, int nx, int ny) {
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i)
      if (std::fabs(grid(i, j)) > 1e-15) return true;
  return false;
}

}  // namespace

void inputm(common::TextInput& in, State& s, int header_only, const common::Warnings* warn) {
  // Storage becomes 0, or 1e30 for fixed heads, whatever the simulation mode said;
  // recharge and leakance stay per unit area (every model run scales them).
  const flow::ReaderOptions steady{.steady = true, .area_scaled = false};
  flow::State& f = s.flow;
  if (header_only == 1) {
    flow::read_model_header(in, f, steady, warn);
    return;
  }
  flow::inputm(in, f, steady, warn);
  for (int j = 1; j <= f.ny; ++j) {
    for (int i = 1; i <= f.nx; ++i) {
      s.transm_read(i, j) = f.transm(i, j);
      s.recharge_read(i, j) = f.recharge(i, j);
      s.fixed_source_read(i, j) = f.fixed_source(i, j);
      s.leakance_read(i, j) = f.leakance(i, j);
    }
  }
  s.has_recharge = 1;
  s.has_leakage = present(s.leakance_read, f.nx, f.ny) ? 1 : 0;
  s.has_bflow = present(s.fixed_source_read, f.nx, f.ny) ? 1 : 0;
}

}  // namespace paramfit
