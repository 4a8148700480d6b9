// The walk's table and the walk itself.
//
// Why a triangle found this way is the search's answer. The inside test evaluates side()
// in double precision; for a point in the triangle's box the result differs from the exact
// value by at most 3·2^-53·(|l| + |r|) (plus a term of order 2^-106), l and r the two
// rounded products, each at most the rounded product P of the box's width and height: so
// by less than `rounding` = 8·2^-53·P. (The inputs are single-precision values: no product
// of their differences comes near the ends of the double range.)
//
// 1. A point that a triangle t's box and inside test accept lies within reach(t) of t:
//    its exact barycentric coordinates are side values over twice the area D, so none is
//    below -rounding / D, their negative parts add up to at most twice that, and the point
//    lies that sum times the diameter (at most width + height) from a point of t.
// 2. Where every triangle is surely counter-clockwise, every triangle edge is shared, in
//    the opposite direction, by exactly one other triangle or is a border segment in its
//    own direction, and the border is one convex loop turning once counter-clockwise, the
//    triangles' boundaries add up to the border: a point off every edge lies in as many
//    triangles as the border winds around it, one or none. Then no two triangles overlap.
// 3. A point whose three side values in triangle T exceed rounding(T) + R·(width + height),
//    R the largest reach, lies inside T farther than R from its edges, so farther than R
//    from every other triangle, none of which overlaps T: by 1 no other triangle's box and
//    inside test accept it, while T's do. The search returns T.
#include "gridding/tringrid/walk.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tringrid {

namespace {

// 8·2^-53: a bound of the inside test's rounding per unit of the product P.
constexpr double rounding_per_product = 0x1p-50;

// s + e == a + b exactly.
void two_sum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// p + e == a·b exactly (no product here comes near the end of the double range).
void two_product(double a, double b, double& p, double& e) {
  p = a * b;
  e = std::fma(a, b, -p);
}

// Adds b to the expansion e: a sum of components without overlapping bits, ascending in
// magnitude, zeros left out. Its sign is that of its last component.
void grow(std::vector<double>& e, double b) {
  double q = b;
  std::size_t kept = 0;
  for (const double component : e) {
    double s, err;
    two_sum(q, component, s, err);
    if (err != 0) e[kept++] = err;
    q = s;
  }
  e.resize(kept);
  if (q != 0) e.push_back(q);
}

struct Edge {
  int to, t, k;  // edge to `to` of triangle t, from its vertex k
  bool border = false;
};

bool build_table(Locator::Walk& walk, Coords xd, Coords yd, int ntri,
                 Slice<const int> tri_vtx) {
  double reach = 0;
  for (int t = 1; t <= ntri; ++t) {
    Locator::Step& s = walk.triangle[t - 1];
    for (int k = 0; k < 3; ++k) {
      s.x[k] = xd(tri_vtx(3 * t - 2 + k));
      s.y[k] = yd(tri_vtx(3 * t - 2 + k));
    }
    s.xmin = std::min({s.x[0], s.x[1], s.x[2]});
    s.xmax = std::max({s.x[0], s.x[1], s.x[2]});
    s.ymin = std::min({s.y[0], s.y[1], s.y[2]});
    s.ymax = std::max({s.y[0], s.y[1], s.y[2]});
    const double width = double(s.xmax) - s.xmin, height = double(s.ymax) - s.ymin;
    const double rounding = rounding_per_product * (width * height);
    const double area2 = side(s.x[0], s.y[0], s.x[1], s.y[1], s.x[2], s.y[2]);
    if (!(area2 > rounding)) return false;  // not surely counter-clockwise
    s.alone = rounding;  // for the second pass
    reach = std::max(reach, 2 * rounding / (area2 - rounding) * (width + height));
  }
  // Margins of a few units of 2^-53 for the rounding of these bounds themselves.
  reach *= 1.01;
  for (Locator::Step& s : walk.triangle) {
    const double size = (double(s.xmax) - s.xmin) + (double(s.ymax) - s.ymin);
    s.alone = (s.alone + reach * size) * (1 + 0x1p-40);
  }
  return true;
}

// The triangles across every edge, and whether the triangles' boundaries add up to the
// border (item 2 above, but for the border's shape).
bool join_edges(Locator::Walk& walk, int ndp, int ntri, Slice<const int> tri_vtx, int nbrd,
                Slice<const int> brd_seg) {
  // The directed edges of all triangles, grouped by their start point.
  std::vector<int> first(static_cast<std::size_t>(ndp) + 2, 0);
  for (int e = 1; e <= 3 * ntri; ++e) ++first[static_cast<std::size_t>(tri_vtx(e)) + 1];
  for (std::size_t p = 1; p < first.size(); ++p) first[p] += first[p - 1];
  std::vector<Edge> edges(static_cast<std::size_t>(3 * ntri));
  std::vector<int> next(first.begin(), first.end() - 1);
  for (int t = 1; t <= ntri; ++t) {
    for (int k = 0; k < 3; ++k) {
      const int a = tri_vtx(3 * t - 2 + k), b = tri_vtx(3 * t - 2 + (k + 1) % 3);
      edges[static_cast<std::size_t>(next[a]++)] = {b, t, k};
    }
  }
  auto find = [&](int a, int b) -> Edge* {
    for (int e = first[a]; e < first[a + 1]; ++e) {
      if (edges[static_cast<std::size_t>(e)].to == b) return &edges[static_cast<std::size_t>(e)];
    }
    return nullptr;
  };
  int unshared = 0;
  for (int a = 1; a <= ndp; ++a) {
    for (int e = first[a]; e < first[a + 1]; ++e) {
      const Edge& edge = edges[static_cast<std::size_t>(e)];
      for (int f = e + 1; f < first[a + 1]; ++f) {
        if (edges[static_cast<std::size_t>(f)].to == edge.to) return false;  // used twice
      }
      const Edge* twin = find(edge.to, a);
      walk.triangle[edge.t - 1].across[edge.k] = twin ? twin->t : 0;
      if (!twin) ++unshared;
    }
  }
  // The unshared edges are the border segments, each once.
  if (unshared != nbrd) return false;
  for (int s = 1; s <= nbrd; ++s) {
    Edge* edge = find(brd_seg(3 * s - 2), brd_seg(3 * s - 1));
    if (!edge || edge->border || walk.triangle[edge->t - 1].across[edge->k] != 0) return false;
    edge->border = true;
  }
  return true;
}

// Whether the border is one closed convex loop that turns once counter-clockwise.
bool convex_border(Coords xd, Coords yd, int nbrd, Slice<const int> brd_seg) {
  if (nbrd < 3) return false;
  double turning = 0;
  for (int s = 1; s <= nbrd; ++s) {
    const int n = s == nbrd ? 1 : s + 1;
    if (brd_seg(3 * s - 1) != brd_seg(3 * n - 2)) return false;
    const int a = brd_seg(3 * s - 2), b = brd_seg(3 * s - 1), c = brd_seg(3 * n - 1);
    const double ux = double(xd(b)) - xd(a), uy = double(yd(b)) - yd(a);
    const double wx = double(xd(c)) - xd(b), wy = double(yd(c)) - yd(b);
    const int sign = exact_side_sign(xd(a), yd(a), xd(b), yd(b), xd(c), yd(c));
    if (sign < 0) return false;
    if (sign == 0) {
      // In line: on straight ahead, not back.
      if (!(ux * wx + uy * wy > 0)) return false;
      continue;
    }
    turning += std::fabs(std::atan2(ux * wy - uy * wx, ux * wx + uy * wy));
  }
  // Turns of 0 up to below a half turn add up to whole turns.
  return std::fabs(turning - 2 * std::numbers::pi) < 1;
}

}  // namespace

