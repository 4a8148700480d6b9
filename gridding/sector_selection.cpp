/*
 * Fills the neighbour list in two nearest-first walks: the first takes each point whose sector
 * still has room, the second tops the list up with the nearest points not yet listed; both skip
 * the excluded point.
 */
#include "gridding/sector_selection.h"

#include "gridding/sectors.h"

namespace gridding {

int select_by_sectors(DistanceOrder& order, float xc, float yc, const SectorSelection& selection,
                      std::span<int> list) {
  const Points& pts = order.points();
  const int method = selection.method, ntot = selection.ntot, excluded = selection.excluded;
  // Stopping early relies on ascending distances, so it is dropped for any other order.
  const bool early_stop = selection.early_stop && order.ascending();
  SectorCounts counts(method, selection.nsel);
  if (early_stop) counts.bound(order.box(), xc, yc);
  auto sector_of = [&](int p) { return sector(method, pts.x(p), pts.y(p), xc, yc); };

  int count = 0;
  visit_nearest_first(
      order, [&](int p) { return p != excluded && counts.open(sector_of(p)); },
      [&](int p) {
        if (p != excluded) {
          const int s = sector_of(p);
          if (counts.open(s)) {
            counts.take(s);
            list[++count] = p;
          }
        }
        return count < ntot && !(early_stop && counts.finished(order.dist(p)));
      });
  // Sectors with too few points are made up by the nearest points not yet listed.
  if (count < ntot) {
    visit_nearest_first(
        order, [&](int p) { return p != excluded && !listed(list, count, p); },
        [&](int p) {
          // listed() scans the list so far, so each visited point costs up to ntot comparisons.
          if (p != excluded && !listed(list, count, p)) list[++count] = p;
          return count < ntot;
        });
  }
  return count;
}

}  // namespace gridding
