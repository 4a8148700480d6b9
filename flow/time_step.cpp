/*
 * Supplies the time loop with step lengths that grow by tmult, a recharge factor interpolated in
 * the time series at the middle of the step, and the step's sources. build_sources reads ts_fac,
 * so a step's factor is updated before its sources are built; update_ts_factor reads elapsed and
 * delt, which must already hold the step's end and length.
 */
#include "flow/time_step.h"

#include "common/power.h"
#include "common/textin.h"

namespace flow {

namespace {

// A series that does not reach a step keeps the factor of the step before, which before
// any step is 0: a series that starts late gives no recharge until it starts.
void tell_outside_series(State& s, double day, const common::Warnings& warn) {
  // The flag is set before the warning, so one state warns at most once.
  if (s.ts_outside_told != 0) return;
  s.ts_outside_told = 1;
  const std::string factor = common::shortest(s.ts_fac);
  const std::string kept =
      s.kper == 1 && s.kstep == 1
          ? "takes the recharge factor " + factor +
                " that the run starts with (a later step outside the series keeps the factor "
                "of the step before it)"
          : "keeps the recharge factor of the step before, " + factor +
                " (as does every later step outside the series)";
  warn(common::shown_file_name(s.model_name), 0,
       "the middle of time step " + std::to_string(s.kstep) + " of stress period " +
           std::to_string(s.kper) + " (day " + common::rounded(day, 6) +
           ") lies in no interval of the time series, so the step " + kept +
           "; give time-series points in increasing time that span the whole simulated time");
}

}  // namespace

double first_step_length(const State& s) { return first_step_length(s, s.kper); }

double first_step_length(const State& s, int period) {
  if (s.tmult == 1) return s.period_len(period) / s.nstep;
  // Inverts the geometric sum: a period of 70, tmult 2 and nstep 3 give 70*(1-2)/(1-8) = 10, so
  // the steps are 10, 20 and 40.
  return s.period_len(period) * (1 - s.tmult) / (1 - common::ipow(s.tmult, s.nstep));
}

bool steps_have_length(const State& s, int period) {
  double delt = first_step_length(s, period);
  for (int k = 1; k <= s.nstep; ++k) {
    if (k > 1) delt = delt * s.tmult;
    // The negated test also rejects a length that is not a number.
    if (!(delt > 0)) return false;
    if (s.tmult >= 1) break;  // the steps grow: the first is the shortest
  }
  return true;
}

void update_ts_factor(State& s, const common::Warnings& warn) {
  if (s.ts_switch == 0) {
    s.ts_fac = 1;
    return;
  }
  if (s.ts_switch != 1) return;
  // elapsed is the end of the step: elapsed 172800 s with delt 86400 s gives day 1.5.
  const double t = (s.elapsed - 0.5 * s.delt) * days_per_second;
  for (int k = 1; k <= s.nts - 1; ++k) {
    // The first interval holding t wins, so a time on a shared point takes the earlier interval;
    // fewer than two points leave the loop empty and lead to the warning.
    if (s.ts_time(k) <= t && t <= s.ts_time(k + 1)) {
      s.ts_fac = s.ts_factor(k) + (s.ts_factor(k + 1) - s.ts_factor(k)) * (t - s.ts_time(k)) /
                                      (s.ts_time(k + 1) - s.ts_time(k));
      return;
    }
  }
  tell_outside_series(s, t, warn);
}

void build_sources(State& s) {
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      s.head_start(i, j) = s.head(i, j);
      s.source(i, j) = s.ts_fac * s.recharge(i, j) + s.fixed_source(i, j);
    }
  }
  if (s.nwel != 0) {
    for (int w = 1; w <= s.nwel; ++w) {
      s.source(s.well_col(w), s.well_row(w)) += s.well_rate(w, s.kper);
    }
  }
}

}  // namespace flow
