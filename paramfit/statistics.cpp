#include "paramfit/optimizer.h"

namespace paramfit {

// Residuals are observed minus calculated heads; ties keep the point read first.
void statistics(State& s) {
  auto residual = [&](int k) { return s.obs_head(k) - s.obs_hcalc(k); };
  const double r1 = residual(1);
  double sum = r1, sum_sq = r1 * r1;
  s.dev_min = s.dev_max = r1;
  s.dev_min_at = s.dev_max_at = 1;
  for (int k = 2; k <= s.nobs; ++k) {
    const double r = residual(k);
    sum += r;
    sum_sq += r * r;
    if (r < s.dev_min) {
      s.dev_min = r;
      s.dev_min_at = k;
    }
    if (r > s.dev_max) {
      s.dev_max = r;
      s.dev_max_at = k;
    }
  }
  s.dev_mean = sum / s.nobs;
  s.msd = sum_sq / s.nobs;
}

}  // namespace paramfit
