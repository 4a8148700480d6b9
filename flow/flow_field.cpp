#include "flow/flow_field.h"

#include <cmath>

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

// Writes values in double precision, or rounded to single precision and written as such;
// counts the finite values that single precision cannot hold (written as infinities).
struct Writer {
  common::OutFile& out;
  const bool single;
  int beyond_single = 0;

  // `keep_double`: a value that stays in double precision in every flow-field file.
  void real(common::FreeRecord& record, double value, bool keep_double = false) {
    if (!single || keep_double) {
      record << value;
      return;
    }
    record << single_precision(value, beyond_single);
  }

  void write_real(double value) {
    common::FreeRecord record;
    real(record, value);
    out.record(record.str());
  }

  // One record per row, top row first.
  template <class Value>
  void write_grid(const State& s, Value value, bool keep_double = false) {
    for (int j = 1; j <= s.ny; ++j) {
      common::FreeRecord record;
      for (int i = 1; i <= s.nx; ++i) real(record, static_cast<double>(value(i, j)), keep_double);
      out.record(record.str());
    }
  }
};

}  // namespace

float single_precision(double value, int& beyond_single) {
  const float stored = static_cast<float>(value);
  if (std::isfinite(value) && !std::isfinite(stored)) ++beyond_single;
  return stored;
}

int stores(State& s, const FieldOptions& options) {
  s.field_name = options.name.empty() ? flow_field_name(s.model_name, s.kper) : options.name;
  const int well_period = options.well_period != 0 ? options.well_period : s.kper;
  const bool single = options.single_precision;
  double highest = 0, lowest = 0;
  head_range(s, highest, lowest);
  fluxes(s);

  common::OutFile out = s.files.open(s.field_name);
  Writer writer{out, single};
  out.free("ZEBDATA-2");
  out.free(s.mode);
  out.free(s.elapsed);
  out.free(s.nx);
  out.free(s.ny);
  out.free(highest);
  out.free(lowest);
  for (int i = 1; i <= s.nx; ++i) writer.write_real(s.delx(i));
  for (int j = 1; j <= s.ny; ++j) writer.write_real(s.dely(j));

  const bool unconfined_1 = s.aq_type == 1;
  auto dry = [&](int i, int j) {
    return options.wet_at_bottom ? s.head(i, j) < s.bottom(i, j) : below_bottom(s, i, j);
  };
  writer.write_grid(s, [&](int i, int j) {
    return unconfined_1 && dry(i, j) ? missing_value : s.head(i, j);
  });
  writer.write_grid(s, [&](int i, int j) { return s.flux_x(i, j); }, true);
  writer.write_grid(s, [&](int i, int j) { return s.flux_y(i, j); }, true);
  writer.write_grid(s, [&](int i, int j) {
    if (s.aq_type == 0) return s.thickness(i, j);
    const double b = s.head(i, j) - s.bottom(i, j);
    return b == 0 && !options.wet_at_bottom ? -1.0 : b;
  });

  out.free(s.nwel);
  if (s.nwel != 0) {
    for (int w = 1; w <= s.nwel; ++w) {
      out.free(s.well_col(w));
      out.free(s.well_row(w));
      writer.write_real(s.well_rate(w, well_period));
    }
  }
  writer.write_grid(s, [&](int i, int j) { return s.fixed_source(i, j); });
  writer.write_grid(s, [&](int i, int j) { return s.ts_fac * s.recharge(i, j); });
  writer.write_grid(s, [&](int i, int j) {
    const double level = s.head(i, j) >= s.leak_bottom(i, j) ? s.head(i, j) : s.leak_bottom(i, j);
    return s.leakance(i, j) * (s.leak_stage(i, j) - level);
  });
  writer.write_grid(s, [&](int i, int j) { return s.storage(i, j) / (s.delx(i) * s.dely(j)); });
  // No step solved, or a steady step of no length (0, or 0/0 for a period of length 0
  // without steps), has no flow from storage; the change of a fixed head that conducts
  // nothing (now -9999.0) would otherwise be infinite or not a number.
  writer.write_grid(s, [&](int i, int j) {
    if (s.delt == 0 || std::isnan(s.delt)) return 0.0;
    return per_step((s.head_start(i, j) - s.head(i, j)) * s.storage(i, j), s.delt);
  }, true);
  out.close();
  return writer.beyond_single;
}

}  // namespace flow
