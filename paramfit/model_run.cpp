#include "paramfit/model_run.h"

#include <cmath>

#include "common/error.h"
#include "flow/conductance.h"
#include "flow/matrix.h"
#include "flow/solver.h"
#include "flow/time_step.h"
#include "paramfit/panel.h"

namespace paramfit {

namespace {

const flow::CellTests threshold_tests{.thresholds = true};

double zoned(const State& s, int g, int i, int j, const Vector& par, double as_read) {
  if (!takes_part(s, g)) return as_read;
  const int z = s.group[g].zone(i, j);
  return z > 0 ? par(group_offset(s, g) + z) : as_read;
}

// Largest head change of the outer iteration over every cell.
double largest_change(const flow::State& f) {
  double largest = flow::no_change;
  for (int i = 1; i <= f.nx; ++i) {
    for (int j = 1; j <= f.ny; ++j) {
      const double d = std::fabs(f.head(i, j) - f.head_prev(i, j));
      if (d > largest) largest = d;
    }
  }
  return largest;
}

}  // namespace

void apply_zones(State& s, const Vector& par) {
  flow::State& f = s.flow;
  for (int j = 1; j <= f.ny; ++j) {
    for (int i = 1; i <= f.nx; ++i) {
      f.transm(i, j) = zoned(s, 1, i, j, par, s.transm_read(i, j));
      f.fixed_source(i, j) = zoned(s, 2, i, j, par, s.fixed_source_read(i, j));
      s.recharge_zoned(i, j) = zoned(s, 3, i, j, par, s.recharge_read(i, j));
      s.leakance_zoned(i, j) = zoned(s, 4, i, j, par, s.leakance_read(i, j));
    }
  }
}

void pcg(Terminal& t, State& s, flow::CellVector& piv, flow::CellVector& zvec, int precond) {
  flow::State& f = s.flow;
  const flow::InnerOptions inner_options{.tests = threshold_tests, .panel = proto};
  const int max_outer = f.max_outer;
  flow::Solve failed = flow::Solve::not_converged;
  for (f.n_outer = 1; f.n_outer <= max_outer; ++f.n_outer) {
    f.n_inner = 0;
    for (int j = 1; j <= f.ny; ++j)
      for (int i = 1; i <= f.nx; ++i) f.head_prev(i, j) = f.head(i, j);
    flow::trans(f, flow::Smoothing{s.resid_thick});
    flow::matrix(f, piv, zvec, precond, threshold_tests);
    const flow::Inner inner = flow::inner_iterations(t.console, f, piv, zvec, precond, inner_options);
    if (!flow::heads_finite(f)) {
      failed = flow::Solve::heads_not_finite;
      break;
    }
    if (inner == flow::Inner::breakdown) {
      failed = flow::Solve::broke_down;
      break;
    }
    if (inner == flow::Inner::converged_at_once) return;
    if (max_outer > 1 && largest_change(f) <= f.head_crit) return;
  }
  common::locate(t.console, 21, 25);
  t.console.free(" NO CONVERGE REACHED! PROGRAM STOPS.");
  const std::string pass =
      s.iter == 0 ? "a model run before the first optimization pass"
                  : "a model run of optimization pass " + std::to_string(s.iter);
  throw common::ProgramStop(common::exit_numerical,
                            pass + ", " + flow::step_name(f.kper, f.kstep) + ": " +
                                flow::failure(f, failed) + "; the run stops");
}

void result(Terminal& t, State& s, const Vector& par, Vector& heads,
            const common::Warnings& warn) {
  flow::State& f = s.flow;
  apply_zones(s, par);
  for (int j = 1; j <= f.ny; ++j) {
    for (int i = 1; i <= f.nx; ++i) {
      f.recharge(i, j) = f.delx(i) * s.recharge_zoned(i, j) * f.dely(j);
      f.leakance(i, j) = f.delx(i) * s.leakance_zoned(i, j) * f.dely(j);
    }
  }
  // Every step is solved as a steady state with its own sources; the earlier steps only
  // lead the heads towards the last one.
  f.elapsed = 0;
  for (f.kper = 1; f.kper <= f.nper; ++f.kper) {
    f.delt = flow::first_step_length(f);
    for (f.kstep = 1; f.kstep <= f.nstep; ++f.kstep) {
      // Growing here rather than after the step leaves delt at the length of the last step
      // solved, which the flow from storage of the flow-field file divides by.
      if (f.kstep > 1) f.delt = f.delt * f.tmult;
      f.elapsed = f.elapsed + f.delt;
      flow::update_ts_factor(f, warn);
      flow::build_sources(f);
      f.n_inner = 0;
      // pcg assembles the system itself at the start of every outer iteration, from
      // nothing an assembly here would leave behind, so none is done here.
      pcg(t, s, s.piv, s.zvec, s.settings.precond);
    }
  }
  for (int k = 1; k <= s.nobs; ++k) {
    const int i = s.obs_col(k), j = s.obs_row(k);
    heads(k) = s.obs_w1(k) * f.head(i, j) - s.obs_w2(k) * f.head(i + 1, j) -
               s.obs_w3(k) * f.head(i, j + 1) + s.obs_w4(k) * f.head(i + 1, j + 1);
    s.obs_hcalc(k) = heads(k);
  }
}

}  // namespace paramfit
