/*
 * Writes the optimized model file while reading the input model again from its start. The header
 * items are read and written back. Then each grid is read in file order and either written as read
 * or replaced by its calibrated grid from apply_zones. Every real value passes through
 * flow::single_precision, and the count of values single precision cannot hold is returned.
 */
#include "paramfit/optimized_model.h"

#include <memory>
#include <string>

#include "flow/flow_field.h"
#include "flow/model_reader.h"
#include "paramfit/model_reader.h"
#include "paramfit/model_run.h"

namespace paramfit {

namespace {

using common::FreeRecord;

// A header integer in three characters; one that does not fit is written whole, so that
// the readers still find it.
std::string header_int(int value) {
  const std::string field = common::fmt_int(value, 3);
  // When the three-character field starts with '*', the value's full digits are written instead.
  return field[0] == '*' ? std::to_string(value) : field;
}

void single(common::OutFile& out, double value, int& beyond_single) {
  out.free(flow::single_precision(value, beyond_single));
}

template <class Grid>
void write_grid(common::OutFile& out, const flow::State& f, const Grid& grid,
                int& beyond_single) {
  for (int j = 1; j <= f.ny; ++j) {
    FreeRecord record;
    for (int i = 1; i <= f.nx; ++i) record << flow::single_precision(grid(i, j), beyond_single);
    out.record(record.str());
  }
}

}  // namespace

int genout(common::TextInput& model, common::OutFile& out, State& s, const Vector& par) {
  flow::State& f = s.flow;
  int beyond = 0;
  // Calibrated grids; recharge and leakance stay per unit area.
  apply_zones(s, par);

  // This reads only the items up to the hydrograph cells, so the zoned grids set just above
  // survive, and the input is left at the first grid.
  inputm(model, s, 1);
  out.free("ZEBDATA-1");
  out.record(header_int(f.mode));
  out.record(header_int(f.aq_type));
  single(out, f.aniso, beyond);
  out.record(header_int(f.nper));
  out.record(header_int(f.nstep));
  single(out, f.tmult, beyond);
  out.record(header_int(f.nwel));
  out.record(header_int(f.nx));
  out.record(header_int(f.ny));
  out.record(header_int(f.ts_switch));
  for (int i = 1; i <= f.nx; ++i) single(out, f.delx(i), beyond);
  for (int j = 1; j <= f.ny; ++j) single(out, f.dely(j), beyond);
  for (int p = 1; p <= f.nper; ++p) {
    // The period lengths are scaled by flow::days_per_second in the flow state itself, not only in
    // the output.
    f.period_len(p) = f.period_len(p) * flow::days_per_second;
    single(out, f.period_len(p), beyond);
  }
  if (f.nwel != 0) {
    for (int w = 1; w <= f.nwel; ++w) {
      out.record(header_int(f.well_col(w)));
      out.record(header_int(f.well_row(w)));
      for (int p = 1; p <= f.nper; ++p) single(out, f.well_rate(w, p), beyond);
    }
  }
  for (int k = 1; k <= flow::hydrograph_cells; ++k) {
    out.record(header_int(f.hyd_col(k)));
    out.record(header_int(f.hyd_row(k)));
  }

  // Each grid of the model file is read whole before it is written: copied, or replaced
  // by its calibrated values.
  const int nx = f.nx, ny = f.ny;
  // Replaced grids are read into this scratch grid only to move the reading on. The calls below
  // must keep the file's grid order, because each one reads the next grid.
  auto discarded = std::make_unique<flow::CellGrid>();
  auto copy = [&](auto& grid, const char* label) {
    flow::read_grid(model, grid, nx, ny, label);
    write_grid(out, f, grid, beyond);
  };
  auto replace = [&](const auto& calibrated, const char* label) {
    flow::read_grid(model, *discarded, nx, ny, label);
    write_grid(out, f, calibrated, beyond);
  };
  // copy reads into the flow state's own grids, so after genout these hold the file's values.
  copy(f.head_start, "initial heads");
  replace(f.transm, "transmissivity or conductivity");
  copy(f.thickness, "aquifer thickness");
  copy(f.storage, "storage coefficient");
  replace(s.recharge_zoned, "recharge rate");
  copy(f.bottom, "aquifer bottom");
  replace(s.leakance_zoned, "leakage coefficient");
  copy(f.leak_stage, "leakage water level");
  copy(f.leak_bottom, "leakage layer bottom");
  replace(f.fixed_source, "fixed source");

  // The time series comes from the first reading.
  out.free(f.nts);
  for (int k = 1; k <= f.nts; ++k) {
    out.free(flow::single_precision(f.ts_time(k), beyond),
             flow::single_precision(f.ts_factor(k), beyond));
  }
  return beyond;
}

}  // namespace paramfit
