// The neighbour choice by quadrants or octants that kriging and tringrid share: up to nsel
// points per sector, nearest first, then the nearest points not yet listed up to the full
// count.
#pragma once

#include <span>

#include "gridding/distance_order.h"

namespace gridding {

struct SectorSelection {
  int method;        // method_quadrants or method_octants
  int nsel;          // points per sector
  int ntot;          // points to list: at least 1, and no more than there are to list
  int excluded = 0;  // the data point at the centre, never listed; 0 for none
  // For an order by distance only (Key::distance): the pass through the sectors ends as
  // soon as every sector is full or reaches no farther than the point just visited. The
  // list stays the same; the walk is shorter.
  bool early_stop = false;
};

// True when p is among list[1..count].
inline bool listed(std::span<const int> list, int count, int p) {
  for (int n = 1; n <= count; ++n) {
    if (list[n] == p) return true;
  }
  return false;
}

// Lists the neighbours of the centre (xc, yc), for which `order` has been started, in
// list[1..selection.ntot] in the order of selection; returns how many it listed. A point
// on the centre (other than the excluded one) counts in octant 1; a point without a sector
// (coordinates that are not numbers) is listed only by the fill-up.
int select_by_sectors(DistanceOrder& order, float xc, float yc, const SectorSelection& selection,
                      std::span<int> list);

}  // namespace gridding
