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
// counts the values written that are not finite, by the record that holds them.
struct Writer {
  common::OutFile& out;
  const bool single;
  NotFinite found;
  std::string record_name;  // of the values being written

  static void add(std::vector<std::string>& names, const std::string& name) {
    if (names.empty() || names.back() != name) names.push_back(name);
  }

  void note(double written) {
    if (std::isnan(written)) {
      ++found.not_a_number;
      add(found.not_a_number_in, record_name);
    } else if (std::isinf(written)) {
      ++found.infinite;
      add(found.infinite_in, record_name);
    }
  }

  // `keep_double`: a value that stays in double precision in every flow-field file.
  void real(common::FreeRecord& record, double value, bool keep_double = false) {
    if (!single || keep_double) {
      note(value);
      record << value;
      return;
    }
    int beyond_single = 0;
    const float stored = single_precision(value, beyond_single);
    note(stored);
    record << stored;
  }

  void write_real(double value, bool keep_double = false) {
    common::FreeRecord record;
    real(record, value, keep_double);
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

  Writer& operator[](std::string name) {
    record_name = std::move(name);
    return *this;
  }
};

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text += k + 1 == names.size() ? " and the " : ", the ";
    text += names[k];
  }
  return text;
}

}  // namespace

float single_precision(double value, int& beyond_single) {
  const float stored = static_cast<float>(value);
  if (std::isinf(stored)) ++beyond_single;
  return stored;
}

NotFinite stores(State& s, const FieldOptions& options) {
  s.field_name = options.name.empty() ? flow_field_name(s.model_name, s.kper) : options.name;
  const int well_period = options.well_period != 0 ? options.well_period : s.kper;
  const bool single = options.single_precision;
  double highest = 0, lowest = 0;
  head_range(s, highest, lowest);
  fluxes(s);

  common::OutFile out = s.files.open(s.field_name);
  Writer writer{out, single, {}, {}};
  out.free("ZEBDATA-2");
  out.free(s.mode);
  writer["elapsed time"].write_real(s.elapsed, true);
  out.free(s.nx);
  out.free(s.ny);
  writer["highest head"].write_real(highest, true);
  writer["lowest head"].write_real(lowest, true);
  for (int i = 1; i <= s.nx; ++i) writer["column widths"].write_real(s.delx(i));
  for (int j = 1; j <= s.ny; ++j) writer["row heights"].write_real(s.dely(j));

  const bool unconfined_1 = s.aq_type == 1;
  auto dry = [&](int i, int j) {
    return options.wet_at_bottom ? s.head(i, j) < s.bottom(i, j) : below_bottom(s, i, j);
  };
  writer["heads"].write_grid(s, [&](int i, int j) {
    return unconfined_1 && dry(i, j) ? missing_value : s.head(i, j);
  });
  writer["x-direction specific discharges"].write_grid(
      s, [&](int i, int j) { return s.flux_x(i, j); }, true);
  writer["y-direction specific discharges"].write_grid(
      s, [&](int i, int j) { return s.flux_y(i, j); }, true);
  writer["saturated thicknesses"].write_grid(s, [&](int i, int j) {
    if (s.aq_type == 0) return s.thickness(i, j);
    const double b = s.head(i, j) - s.bottom(i, j);
    return b == 0 && !options.wet_at_bottom ? -1.0 : b;
  });

  out.free(s.nwel);
  if (s.nwel != 0) {
    for (int w = 1; w <= s.nwel; ++w) {
      out.free(s.well_col(w));
      out.free(s.well_row(w));
      writer["well rates"].write_real(s.well_rate(w, well_period));
    }
  }
  writer["fixed sources"].write_grid(s, [&](int i, int j) { return s.fixed_source(i, j); });
  writer["recharge"].write_grid(s, [&](int i, int j) { return s.ts_fac * s.recharge(i, j); });
  writer["leakage"].write_grid(s, [&](int i, int j) {
    const double level = s.head(i, j) >= s.leak_bottom(i, j) ? s.head(i, j) : s.leak_bottom(i, j);
    return s.leakance(i, j) * (s.leak_stage(i, j) - level);
  });
  writer["storage coefficients"].write_grid(
      s, [&](int i, int j) { return s.storage(i, j) / (s.delx(i) * s.dely(j)); });
  // No step solved, or a steady step of no length (0, or 0/0 for a period of length 0
  // without steps), has no flow from storage; the change of a fixed head that conducts
  // nothing (now -9999.0) would otherwise be infinite or not a number. A cell that was dry
  // at the start of the step and is wet again filled from its bottom up, as the solver
  // counted it: its dry head is no level the water fell from.
  writer["flows from storage"].write_grid(s, [&](int i, int j) {
    if (s.delt == 0 || std::isnan(s.delt)) return 0.0;
    const double old_head = s.head_start(i, j) == dry_head ? s.bottom(i, j) : s.head_start(i, j);
    return per_step((old_head - s.head(i, j)) * s.storage(i, j), s.delt);
  }, true);
  out.close();
  return writer.found;
}

void warn_not_finite(const common::Warnings& warn, const std::string& file,
                     const NotFinite& found, bool single_precision) {
  if (found.infinite > 0) {
    warn(file, 0,
         common::counted(found.infinite, "value") + " beyond " +
             (single_precision ? "single" : "double") +
             " precision written as Infinity or -Infinity, in the " + listed(found.infinite_in));
  }
  if (found.not_a_number > 0) {
    const std::string values = found.not_a_number == 1
                                   ? "1 value that is not a number"
                                   : std::to_string(found.not_a_number) +
                                         " values that are not numbers";
    warn(file, 0,
         values + " (the results of values beyond double precision) written as NaN, in the " +
             listed(found.not_a_number_in));
  }
}

}  // namespace flow
