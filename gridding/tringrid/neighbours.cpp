// Neighbour points of every data point for its derivative estimate: the nearest ones, or
// the nearest ones per quadrant or octant made up to the full count by the nearest
// remaining ones, and never all on one line through the data point.
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/textout.h"
#include "gridding/distance_order.h"
#include "gridding/sector_selection.h"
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

}  // namespace

void idcldp(common::Console& console, int ndp, Coords xd, Coords yd, int ncp,
            Slice<int> near_pts, int method, int nsel, Path path) {
  if (ndp < 2 || ncp < 1 || ncp > max_neighbours || ncp >= ndp) {
    fail(console, " ***   IMPROPER INPUT PARAMETER VALUE(S).", ndp, ncp, near_pts);
    return;
  }
  if (ndp > max_points) throw std::length_error("idcldp: more data points than it can order");
  const bool by_sectors =
      method == gridding::method_quadrants || method == gridding::method_octants;

  const auto points = std::make_unique<gridding::Points>();
  points->npts = ndp;
  for (int p = 1; p <= ndp; ++p) {
    points->x(p) = xd(p);
    points->y(p) = yd(p);
  }
  // Every data point sorts the others by squared distance with the index sort, itself
  // last (key 1e30). The reference path forms every key and sorts them all; the fast one
  // searches buckets ring by ring outwards and visits the points in the index sort's own
  // order as far as the choice reads it, running the sort where equal keys could matter.
  gridding::DistanceOrder order(*points,
                                path == Path::reference ? gridding::Selection::full_sort
                                                        : gridding::Selection::indexed,
                                gridding::Key::squared_distance);
  std::array<int, max_neighbours + 1> chosen{};  // chosen(1..ncp)

  for (int p = 1; p <= ndp; ++p) {
    const float x1 = xd(p), y1 = yd(p);
    order.start(x1, y1, p);
    if (by_sectors) {
      const gridding::SectorSelection selection = {
          .method = method, .nsel = nsel, .ntot = ncp, .excluded = p};
      gridding::select_by_sectors(order, x1, y1, selection, chosen);
    } else {
      // The key 1e30 sorts the point itself last only while the others lie less than 1e15
      // away; farther apart it could come first, and as its own neighbour it would make
      // every list look collinear. It is never taken.
      int taken = 0;
      gridding::visit_nearest_first(
          order, [&](int l) { return l != p; },
          [&](int l) {
            if (l != p) chosen[++taken] = l;
            return taken < ncp;
          });
    }
    auto listed = [&](int l) { return gridding::listed(chosen, ncp, l); };

    // The estimate needs two neighbours off one line through the point.
    const double dx1 = xd(chosen[1]) - double(x1), dy1 = yd(chosen[1]) - double(y1);
    bool collinear = true;
    for (int c = 2; c <= ncp && collinear; ++c) {
      const double dx2 = xd(chosen[c]) - double(x1), dy2 = yd(chosen[c]) - double(y1);
      collinear = dy2 * dx1 == dx2 * dy1;
    }
    if (collinear) {
      // The nearest point off that line replaces the farthest chosen one.
      auto dist = [&](int q) {
        return q == p ? 1.0e30f : gridding::squared_distance(xd(q), yd(q), x1, y1);
      };
      int nearest_off = 0;
      for (int q = 1; q <= ndp; ++q) {
        if (q == p || listed(q)) continue;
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
