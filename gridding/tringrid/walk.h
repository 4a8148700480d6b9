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
int walk_to(const Locator::Walk& walk, int from, float x, float y);

}  // namespace tringrid
