// The fast path of the triangle search: from the triangle of the point before, a walk
// across edges to a triangle that holds the point so far inside that no other triangle's
// inside test can accept it. The search of the triangle lists would return that triangle,
// whatever the order of the lists.
#pragma once

#include "gridding/tringrid/estimator.h"

namespace tringrid {

// Positive when p3 lies to the left of the directed line p1 -> p2; the locator's inside
// test and the walk evaluate it alike.
inline double side(double x1, double y1, double x2, double y2, double x3, double y3) {
  return (x1 - x3) * (y2 - y3) - (y1 - y3) * (x2 - x3);
}

// Sign of the exact value of side() for the given points, however small: -1, 0 or 1.
int exact_side_sign(double x1, double y1, double x2, double y2, double x3, double y3);

// Builds the walk's table of the triangulation. It stays unusable where the data are not
// finite or where the triangles are not shown to cover the area inside the border once.
void build_walk(Locator::Walk& walk, int ndp, Coords xd, Coords yd, int ntri,
                Slice<const int> tri_vtx, int nbrd, Slice<const int> brd_seg);

// The triangle that the search would return for (x, y), found by walking from triangle
// `from`; 0 where the walk cannot tell (near an edge, outside the border, too far).
inline int walk_to(const Locator::Walk& walk, int from, float x, float y) {
  int t = from;
  constexpr int max_steps = 12;  // before it gives way to the search
  for (int step = 0; step < max_steps; ++step) {
    const Locator::Step& s = walk.triangle[static_cast<std::size_t>(t - 1)];
    const double sides[3] = {side(s.x[0], s.y[0], s.x[1], s.y[1], x, y),
                             side(s.x[1], s.y[1], s.x[2], s.y[2], x, y),
                             side(s.x[2], s.y[2], s.x[0], s.y[0], x, y)};
    const bool in_box = !(x < s.xmin || x > s.xmax || y < s.ymin || y > s.ymax);
    if (in_box && sides[0] > s.alone && sides[1] > s.alone && sides[2] > s.alone) return t;
    // On across the edge that the point lies farthest outside of.
    int k = 0;
    if (sides[1] < sides[k]) k = 1;
    if (sides[2] < sides[k]) k = 2;
    if (!(sides[k] < 0)) return 0;  // near an edge, or not a number
    t = s.across[k];
    if (t == 0) return 0;  // outside the border
  }
  return 0;
}

}  // namespace tringrid
