// Neighbour points of every data point for its derivative estimate: the nearest ones, or
// the nearest ones per quadrant or octant made up to the full count by the nearest
// remaining ones, and never all on one line through the data point.
#include <array>
#include <string>
#include <vector>

#include "common/textout.h"
#include "gridding/qsort.h"
#include "gridding/sectors.h"
#include "gridding/tringrid/estimator.h"

namespace tringrid {

namespace {

void fail(common::Console& console, std::string_view error, int ndp, int ncp,
          Slice<int> near_pts) {
  using common::fmt_int;
  error_message(console, error, "   NDP =" + fmt_int(ndp, 5) + "     NCP =" + fmt_int(ncp, 5),
                "IDCLDP");
  near_pts(1) = 0;
}

double sq(double v) { return v * v; }

}  // namespace

void idcldp(common::Console& console, int ndp, Coords xd, Coords yd, int ncp,
            Slice<int> near_pts, int method, int nsel) {
  if (ndp < 2 || ncp < 1 || ncp > max_neighbours || ncp >= ndp) {
    fail(console, " ***   IMPROPER INPUT PARAMETER VALUE(S).", ndp, ncp, near_pts);
    return;
  }
  const bool by_sectors =
      method == gridding::method_quadrants || method == gridding::method_octants;

  std::vector<float> dist_store(ndp);
  std::vector<int> order_store(ndp);
  const Slice<float> dist(dist_store.data(), ndp);
  Slice<int> order(order_store.data(), ndp);
  std::array<int, max_neighbours + 1> chosen{};  // chosen(1..ncp)

  for (int p = 1; p <= ndp; ++p) {
    const float x1 = xd(p), y1 = yd(p);
    for (int i = 1; i <= ndp; ++i) dist(i) = float(sq(xd(i) - double(x1)) + sq(yd(i) - double(y1)));
    dist(p) = 1.0e30f;  // the point itself sorts last
    // The nearest methods need only the first ncp places of the order.
    gridding::qsort(ndp, dist, order, by_sectors ? ndp : ncp);

    int taken = 0;
    if (by_sectors) {
      gridding::SectorCounts counts(method, nsel);
      for (int k = 1; k <= ndp && taken < ncp; ++k) {
        const int l = order(k);
        if (l == p) continue;
        const int s = gridding::sector(method, xd(l), yd(l), x1, y1);
        if (!counts.open(s)) continue;
        counts.take(s);
        chosen[++taken] = l;
      }
      // Sectors with too few points are made up by the nearest remaining points.
      for (int k = 1; k <= ndp && taken < ncp; ++k) {
        const int l = order(k);
        bool listed = l == p;
        for (int c = 1; c <= taken && !listed; ++c) listed = chosen[c] == l;
        if (!listed) chosen[++taken] = l;
      }
    } else {
      for (taken = 1; taken <= ncp; ++taken) chosen[taken] = order(taken);
    }

    // The estimate needs two neighbours off one line through the point.
    const double dx1 = xd(chosen[1]) - double(x1), dy1 = yd(chosen[1]) - double(y1);
    bool collinear = true;
    for (int c = 2; c <= ncp && collinear; ++c) {
      const double dx2 = xd(chosen[c]) - double(x1), dy2 = yd(chosen[c]) - double(y1);
      collinear = dy2 * dx1 == dx2 * dy1;
    }
    if (collinear) {
      // The nearest point off that line replaces the farthest chosen one.
      int nearest_off = 0;
      for (int q = 1; q <= ndp; ++q) {
        bool listed = q == p;
        for (int c = 1; c <= ncp && !listed; ++c) listed = chosen[c] == q;
        if (listed) continue;
        const double dx = xd(q) - double(x1), dy = yd(q) - double(y1);
        if (dy * dx1 == dx * dy1) continue;
        if (nearest_off == 0 || dist(q) < dist(nearest_off)) nearest_off = q;
      }
      if (nearest_off == 0) {
        fail(console, " ***   ALL COLLINEAR DATA POINTS.", ndp, ncp, near_pts);
        return;
      }
      int farthest = 1;
      for (int c = 2; c <= ncp; ++c) {
        if (dist(chosen[c]) > dist(chosen[farthest])) farthest = c;
      }
      chosen[farthest] = nearest_off;
    }

    for (int c = 1; c <= ncp; ++c) near_pts((p - 1) * ncp + c) = chosen[c];
  }
}

}  // namespace tringrid
