#include "gridding/idwgrid/idwnode.h"

#include <algorithm>
#include <cmath>

#include "gridding/sectors.h"

namespace gridding {

bool idwnode(DistanceOrder& order, int nsel, float xp, float yp, float& zp, float power,
             int method) {
  if (method < method_nearest || method > method_nearest_uncapped) return false;
  const Points& pts = order.points();
  order.start(xp, yp);

  // Sums of the weighted values and of the weights, in double precision.
  double s1 = 0, s2 = 0;
  bool hit = false;
  // Takes point p into the sums; false when the node lies on it (its weight is 0).
  auto weigh = [&](int p) {
    const double d = order.dist(p);
    // The square of a single-precision distance is exact in double precision, and so is
    // what pow returns for it; the common power 2 needs no pow.
    const float w = static_cast<float>(power == 2 ? d * d : std::pow(d, power));
    if (w == 0) {
      zp = pts.z(p);
      hit = true;
      return false;
    }
    s1 += pts.z(p) / static_cast<double>(w);
    s2 += 1 / static_cast<double>(w);
    return true;
  };

  if (method == method_nearest || method == method_nearest_uncapped) {
    // No point lies beyond the npts sorted ones.
    const int m = std::min(nsel, pts.npts);
    int taken = 0;
    if (m > 0) {
      visit_nearest_first(
          order, [&](int) { return taken < m; },
          [&](int p) {
            ++taken;
            return weigh(p) && taken < m;
          });
    }
  } else {
    SectorCounts counts(method, nsel);
    if (order.ascending()) counts.bound(order.box(), xp, yp);
    auto on_node = [&](int p) {
      return method == method_octants && on_centre(pts.x(p), pts.y(p), xp, yp);
    };
    auto sector_of = [&](int p) { return sector(method, pts.x(p), pts.y(p), xp, yp); };
    visit_nearest_first(
        order, [&](int p) { return on_node(p) || counts.open(sector_of(p)); },
        [&](int p) {
          if (on_node(p)) {
            zp = pts.z(p);
            hit = true;
            return false;
          }
          const int s = sector_of(p);
          if (counts.open(s)) {
            if (!weigh(p)) return false;
            counts.take(s);
          }
          return !(order.ascending() && counts.finished(order.dist(p)));
        });
  }
  if (hit) return true;
  if (s2 == 0) return false;
  zp = static_cast<float>(s1 / s2);
  return true;
}

}  // namespace gridding
