/*
 * Sizes a node's neighbour list from the method and point count, starts the distance order at the
 * node, fills the list nearest first or sector by sector, and copies the chosen points'
 * coordinates and values out.
 */
#include "gridding/search.h"

#include <algorithm>
#include <array>
#include <climits>
#include <stdexcept>

#include "gridding/sector_selection.h"

namespace gridding {

int search_target(int nsel, int npts, int method) {
  long long ntot = 0;
  if (method == method_nearest || method == method_nearest_uncapped) {
    ntot = nsel;
  } else if (method == method_quadrants) {
    ntot = 4LL * nsel;
  } else if (method == method_octants) {
    ntot = 8LL * nsel;
  }
  if (ntot > npts) ntot = npts;
  // A negative nsel can make 4·nsel or 8·nsel fall below INT_MIN; clamping keeps the cast from
  // wrapping.
  return static_cast<int>(std::max<long long>(ntot, INT_MIN));
}

int search(DistanceOrder& order, int nsel, float xp, float yp, int method, NeighbourArray& xs,
           NeighbourArray& ys, NeighbourArray& zs) {
  const Points& pts = order.points();
  const int ntot = search_target(nsel, pts.npts, method);
  // sel holds indices 1..max_neighbours, so a larger target is refused before anything is written.
  if (ntot > max_neighbours) {
    throw std::length_error("search: more neighbours than the neighbour arrays hold");
  }
  order.start(xp, yp);
  if (ntot <= 0) return 0;

  // The selection list, in the order of selection.
  std::array<int, max_neighbours + 1> sel{};
  if (method == method_nearest || method == method_nearest_uncapped) {
    int nlist = 0;
    visit_nearest_first(
        order, [&](int) { return nlist < ntot; },
        [&](int p) {
          sel[++nlist] = p;
          return nlist < ntot;
        });
  } else {
    // The keys are distances: the pass through the sectors may stop early.
    const SectorSelection selection = {
        .method = method, .nsel = nsel, .ntot = ntot, .early_stop = true};
    select_by_sectors(order, xp, yp, selection, sel);
  }

  // Position n of the output holds the n-th point selected.
  for (int n = 1; n <= ntot; ++n) {
    xs(n) = pts.x(sel[n]);
    ys(n) = pts.y(sel[n]);
    zs(n) = pts.z(sel[n]);
  }
  return ntot;
}

}  // namespace gridding