int exact_side_sign(double x1, double y1, double x2, double y2, double x3, double y3) {
  const double left = (x1 - x3) * (y2 - y3), right = (y1 - y3) * (x2 - x3);
  const double value = left - right;
  const double bound = rounding_per_product * (std::fabs(left) + std::fabs(right));
  if (value > bound) return 1;
  if (value < -bound) return -1;
  // Every difference as two parts, every product of parts as two more: sixteen terms.
  double d[4][2];
  two_sum(x1, -x3, d[0][0], d[0][1]);
  two_sum(y2, -y3, d[1][0], d[1][1]);
  two_sum(y1, -y3, d[2][0], d[2][1]);
  two_sum(x2, -x3, d[3][0], d[3][1]);
  std::vector<double> sum;
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      double p, e;
      two_product(d[0][i], d[1][j], p, e);
      grow(sum, p);
      grow(sum, e);
      two_product(d[2][i], d[3][j], p, e);
      grow(sum, -p);
      grow(sum, -e);
    }
  }
  if (sum.empty()) return 0;
  return sum.back() > 0 ? 1 : -1;
}

void build_walk(Locator::Walk& walk, int ndp, Coords xd, Coords yd, int ntri,
                Slice<const int> tri_vtx, int nbrd, Slice<const int> brd_seg) {
  walk.usable = false;
  walk.last = 0;
  for (int p = 1; p <= ndp; ++p) {
    if (!std::isfinite(xd(p)) || !std::isfinite(yd(p))) return;
  }
  walk.triangle.resize(static_cast<std::size_t>(ntri));
  walk.usable = build_table(walk, xd, yd, ntri, tri_vtx) &&
                join_edges(walk, ndp, ntri, tri_vtx, nbrd, brd_seg) &&
                convex_border(xd, yd, nbrd, brd_seg);
}

}  // namespace tringrid
