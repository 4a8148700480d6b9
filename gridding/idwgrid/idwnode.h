// The inverse-distance estimate of idwgrid for one grid node.
#pragma once

#include "gridding/distance_order.h"

namespace gridding {

// Estimates the node (xp, yp) as the mean of the selected points' values weighted by their
// distance raised to -power: the nsel nearest points (methods 1 and 4; all points when
// there are fewer), or up to nsel nearest points of each quadrant (2) or octant (3), with
// no fill-up. A point on the node gives its value unchanged: with method 3 always, with
// the other methods when its weight d^power is 0 (power above 0). zp is left as it is when
// no point is taken (nsel 0, no points, or a method outside 1 to 4); the result is true
// when zp got a value. power must not be negative: the weights are undefined there.
bool idwnode(DistanceOrder& order, int nsel, float xp, float yp, float& zp, float power,
             int method);

}  // namespace gridding
