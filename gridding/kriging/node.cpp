#include "gridding/kriging/node.h"

#include "gridding/search.h"

namespace kriging {

bool NodeWork::estimate(float xp, float yp, float& zp) {
  gridding::search(order_, nsel_, xp, yp, method_, xs_, ys_, zs_);
  fill_system(model_, nnb_, xp, yp, xs_, ys_, variogram_, a_, b_);
  if (!gausey(nnb_ + 1, a_, w_, b_)) return false;
  zp = ksave(nnb_, zs_, w_);
  return true;
}

}  // namespace kriging
