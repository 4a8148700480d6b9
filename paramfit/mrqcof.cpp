#include "paramfit/optimizer.h"

namespace paramfit {

namespace {

// Bounds switch 1: every parameter clipped to its zone's bounds (lower first, so a lower
// bound above the upper one ends at the upper). Otherwise transmissivities must stay
// positive and leakage factors not negative; offending values return to their start.
void apply_range_rules(State& s, Vector& par) {
  if (s.bounds_sw == 1) {
    for (int g = 1; g <= n_groups; ++g) {
      if (!takes_part(s, g)) continue;
      const int offset = group_offset(s, g);
      for (int z = 1; z <= s.group[g].nzone; ++z) {
        s.bound_lo(offset + z) = s.group[g].lower(z);
        s.bound_hi(offset + z) = s.group[g].upper(z);
      }
    }
    for (int i = 1; i <= s.npar; ++i) {
      if (par(i) < s.bound_lo(i)) par(i) = s.bound_lo(i);
      if (par(i) > s.bound_hi(i)) par(i) = s.bound_hi(i);
    }
    return;
  }
  if (takes_part(s, 1)) {
    for (int z = 1; z <= s.group[1].nzone; ++z) {
      if (par(z) <= 0) par(z) = s.par_start(z);
    }
  }
  if (takes_part(s, 4)) {
    const int offset = group_offset(s, 4);
    for (int z = 1; z <= s.group[4].nzone; ++z) {
      if (par(offset + z) < 0) par(offset + z) = s.par_start(offset + z);
    }
  }
}

// A parameter of groups 2 to 4 that is exactly 0 has no relative perturbation; it is
// perturbed by par_factor as an absolute step instead.
bool absolute_step(const State& s, const Vector& par, int j) {
  return par(j) == 0 && j > s.group_base[2];
}

}  // namespace

void mrqcof(State& s, Vector& par, Matrix& alpha, Vector& beta, double& chisq, double& ssd,
            const ModelRun& run) {
  const int nfit = s.nfit, npar = s.npar, nobs = s.nobs;
  for (int j = 1; j <= nfit; ++j) {
    for (int k = 1; k <= j; ++k) alpha(j, k) = 0;
    beta(j) = 0;
  }
  chisq = 0;
  ssd = 0;
  apply_range_rules(s, par);

  // Forward differences: one run per parameter, each starting from the heads of the run
  // before, then the unperturbed run, whose heads stay in the flow state.
  const double factor = 1 + s.par_factor;
  for (int j = 1; j <= npar; ++j) {
    for (int k = 1; k <= npar; ++k) s.par_pert(k) = par(k);
    s.par_pert(j) = absolute_step(s, par, j) ? par(j) + s.par_factor : par(j) * factor;
    run(s.par_pert, s.calc_head);
    for (int i = 1; i <= nobs; ++i) s.pert_head(i, j) = s.calc_head(i);
  }
  run(par, s.calc_head);
  for (int j = 1; j <= npar; ++j) {
    const double scale =
        absolute_step(s, par, j) ? 1 / s.par_factor : 1 / (s.par_factor * par(j));
    for (int i = 1; i <= nobs; ++i) {
      s.deriv(i, j) = (s.pert_head(i, j) - s.calc_head(i)) * scale;
    }
  }

  for (int i = 1; i <= nobs; ++i) {
    const double weight = 1 / (s.sigma(i) * s.sigma(i));
    const double dy = s.obs_head(i) - s.calc_head(i);
    for (int j = 1; j <= nfit; ++j) {
      const double t = s.deriv(i, s.lista(j)) * weight;
      for (int k = 1; k <= j; ++k) alpha(j, k) += t * s.deriv(i, s.lista(k));
      beta(j) += dy * t;
    }
    ssd += dy * dy;
    chisq += dy * dy * weight;
  }
  for (int j = 2; j <= nfit; ++j) {
    for (int k = 1; k <= j - 1; ++k) alpha(k, j) = alpha(j, k);
  }
}

}  // namespace paramfit
