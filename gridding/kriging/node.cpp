#include "gridding/kriging/node.h"

#include <cmath>

#include "gridding/search.h"

namespace kriging {

NodeWork::Outcome NodeWork::estimate(float xp, float yp, float& zp) {
  gridding::search(order_, nsel_, xp, yp, method_, xs_, ys_, zs_);
  fill_system(model_, nnb_, xp, yp, xs_, ys_, variogram_, a_, b_);
  if (!gausey(nnb_ + 1, a_, w_, b_)) return Outcome::singular;
  // A variogram term or sill that overflows single precision (h^expo of far points, the
  // variance of huge values) fills the system with infinities, whatever the true
  // estimate: the node gets no value, as one whose system cannot be solved.
  const float z = ksave(nnb_, zs_, w_);
  if (!std::isfinite(z)) return Outcome::not_finite;
  zp = z;
  return Outcome::estimated;
}

}  // namespace kriging
