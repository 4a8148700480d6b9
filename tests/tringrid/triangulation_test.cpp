// Triangulation of the data points: the hull tiled by counter-clockwise triangles with
// Delaunay's empty circumcircles, the fast path against the full scan, the messages for
// identical and collinear points, and the exchange of a quadrilateral's diagonal.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <set>

#include "support.h"

namespace {

using tringrid_test::Points;
using tringrid_test::Triangulation;
using tringrid_test::triangulate;

// Twice the signed area of (a, b, c), positive when counter-clockwise.
double area2(const Points& p, int a, int b, int c) {
  const double ax = p.x[a - 1], ay = p.y[a - 1];
  return (double(p.x[b - 1]) - ax) * (double(p.y[c - 1]) - ay) -
         (double(p.y[b - 1]) - ay) * (double(p.x[c - 1]) - ax);
}

bool has_vertex(const Triangulation& t, int tri, int v) {
  return t.tri[3 * tri - 3] == v || t.tri[3 * tri - 2] == v || t.tri[3 * tri - 1] == v;
}

// A triangulation of the convex hull: counter-clockwise triangles that tile the polygon
// of the border, a closed counter-clockwise border whose segments name a triangle with
// that edge, every point a vertex, and Euler's count of triangles.
void expect_valid(const Points& p, const Triangulation& t) {
  ASSERT_GT(t.ntri, 0) << t.console;
  double triangles = 0;
  std::set<int> used;
  for (int k = 1; k <= t.ntri; ++k) {
    const double a = area2(p, t.tri[3 * k - 3], t.tri[3 * k - 2], t.tri[3 * k - 1]);
    EXPECT_GT(a, 0) << "triangle " << k;
    triangles += a;
    for (int e = 0; e < 3; ++e) used.insert(t.tri[3 * k - 3 + e]);
  }
  double polygon = 0;
  for (int s = 1; s <= t.nbrd; ++s) {
    const int start = t.brd[3 * s - 3], end = t.brd[3 * s - 2], tri = t.brd[3 * s - 1];
    const int next = s == t.nbrd ? 1 : s + 1;
    EXPECT_EQ(end, t.brd[3 * next - 3]) << "segment " << s;
    ASSERT_GE(tri, 1);
    ASSERT_LE(tri, t.ntri);
    EXPECT_TRUE(has_vertex(t, tri, start) && has_vertex(t, tri, end)) << "segment " << s;
    polygon += double(p.x[start - 1]) * p.y[end - 1] - double(p.x[end - 1]) * p.y[start - 1];
  }
  EXPECT_NEAR(triangles, polygon, 1e-9 * std::fabs(polygon));
  EXPECT_EQ(static_cast<int>(used.size()), p.n());
  EXPECT_EQ(t.ntri, 2 * p.n() - 2 - t.nbrd);
}

// The max-min angle criterion gives Delaunay's triangulation: no point lies clearly
// inside the circumcircle of a triangle.
void expect_delaunay(const Points& p, const Triangulation& t) {
  for (int k = 1; k <= t.ntri; ++k) {
    const int v[3] = {t.tri[3 * k - 3], t.tri[3 * k - 2], t.tri[3 * k - 1]};
    for (int d = 1; d <= p.n(); ++d) {
      if (d == v[0] || d == v[1] || d == v[2]) continue;
      long double m[3][3];
      long double scale = 0;
      for (int r = 0; r < 3; ++r) {
        const long double dx = (long double)p.x[v[r] - 1] - p.x[d - 1];
        const long double dy = (long double)p.y[v[r] - 1] - p.y[d - 1];
        m[r][0] = dx;
        m[r][1] = dy;
        m[r][2] = dx * dx + dy * dy;
        scale = std::max(scale, m[r][2]);
      }
      const long double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                              m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
      EXPECT_LE(det, 1e-9L * scale * scale) << "point " << d << " in circle of triangle " << k;
    }
  }
}

TEST(Idtang, FourCornersOfASquareInAnyOrder) {
  const std::array<std::array<float, 2>, 4> corners{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
  std::array<int, 4> order{0, 1, 2, 3};
  do {
    Points p;
    for (const int c : order) p.add(corners[c][0], corners[c][1]);
    const Triangulation t = triangulate(p, tringrid::Path::fast);
    EXPECT_EQ(t.ntri, 2);
    EXPECT_EQ(t.nbrd, 4);
    expect_valid(p, t);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Idtang, ConvexPositionGivesNMinusTwoTriangles) {
  for (const int n : {5, 8, 13}) {
    for (const int start : {0, 3}) {
      for (const bool reversed : {false, true}) {
        Points p;
        for (int k = 0; k < n; ++k) {
          const int i = (reversed ? n - k : k) + start;
          const double angle = 2 * M_PI * i / n;
          p.add(10 * std::cos(angle), 6 * std::sin(angle));  // an ellipse
        }
        const Triangulation t = triangulate(p, tringrid::Path::fast);
        EXPECT_EQ(t.ntri, n - 2) << n;
        EXPECT_EQ(t.nbrd, n) << n;
        expect_valid(p, t);
        expect_delaunay(p, t);
      }
    }
  }
}

TEST(Idtang, RandomPointsGiveDelaunaysTriangulation) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    const Points p = tringrid_test::random_points(300, seed);
    const Triangulation t = triangulate(p, tringrid::Path::fast);
    expect_valid(p, t);
    expect_delaunay(p, t);
  }
}

TEST(Idtang, LatticeWithCollinearBorderPoints) {
  const Points p = tringrid_test::lattice(6, 5);
  const Triangulation t = triangulate(p, tringrid::Path::fast);
  expect_valid(p, t);
  EXPECT_EQ(t.nbrd, 18);  // every lattice point of the edge is a border vertex
  EXPECT_EQ(t.ntri, 40);
}

// The fast path (the closest pair from points sorted by x, an ordinary sort of the
// insertion order where no two distances are equal, the triangles of an edge found
// through lists per point) builds the reference path's tables: on lattices, where distances
// from the first pair's midpoint are equal and many quadrilaterals are squares, at scales
// where squared distances are tiny or huge, on equally close pairs whose order by x is
// not their order in the scan, on points of a circle around their centre, on scattered
// points and on points that end in a message.
TEST(Idtang, FastPathGivesTheReferenceTriangulation) {
  Points circle;
  for (int k = 0; k < 24; ++k) circle.add(5 * std::cos(k * M_PI / 12), 5 * std::sin(k * M_PI / 12));
  circle.add(0, 0);
  Points shuffled = tringrid_test::lattice(15, 11, 2.5);
  std::reverse(shuffled.x.begin(), shuffled.x.end());
  Points twice = tringrid_test::random_points(40, 7);
  twice.add(twice.x[3], twice.y[3]);
  Points line;
  for (int k = 0; k < 20; ++k) line.add(k, 0.5 * k);
  // Pairs (1, 2) and (3, 4) one apart, the second further left; the scan meets (1, 2)
  // first.
  Points equal_pairs;
  for (const auto& [x, y] : {std::pair{10, 0}, {10, 1}, {0, 0}, {0, 1}, {5, 7}, {3, 9}}) {
    equal_pairs.add(x, y);
  }
  Points subnormal_apart = tringrid_test::random_points(30, 5);
  subnormal_apart.add(0, 0);
  subnormal_apart.add(1e-38, 0);
  const std::pair<const char*, Points> cases[] = {
      {"lattice", tringrid_test::lattice(20, 17)},
      {"lattice 1e-20 apart", tringrid_test::lattice(9, 8, 1e-20)},
      {"lattice 1e18 apart", tringrid_test::lattice(9, 8, 1e18)},
      {"equally close pairs", equal_pairs},
      {"points a subnormal distance apart", subnormal_apart},
      {"lattice, columns reversed", shuffled},
      {"circle and centre", circle},
      {"scattered", tringrid_test::random_points(500, 4)},
      {"identical points", twice},
      {"collinear points", line},
  };
  for (const auto& [name, p] : cases) {
    const Triangulation fast = triangulate(p, tringrid::Path::fast);
    const Triangulation reference = triangulate(p, tringrid::Path::reference);
    EXPECT_EQ(fast.ntri, reference.ntri) << name;
    EXPECT_EQ(fast.nbrd, reference.nbrd) << name;
    EXPECT_EQ(fast.tri, reference.tri) << name;
    EXPECT_EQ(fast.brd, reference.brd) << name;
    EXPECT_EQ(fast.console, reference.console) << name;
  }
}

TEST(Idtang, ErrorMessages) {
  struct Case {
    const char* name;
    Points points;
    const char* shown;
  };
  Points three;
  three.add(0, 0);
  three.add(1, 0);
  three.add(0, 1);
  // Identical pairs (3, 4) and (1, 5): the scan meets (1, 5) first.
  Points identical;
  identical.add(-1.5, 2);
  identical.add(4, 4);
  identical.add(7, 1);
  identical.add(7, 1);
  identical.add(-1.5, 2);
  identical.add(3, 9);
  // Points 1e-38 apart: their squared distance is 0 in single precision.
  Points subnormal_apart;
  subnormal_apart.add(0, 0);
  subnormal_apart.add(10, 0);
  subnormal_apart.add(0, 10);
  subnormal_apart.add(1e-38, 0);
  subnormal_apart.add(10, 10);
  // Within 1e-6 of the closest pair's length off its line.
  Points collinear;
  collinear.add(0, 0);
  collinear.add(1, 0);
  collinear.add(3, 0);
  collinear.add(7, 0);
  collinear.add(5, 4.0e-7);
  const Case cases[] = {
      {"three", three,
       "\n***   NDP LESS THAN 4.\n  NDP =    3\nERROR DETECTED IN ROUTINE   IDTANG\n\n"},
      {"identical", identical,
       "\n***   IDENTICAL DATA POINTS.\n  NDP =    6     IP1 =    1     IP2 =    5     XD = "
       "-0.1500E+01     YD =  0.2000E+01\nERROR DETECTED IN ROUTINE   IDTANG\n\n"},
      {"a subnormal distance apart", subnormal_apart,
       "\n***   IDENTICAL DATA POINTS.\n  NDP =    5     IP1 =    1     IP2 =    4     XD = "
       " 0.0000E+00     YD =  0.0000E+00\nERROR DETECTED IN ROUTINE   IDTANG\n\n"},
      {"collinear", collinear,
       "\n***   ALL COLLINEAR DATA POINTS.\n  NDP =    5\nERROR DETECTED IN ROUTINE   "
       "IDTANG\n\n"},
  };
  for (const Case& c : cases) {
    const Triangulation t = triangulate(c.points, tringrid::Path::fast);
    EXPECT_EQ(t.ntri, 0) << c.name;
    EXPECT_EQ(t.console, c.shown) << c.name;
  }

  // One point clearly off the line is enough.
  collinear.y[4] = 1.0e-5f;
  const Triangulation t = triangulate(collinear, tringrid::Path::fast);
  EXPECT_EQ(t.console, "");
  expect_valid(collinear, t);
}

// The third point lies off the line of the closest pair by more than 1e-6 of the pair's
// length, but seen from the fourth point, on that line far beyond, every corner of the
// first triangle lies in one direction within the tolerance. Joining it to the whole
// border would give four triangles where four points have room for three.
TEST(Idtang, PointsInLineWithinTheToleranceAreCollinear) {
  Points p;
  p.add(0, 0);
  p.add(1, 0);
  p.add(-2, 1.1e-6);
  p.add(5, 0);
  const Triangulation t = triangulate(p, tringrid::Path::fast);
  EXPECT_EQ(t.ntri, 0);
  EXPECT_EQ(t.console,
            "\n***   ALL COLLINEAR DATA POINTS.\n  NDP =    4\nERROR DETECTED IN ROUTINE   "
            "IDTANG\n\n");
}

TEST(Idxchg, ExchangesOnlyWhenTheSmallestAngleGrows) {
  struct Case {
    const char* name;
    std::array<float, 8> xy;  // P1, P2, P3, P4; the present diagonal is P3 P4
    int expected;
  };
  const Case cases[] = {
      {"square: equal angles keep the diagonal", {1, 0, 0, 1, 0, 0, 1, 1}, 0},
      {"thin triangles on a long diagonal", {5, 1, 5, -1, 0, 0, 10, 0}, 1},
      {"the exchanged pair would be thin", {0, 0, 10, 0, 5, 1, 5, -1}, 0},
      {"not convex", {1, 1, -2, -1, 0, 0, 10, 0}, 0},
      {"P1 on the line P3 P4's partner", {1, 1, -1, -1, 0, 0, 10, 0}, 0},
  };
  for (const Case& c : cases) {
    std::vector<float> x, y;
    for (int k = 0; k < 4; ++k) {
      x.push_back(c.xy[2 * k]);
      y.push_back(c.xy[2 * k + 1]);
    }
    EXPECT_EQ(tringrid::idxchg(tringrid_test::coords(x), tringrid_test::coords(y), 1, 2, 3, 4),
              c.expected)
        << c.name;
  }
}

}  // namespace
