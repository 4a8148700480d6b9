// Neighbour selection of kriging: the nearest points, or the nearest points of each
// quadrant or octant around the node made up to a fixed total by the nearest of the rest.
#pragma once

#include "common/grid.h"
#include "gridding/distance_order.h"
#include "gridding/sectors.h"

namespace gridding {

// Neighbours a kriging system holds at most.
constexpr int max_neighbours = 50;
using NeighbourArray = common::Array1<float, 1, max_neighbours>;

// The number of neighbours search() selects: nsel for methods 1 and 4, 4·nsel for
// quadrants, 8·nsel for octants, 0 for any other method; at most npts.
int search_target(int nsel, int npts, int method);

// Selects the neighbours of the node (xp, yp) and copies their coordinates and values,
// in the order of selection, into positions 1..ntot of xs, ys, zs; returns ntot
// (search_target(), or 0 when that is negative). With quadrants or octants at most nsel
// points are taken from each sector, nearest first, and the list is then filled up with
// the nearest points not yet in it. A point on the node counts in octant 1; a point
// without an octant (coordinates that are not numbers) is taken only by the fill-up.
// The caller keeps ntot within max_neighbours.
int search(DistanceOrder& order, int nsel, float xp, float yp, int method, NeighbourArray& xs,
           NeighbourArray& ys, NeighbourArray& zs);

}  // namespace gridding
