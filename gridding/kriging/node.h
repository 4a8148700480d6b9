// The estimate of one grid node that is not an exact hit: its neighbours, its kriging
// system, the solution and the weighted sum.
#pragma once

#include "gridding/distance_order.h"
#include "gridding/kriging/answers.h"
#include "gridding/kriging/solver.h"
#include "gridding/kriging/system.h"

namespace kriging {

// The settings of the run and the work arrays of one node, allocated once and rebuilt
// completely for every node.
class NodeWork {
 public:
  // `order` visits the data points by distance from each node.
  NodeWork(gridding::DistanceOrder& order, const Answers& answers, int nnb,
           const Variogram& variogram)
      : order_(order), nsel_(answers.nsel), method_(answers.method), model_(answers.model),
        nnb_(nnb), variogram_(variogram) {}

  enum class Outcome {
    estimated,
    singular,    // no row exchange solves the node's system
    not_finite,  // variogram values or the estimate beyond single precision
  };
  // Estimates the node (xp, yp) into zp; zp stays unchanged unless the outcome is
  // `estimated`.
  Outcome estimate(float xp, float yp, float& zp);

 private:
  gridding::DistanceOrder& order_;
  int nsel_, method_, model_, nnb_;
  Variogram variogram_;
  Neighbours xs_, ys_, zs_;
  Matrix a_;
  Vector b_, w_;
};

}  // namespace kriging
