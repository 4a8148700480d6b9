#include "flow/model_reader.h"

#include <cmath>

#include "common/error.h"
#include "common/warning.h"
#include "flow/time_step.h"

namespace flow {

void check_range(const common::TextInput& in, int value, int lo, int hi,
                 std::string_view label) {
  if (value >= lo && value <= hi) return;
  throw common::InputError(
      common::InputError::Kind::invalid,
      common::located(in.name(), in.line_number(),
                      std::string(label) + " " + std::to_string(value) + " is outside " +
                          std::to_string(lo) + ".." + std::to_string(hi)));
}

namespace {

[[noreturn]] void invalid(const common::TextInput& in, const std::string& what) {
  throw common::InputError(common::InputError::Kind::invalid,
                           common::located(in.name(), in.line_number(), what));
}

// A count of which the model may hold at most `capacity`; 0 or below means none.
void check_count(const common::TextInput& in, int value, int capacity, std::string_view label) {
  if (value > capacity) check_range(in, value, 0, capacity, label);
}

// Transient steps of no length would make the storage terms infinite.
bool has_transient_steps(const State& s) { return s.mode != 0 && s.nper >= 1 && s.nstep >= 1; }

// A value per unit area of cell (i, j) times the cell's area, as the flow equations take it
// (volume per second, or per metre of head): beyond double precision it would make the
// heads or the flow field infinite.
double times_area(const common::TextInput& in, const State& s, int i, int j, double value,
                  const std::string& label) {
  const double scaled = value * s.delx(i) * s.dely(j);
  common::check_value(in, std::isfinite(scaled), value,
                      label + " of column " + std::to_string(i) + ", row " + std::to_string(j),
                      "such that times the cell's area (" + common::shortest(s.delx(i)) +
                          " by " + common::shortest(s.dely(j)) +
                          ") it lies within double precision");
  return scaled;
}

}  // namespace

void read_model_header(common::TextInput& in, State& s, const ReaderOptions& options,
                       const common::Warnings* warn) {
  in.read_line(30, "title");
  in.read_one(s.mode, "simulation mode");
  if (options.steady) s.mode = 0;
  in.read_one(s.aq_type, "aquifer type");
  in.read_one(s.aniso, "anisotropy factor");
  in.read_one(s.nper, "number of stress periods");
  check_count(in, s.nper, max_periods, "number of stress periods");
  in.read_one(s.nstep, "number of time steps");
  in.read_one(s.tmult, "time-step multiplier");
  if (has_transient_steps(s) && !(s.tmult > 0)) {
    invalid(in, "time-step multiplier must be above 0 in a transient model");
  }
  in.read_one(s.nwel, "number of wells");
  check_count(in, s.nwel, max_wells, "number of wells");
  in.read_one(s.nx, "number of columns");
  check_range(in, s.nx, 1, max_cols, "number of columns");
  in.read_one(s.ny, "number of rows");
  check_range(in, s.ny, 1, max_rows, "number of rows");
  in.read_one(s.ts_switch, "time-series switch");
  // Only 0 and 1 set the recharge factor; with any other switch it keeps the 0 it starts
  // with in every step.
  if (warn != nullptr && s.ts_switch != 0 && s.ts_switch != 1) {
    (*warn)(in.name(), in.line_number(),
            "time-series switch " + std::to_string(s.ts_switch) +
                " is neither 0 nor 1, so the recharge factor stays 0 and no recharge enters "
                "the model; write 1 to scale the recharge by the time series, 0 to take it "
                "as given");
  }

  // Cell areas, conductances and cell centres divide by the widths. The centres add the
  // widths up, and the storage coefficients of the flow-field file divide by the areas: a
  // sum beyond double precision, or an area of 0 or beyond it, would make them infinite or
  // not numbers.
  double width = 0, height = 0;
  for (int i = 1; i <= s.nx; ++i) {
    in.read_one(s.delx(i), "column width");
    const std::string label = "width of column " + std::to_string(i);
    common::check_value(in, s.delx(i) > 0, s.delx(i), label, "above 0");
    width += s.delx(i);
    common::check_value(in, std::isfinite(width), s.delx(i), label,
                        "at most 1.79e+308 with the columns before it (the model's width)");
  }
  for (int j = 1; j <= s.ny; ++j) {
    in.read_one(s.dely(j), "row height");
    const std::string label = "height of row " + std::to_string(j);
    common::check_value(in, s.dely(j) > 0, s.dely(j), label, "above 0");
    height += s.dely(j);
    common::check_value(in, std::isfinite(height), s.dely(j), label,
                        "at most 1.79e+308 with the rows before it (the model's height)");
    for (int i = 1; i <= s.nx; ++i) {
      const double area = s.delx(i) * s.dely(j);
      common::check_value(in, area > 0 && std::isfinite(area), s.dely(j), label,
                          "such that the area of the cell in column " + std::to_string(i) +
                              " (width " + common::shortest(s.delx(i)) +
                              " times height) lies above 0 and within double precision");
    }
  }
  double seconds_so_far = 0;  // of the periods read
  for (int p = 1; p <= s.nper; ++p) {
    in.read_one(s.period_len(p), "stress period length");
    if (has_transient_steps(s) && !(s.period_len(p) > 0)) {
      invalid(in, "stress period length must be above 0 in a transient model");
    }
    const double days = s.period_len(p);
    s.period_len(p) *= seconds_per_day;
    // Times are counted in seconds over the periods: beyond double precision every time
    // from there on would be infinite.
    seconds_so_far += s.period_len(p);
    common::check_value(in, std::isfinite(seconds_so_far), days, "stress period length",
                        "at most 2.08e+303 days with the periods before it (times are counted "
                        "in seconds)");
    if (has_transient_steps(s) && !steps_have_length(s, p)) {
      invalid(in, "time-step multiplier gives a step of no length in this stress period");
    }
    // Steady models too write the times of their steps.
    if (s.nstep >= 1 && !std::isfinite(first_step_length(s, p))) {
      invalid(in, "time-step multiplier gives steps whose lengths are not finite in this "
                  "stress period (" + std::to_string(s.nstep) + " steps, each " +
                  common::shortest(s.tmult) + " times as long as the one before)");
    }
  }
  if (s.nwel != 0) {
    for (int w = 1; w <= s.nwel; ++w) {
      in.read_one(s.well_col(w), "well column");
      check_range(in, s.well_col(w), 1, s.nx, "well column");
      in.read_one(s.well_row(w), "well row");
      check_range(in, s.well_row(w), 1, s.ny, "well row");
      for (int p = 1; p <= s.nper; ++p) in.read_one(s.well_rate(w, p), "well rate");
    }
  }
  // A hydrograph cell may lie on the ghost ring (an unused cell given as 0 0 reads head 0).
  for (int k = 1; k <= hydrograph_cells; ++k) {
    in.read_one(s.hyd_col(k), "hydrograph column");
    check_range(in, s.hyd_col(k), 0, s.nx + 1, "hydrograph column");
    in.read_one(s.hyd_row(k), "hydrograph row");
    check_range(in, s.hyd_row(k), 0, s.ny + 1, "hydrograph row");
  }
}

void inputm(common::TextInput& in, State& s, const ReaderOptions& options,
            const common::Warnings* warn) {
  read_model_header(in, s, options, warn);
  const int nx = s.nx, ny = s.ny;

  read_grid(in, s.head_start, nx, ny, "initial heads");
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) s.head(i, j) = s.head_start(i, j);

