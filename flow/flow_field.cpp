#include "flow/flow_field.h"

#include "common/textout.h"
#include "flow/file_names.h"
#include "flow/matrix.h"

namespace flow {

namespace {

bool below_bottom(const State& s, int i, int j) { return s.head(i, j) <= s.bottom(i, j); }

// Flow through a face divided by its area. The face is `face_width` wide and as thick as
// the two cells' thicknesses t1, t2 weighted by the other cell's length l2, l1; a face of
// no thickness carries nothing.
double specific_discharge(double conductance, double head_drop, double l1, double l2,
                          double face_width, double t1, double t2) {
  const double denominator = face_width * (l2 * t1 + l1 * t2);
  if (denominator == 0) return 0.0;
  return conductance * head_drop * (l1 + l2) / denominator;
}

// Heads of the flow state; the range skips dry unconfined cells and marks as missing the
// cells that conduct nothing.
void head_range(State& s, double& highest, double& lowest) {
  highest = -s.big_val;
  lowest = s.big_val;
  for (int i = 1; i <= s.nx; ++i) {
    for (int j = 1; j <= s.ny; ++j) {
      if (s.aq_type == 1 && s.head(i, j) < s.bottom(i, j)) continue;
      if (s.cond_x(i - 1, j) + s.cond_x(i, j) + s.cond_y(i, j - 1) + s.cond_y(i, j) == 0) {
        s.head(i, j) = missing_value;
        continue;
      }
      if (s.head(i, j) > highest) highest = s.head(i, j);
      if (s.head(i, j) < lowest) lowest = s.head(i, j);
    }
  }
}

void fluxes(State& s) {
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      if (s.aq_type == 0) {
        s.flux_x(i, j) = specific_discharge(s.cond_x(i, j), s.head(i, j) - s.head(i + 1, j),
                                            s.delx(i), s.delx(i + 1), s.dely(j),
                                            s.thickness(i, j), s.thickness(i + 1, j));
        s.flux_y(i, j) = specific_discharge(s.cond_y(i, j), s.head(i, j) - s.head(i, j + 1),
                                            s.dely(j), s.dely(j + 1), s.delx(i),
                                            s.thickness(i, j), s.thickness(i, j + 1));
        continue;
      }
      const double b = s.head(i, j) - s.bottom(i, j);
      s.flux_x(i, j) = 0;
      if (!below_bottom(s, i, j) && !below_bottom(s, i + 1, j)) {
        s.flux_x(i, j) = specific_discharge(s.cond_x(i, j), s.head(i, j) - s.head(i + 1, j),
                                            s.delx(i), s.delx(i + 1), s.dely(j), b,
                                            s.head(i + 1, j) - s.bottom(i + 1, j));
      }
      s.flux_y(i, j) = 0;
      if (!below_bottom(s, i, j) && !below_bottom(s, i, j + 1)) {
        s.flux_y(i, j) = specific_discharge(s.cond_y(i, j), s.head(i, j) - s.head(i, j + 1),
                                            s.dely(j), s.dely(j + 1), s.delx(i), b,
                                            s.head(i, j + 1) - s.bottom(i, j + 1));
      }
    }
  }
}

// A value in double precision, or rounded to single precision and written as such.
void real(common::FreeRecord& record, double value, bool single) {
  if (single) {
    record << static_cast<float>(value);
  } else {
    record << value;
  }
}

void write_real(common::OutFile& out, double value, bool single) {
  common::FreeRecord record;
  real(record, value, single);
  out.record(record.str());
}

// One record per row, top row first.
template <class Value>
void write_grid(common::OutFile& out, const State& s, Value value, bool single = false) {
  for (int j = 1; j <= s.ny; ++j) {
    common::FreeRecord record;
    for (int i = 1; i <= s.nx; ++i) real(record, static_cast<double>(value(i, j)), single);
    out.record(record.str());
  }
}

}  // namespace

void stores(State& s, const FieldOptions& options) {
  s.field_name = options.name.empty() ? flow_field_name(s.model_name, s.kper) : options.name;
  const int well_period = options.well_period != 0 ? options.well_period : s.kper;
  const bool single = options.single_precision;
  double highest = 0, lowest = 0;
  head_range(s, highest, lowest);
  fluxes(s);

  common::OutFile out(s.field_name);
  out.free("ZEBDATA-2");
  out.free(s.mode);
  out.free(s.elapsed);
  out.free(s.nx);
  out.free(s.ny);
  out.free(highest);
  out.free(lowest);
  for (int i = 1; i <= s.nx; ++i) write_real(out, s.delx(i), single);
  for (int j = 1; j <= s.ny; ++j) write_real(out, s.dely(j), single);

  const bool unconfined_1 = s.aq_type == 1;
  auto dry = [&](int i, int j) {
    return options.wet_at_bottom ? s.head(i, j) < s.bottom(i, j) : below_bottom(s, i, j);
  };
  write_grid(out, s, [&](int i, int j) {
    return unconfined_1 && dry(i, j) ? missing_value : s.head(i, j);
  }, single);
  write_grid(out, s, [&](int i, int j) { return s.flux_x(i, j); });
  write_grid(out, s, [&](int i, int j) { return s.flux_y(i, j); });
  write_grid(out, s, [&](int i, int j) {
    if (s.aq_type == 0) return s.thickness(i, j);
    const double b = s.head(i, j) - s.bottom(i, j);
    return b == 0 && !options.wet_at_bottom ? -1.0 : b;
  }, single);

  out.free(s.nwel);
  if (s.nwel != 0) {
    for (int w = 1; w <= s.nwel; ++w) {
      out.free(s.well_col(w));
      out.free(s.well_row(w));
      write_real(out, s.well_rate(w, well_period), single);
    }
  }
  write_grid(out, s, [&](int i, int j) { return s.fixed_source(i, j); }, single);
  write_grid(out, s, [&](int i, int j) { return s.ts_fac * s.recharge(i, j); }, single);
  write_grid(out, s, [&](int i, int j) {
    const double level = s.head(i, j) >= s.leak_bottom(i, j) ? s.head(i, j) : s.leak_bottom(i, j);
    return s.leakance(i, j) * (s.leak_stage(i, j) - level);
  }, single);
  write_grid(out, s, [&](int i, int j) { return s.storage(i, j) / (s.delx(i) * s.dely(j)); },
             single);
  // No step solved, or a steady step of no length, has no flow from storage; the change
  // of a fixed head that conducts nothing (now -9999.0) would otherwise be infinite.
  write_grid(out, s, [&](int i, int j) {
    if (s.delt == 0) return 0.0;
    return per_step((s.head_start(i, j) - s.head(i, j)) * s.storage(i, j), s.delt);
  });
  out.close();
}

}  // namespace flow
