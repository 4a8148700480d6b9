#include <cmath>

#include "paramfit/optimizer.h"

namespace paramfit {

namespace {

// Initialisation: completes the fit list with the parameters it lacks, sets lambda and
// evaluates the start vector.
void initialise(State& s, const ModelRun& run, const Warn& warn) {
  int kk = s.nfit + 1;
  for (int j = 1; j <= s.npar; ++j) {
    int hits = 0;
    for (int k = 1; k <= s.nfit; ++k) {
      if (s.lista(k) == j) ++hits;
    }
    if (hits == 0) {
      s.lista(kk) = static_cast<std::int16_t>(j);
      ++kk;
    } else if (hits > 1) {
      warn("Improper permutation in LISTA");
    }
  }
  if (kk != s.npar + 1) warn("Improper permutation in LISTA");
  s.lambda = 5.0;
  mrqcof(s, s.par, s.alpha, s.beta, s.chisq, s.ssd, run);
  s.best_chisq = s.chisq;
  for (int j = 1; j <= s.npar; ++j) s.par_try(j) = s.par(j);
}

}  // namespace

void mrqmin(State& s, const ModelRun& run, const Warn& warn) {
  if (s.lambda < 0) initialise(s, run, warn);

  // Damped normal equations.
  const int nfit = s.nfit;
  for (int j = 1; j <= nfit; ++j) {
    for (int k = 1; k <= nfit; ++k) s.covar(j, k) = s.alpha(j, k);
    s.covar(j, j) = s.alpha(j, j) * (1 + s.lambda);
    s.step(j) = s.beta(j);
  }
  Vector solution;
  for (int j = 1; j <= nfit; ++j) solution(j) = s.step(j);
  gaussj(s.covar, nfit, solution, warn);
  if (s.lambda == 0) return;

  bool finite = true;
  for (int j = 1; j <= nfit; ++j) {
    s.step(j) = solution(j);
    const int p = s.lista(j);
    s.par_try(p) = s.par(p) + s.step(j);
    if (!std::isfinite(s.par_try(p))) finite = false;
  }
  if (!finite) {
    // A singular system gives no trial vector: running the model with it would leave
    // not-a-number heads for every later run. The step counts as rejected.
    s.lambda *= s.lambda_factor;
    s.chisq = s.best_chisq;
    return;
  }

  mrqcof(s, s.par_try, s.covar, s.step, s.chisq, s.ssd, run);
  if (s.chisq < s.best_chisq) {
    s.lambda /= s.lambda_factor;
    s.best_chisq = s.chisq;
    for (int j = 1; j <= nfit; ++j) {
      for (int k = 1; k <= nfit; ++k) s.alpha(j, k) = s.covar(j, k);
      s.beta(j) = s.step(j);
      const int p = s.lista(j);
      s.par(p) = s.par_try(p);
    }
  } else {
    s.lambda *= s.lambda_factor;
    s.chisq = s.best_chisq;
  }
}

}  // namespace paramfit
