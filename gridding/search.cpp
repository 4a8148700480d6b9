#include "gridding/search.h"

#include <algorithm>
#include <array>
#include <climits>
#include <stdexcept>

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
  return static_cast<int>(std::max<long long>(ntot, INT_MIN));
}

int search(DistanceOrder& order, int nsel, float xp, float yp, int method, NeighbourArray& xs,
           NeighbourArray& ys, NeighbourArray& zs) {
  const Points& pts = order.points();
  const int ntot = search_target(nsel, pts.npts, method);
  if (ntot > max_neighbours) {
    throw std::length_error("search: more neighbours than the neighbour arrays hold");
  }
  order.start(xp, yp);
  if (ntot <= 0) return 0;

  // The selection list, in the order of selection.
  std::array<int, max_neighbours + 1> sel{};
  int nlist = 0;
  auto listed = [&](int p) {
    for (int n = 1; n <= nlist; ++n) {
      if (sel[n] == p) return true;
    }
    return false;
  };

  if (method == method_nearest || method == method_nearest_uncapped) {
    visit_nearest_first(
        order, [&](int) { return nlist < ntot; },
        [&](int p) {
          sel[++nlist] = p;
          return nlist < ntot;
        });
  } else {
    SectorCounts counts(method, nsel);
    if (order.ascending()) counts.bound(order.box(), xp, yp);
    auto sector_of = [&](int p) { return sector(method, pts.x(p), pts.y(p), xp, yp); };
    visit_nearest_first(
        order, [&](int p) { return counts.open(sector_of(p)); },
        [&](int p) {
          const int s = sector_of(p);
          if (counts.open(s)) {
            counts.take(s);
            sel[++nlist] = p;
          }
          return nlist < ntot && !(order.ascending() && counts.finished(order.dist(p)));
        });
    // Sectors with too few points are made up by the nearest points not yet taken.
    if (nlist < ntot) {
      visit_nearest_first(
          order, [&](int p) { return !listed(p); },
          [&](int p) {
            if (!listed(p)) sel[++nlist] = p;
            return nlist < ntot;
          });
    }
  }

  for (int n = 1; n <= ntot; ++n) {
    xs(n) = pts.x(sel[n]);
    ys(n) = pts.y(sel[n]);
    zs(n) = pts.z(sel[n]);
  }
  return ntot;
}

}  // namespace gridding