  read_grid(in, s.transm, nx, ny, "transmissivity or conductivity");
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) s.transm_read(i, j) = s.transm(i, j);

  read_grid(in, s.thickness, nx, ny, "aquifer thickness");

  read_grid(in, s.storage, nx, ny, "storage coefficient", [&](int j) {
    for (int i = 1; i <= nx; ++i) {
      double& stored = s.storage(i, j);
      if (stored > 1) {
        stored = s.big_val;  // fixed-head cell
      } else if (s.mode == 0) {
        stored = 0;
      } else {
        stored = times_area(in, s, i, j, stored, "storage coefficient");
      }
    }
  });

  read_grid(in, s.recharge, nx, ny, "recharge rate", [&](int j) {
    for (int i = 1; i <= nx; ++i) {
      if (options.area_scaled) s.recharge(i, j) = times_area(in, s, i, j, s.recharge(i, j), "recharge rate");
    }
  });

  read_grid(in, s.bottom, nx, ny, "aquifer bottom");

  s.leak_flag = 0;
  read_grid(in, s.leakance, nx, ny, "leakage coefficient", [&](int j) {
    for (int i = 1; i <= nx; ++i) {
      if (options.area_scaled) {
        s.leakance(i, j) = times_area(in, s, i, j, s.leakance(i, j), "leakage coefficient");
      }
      if (s.leakance(i, j) > 0) s.leak_flag = 1;
    }
  });

  read_grid(in, s.leak_stage, nx, ny, "leakage water level");
  read_grid(in, s.leak_bottom, nx, ny, "leakage layer bottom");
  read_grid(in, s.fixed_source, nx, ny, "fixed source");

  in.read_one(s.nts, "number of time-series points");
  check_count(in, s.nts, max_ts_points, "number of time-series points");
  for (int k = 1; k <= s.nts; ++k) {
    in.read().item(s.ts_time(k), "time-series time").item(s.ts_factor(k), "time-series factor");
  }

  s.delx(nx + 1) = s.delx(nx);
  s.dely(ny + 1) = s.dely(ny);
  s.nnode = nx * ny;
}

}  // namespace flow
