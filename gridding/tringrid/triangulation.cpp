// Triangulation of the data points: insertion by distance from the midpoint of the closest
// pair, each new point joined to the part of the border it sees, then Lawson's diagonal
// exchanges under the max-min angle criterion.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/textout.h"
#include "gridding/tringrid/estimator.h"

namespace tringrid {

namespace {

using common::fmt_frac_exp;
using common::fmt_int;

constexpr double tolerance_factor = 1.0e-6;
constexpr int max_passes = 100;  // improvement passes per added point

double sq(double v) { return v * v; }

// Positive when point c lies to the left of the directed line a -> b.
double side(Coords xd, Coords yd, int a, int b, int c) {
  return (double(yd(c)) - yd(a)) * (double(xd(b)) - xd(a)) -
         (double(xd(c)) - xd(a)) * (double(yd(b)) - yd(a));
}

void set_segment(Slice<int> brd_seg, int s, int start, int end, int t) {
  brd_seg(3 * s - 2) = start;
  brd_seg(3 * s - 1) = end;
  brd_seg(3 * s) = t;
}

bool has_vertex(Slice<int> tri_vtx, int t, int p) {
  return tri_vtx(3 * t - 2) == p || tri_vtx(3 * t - 1) == p || tri_vtx(3 * t) == p;
}

// The first vertex of triangle t, in table order, that is neither a nor b.
int third_vertex(Slice<int> tri_vtx, int t, int a, int b) {
  for (int e = 3 * t - 2; e <= 3 * t; ++e) {
    if (tri_vtx(e) != a && tri_vtx(e) != b) return tri_vtx(e);
  }
  return tri_vtx(3 * t);
}

// The triangle table, and on the fast path the triangles around every point.
class Triangles {
 public:
  Triangles(Slice<int> tri_vtx, int ndp, Path path) : tri_vtx_(tri_vtx) {
    if (path == Path::fast) around_.resize(static_cast<std::size_t>(ndp) + 1);
  }

  // Triangle t, the next new one or one already set, gets the vertices p1, p2, p3.
  void set(int t, int p1, int p2, int p3) {
    const bool indexed = !around_.empty();
    if (indexed && t <= count_) for_vertices(t, [&](int v) { leave(v, t); });
    tri_vtx_(3 * t - 2) = p1;
    tri_vtx_(3 * t - 1) = p2;
    tri_vtx_(3 * t) = p3;
    if (t > count_) count_ = t;
    if (indexed) for_vertices(t, [&](int v) { around_[v].push_back(t); });
  }

  // The triangles that have both a and b as vertices, scanning from triangle ntri down:
  // t1 is the first found and t2 the second, 0 where there are fewer.
  void sharing(int ntri, int a, int b, int& t1, int& t2) const {
    t1 = 0;
    t2 = 0;
    if (!around_.empty()) {
      shared_around(a, b, t1, t2);
      return;
    }
    for (int t = ntri; t >= 1; --t) {
      if (!has_vertex(tri_vtx_, t, a) || !has_vertex(tri_vtx_, t, b)) continue;
      if (t1 == 0) {
        t1 = t;
      } else {
        t2 = t;
        break;
      }
    }
  }

 private:
  // Fast path of the scan in sharing(), with the same two triangles: of the triangles
  // around a, the two highest that have b too.
  void shared_around(int a, int b, int& t1, int& t2) const {
    for (const int t : around_[a]) {
      if (!has_vertex(tri_vtx_, t, b)) continue;
      if (t > t1) {
        t2 = t1;
        t1 = t;
      } else if (t > t2) {
        t2 = t;
      }
    }
  }
  // Calls act(v) once for every vertex v of triangle t.
  template <class Act>
  void for_vertices(int t, Act&& act) const {
    const int a = tri_vtx_(3 * t - 2), b = tri_vtx_(3 * t - 1), c = tri_vtx_(3 * t);
    act(a);
    if (b != a) act(b);
    if (c != a && c != b) act(c);
  }
  void leave(int v, int t) {
    std::vector<int>& list = around_[v];
    for (int& u : list) {
      if (u == t) {
        u = list.back();
        list.pop_back();
        return;
      }
    }
  }

  Slice<int> tri_vtx_;
  int count_ = 0;
  std::vector<std::vector<int>> around_;  // around_[p]: the triangles with vertex p
};

// The edges still to be tested for an exchange: those of the running pass first, the
// ones appended in it behind them.
class EdgeFlags {
 public:
  explicit EdgeFlags(Slice<int> store) : store_(store), capacity_(store.size() / 2) {}

  int count() const { return count_; }
  int a(int e) const { return store_(2 * e - 1); }
  int b(int e) const { return store_(2 * e); }

  // A full list takes no more edges: they are then not tested again, and the
  // triangulation stays valid.
  void append(int a, int b) {
    if (count_ == capacity_) return;
    ++count_;
    store_(2 * count_ - 1) = a;
    store_(2 * count_) = b;
  }
  // The edges from position `first` on become the whole list.
  void keep_from(int first) {
    const int kept = count_ - first + 1;
    for (int e = 1; e <= kept; ++e) {
      store_(2 * e - 1) = store_(2 * (first + e - 1) - 1);
      store_(2 * e) = store_(2 * (first + e - 1));
    }
    count_ = kept;
  }

 private:
  Slice<int> store_;
  int capacity_;
  int count_ = 0;
};

// Fast path of the selection sort of positions 3..ndp, with the same order: where no two
// distances are equal (and all are numbers) the ascending order is the only one. False,
// with nothing changed, where two are equal. The distances are left sorted; the
// selection sort leaves them otherwise, and neither is read again.
bool sort_distinct(int ndp, Slice<int> order, Slice<float> dist) {
  std::vector<std::pair<float, int>> sorted;
  sorted.reserve(static_cast<std::size_t>(ndp));
  for (int k = 3; k <= ndp; ++k) {
    if (std::isnan(dist(k))) return false;
    sorted.emplace_back(dist(k), order(k));
  }
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    if (sorted[k].first == sorted[k - 1].first) return false;
  }
  for (int k = 3; k <= ndp; ++k) {
    dist(k) = sorted[k - 3].first;
    order(k) = sorted[k - 3].second;
  }
  return true;
}

// Squared distance of points i < j as the scan for the closest pair forms it.
double squared_distance(Coords xd, Coords yd, int i, int j) {
  return sq(double(xd(j)) - xd(i)) + sq(double(yd(j)) - yd(i));
}

// Fast path of the scan for the closest pair, with the same pair: the first in scan order
// of least squared distance. With the points sorted by x, each is compared with the ones
// after it until the x distance alone exceeds the least distance so far; ties stay in.
// False where a coordinate is not finite, or where two points are identical as the scan
// tells them: the scan then reports the first such pair.
bool closest_pair(int ndp, Coords xd, Coords yd, int& ip1, int& ip2, double& d12) {
  std::vector<int> by_x(static_cast<std::size_t>(ndp));
  for (int p = 1; p <= ndp; ++p) {
    if (!std::isfinite(xd(p)) || !std::isfinite(yd(p))) return false;
    by_x[static_cast<std::size_t>(p - 1)] = p;
  }
  std::sort(by_x.begin(), by_x.end(), [&](int p, int q) { return xd(p) < xd(q); });
  double least = INFINITY;
  int first = 0, second = 0;
  for (std::size_t a = 0; a < by_x.size(); ++a) {
    const int p = by_x[a];
    for (std::size_t b = a + 1; b < by_x.size(); ++b) {
      const int q = by_x[b];
      if (sq(double(xd(q)) - xd(p)) > least) break;
      const int i = std::min(p, q), j = std::max(p, q);
      const double d = squared_distance(xd, yd, i, j);
      if (d < least || (d == least && (i < first || (i == first && j < second)))) {
        least = d;
        first = i;
        second = j;
      }
    }
  }
  if (float(least) == 0) return false;
  ip1 = first;
  ip2 = second;
  d12 = least;
  return true;
}

std::string ndp_counts(int ndp) { return "   NDP =" + fmt_int(ndp, 5); }

void fail(common::Console& console, std::string_view error, const std::string& counts,
          int& ntri) {
  error_message(console, error, counts, "IDTANG");
  ntri = 0;
}

}  // namespace

int idxchg(Coords xd, Coords yd, int i1, int i2, int i3, int i4) {
  const double x1 = xd(i1), y1 = yd(i1), x2 = xd(i2), y2 = yd(i2);
  const double x3 = xd(i3), y3 = yd(i3), x4 = xd(i4), y4 = yd(i4);

  const double u3 = (y2 - y3) * (x1 - x3) - (x2 - x3) * (y1 - y3);
  const double u4 = (y1 - y4) * (x2 - x4) - (x1 - x4) * (y2 - y4);
  if (u3 * u4 <= 0) return 0;  // not strictly convex: the other diagonal would leave it
  const double u1 = (y3 - y1) * (x4 - x1) - (x3 - x1) * (y4 - y1);
  const double u2 = (y4 - y2) * (x3 - x2) - (x4 - x2) * (y3 - y2);

  const float a1 = float(sq(x1 - x3) + sq(y1 - y3));
  const float b1 = float(sq(x1 - x4) + sq(y1 - y4));
  const float c1 = float(sq(x3 - x4) + sq(y3 - y4));
  const float a2 = float(sq(x2 - x4) + sq(y2 - y4));
  const float b2 = float(sq(x2 - x3) + sq(y2 - y3));
  const float c3 = float(sq(x1 - x2) + sq(y1 - y2));

  // Squared sines of the smallest angles beside the present and the exchanged diagonal.
  const double s1 = u1 * u1 / (double(c1) * (a1 > b1 ? a1 : b1));
  const double s2 = u2 * u2 / (double(c1) * (a2 > b2 ? a2 : b2));
  const double s3 = u3 * u3 / (double(c3) * (b2 > a1 ? b2 : a1));
  const double s4 = u4 * u4 / (double(c3) * (b1 > a2 ? b1 : a2));
  const double present = s1 < s2 ? s1 : s2;
  const double exchanged = s3 < s4 ? s3 : s4;
  return present < exchanged ? 1 : 0;
}

void idtang(common::Console& console, int ndp, Coords xd, Coords yd, int& ntri,
            Slice<int> tri_vtx, int& nbrd, Slice<int> brd_seg, Slice<int> edge_flags,
            Slice<int> order, Slice<float> dist, Path path) {
  ntri = 0;
  if (ndp < 4) {
    fail(console, " ***   NDP LESS THAN 4.", ndp_counts(ndp), ntri);
    return;
  }

  // The closest pair; the first pair in scan order wins a tie. Points whose squared
  // distance is 0 in single precision, as the later steps hold it, are identical: no
  // triangle or derivative can be formed between them.
  int ip1 = 1, ip2 = 2;
  double d12 = 0;
  if (path == Path::reference || !closest_pair(ndp, xd, yd, ip1, ip2, d12)) {
    d12 = squared_distance(xd, yd, 1, 2);
    for (int i = 1; i <= ndp - 1; ++i) {
      for (int j = i + 1; j <= ndp; ++j) {
        const double d = squared_distance(xd, yd, i, j);
        if (float(d) == 0) {
          fail(console, " ***   IDENTICAL DATA POINTS.",
               ndp_counts(ndp) + "     IP1 =" + fmt_int(i, 5) + "     IP2 =" + fmt_int(j, 5) +
                   "     XD =" + fmt_frac_exp(xd(i), 12, 4) + "     YD =" +
                   fmt_frac_exp(yd(i), 12, 4),
               ntri);
          return;
        }
        if (d < d12) {
          ip1 = i;
          ip2 = j;
          d12 = d;
        }
      }
    }
  }

  // The other points in order of their distance from the midpoint of the pair (a
  // selection sort: the first of equal distances is taken).
  const double xm = (double(xd(ip1)) + xd(ip2)) / 2;
  const double ym = (double(yd(ip1)) + yd(ip2)) / 2;
  order(1) = ip1;
  order(2) = ip2;
  int placed = 2;
  for (int p = 1; p <= ndp; ++p) {
    if (p == ip1 || p == ip2) continue;
    ++placed;
    order(placed) = p;
    dist(placed) = float(sq(xd(p) - xm) + sq(yd(p) - ym));
  }
  if (path == Path::reference || !sort_distinct(ndp, order, dist)) {
    for (int k = 3; k <= ndp - 1; ++k) {
      int m = k;
      for (int l = k + 1; l <= ndp; ++l) {
        if (dist(l) < dist(m)) m = l;
      }
      std::swap(order(k), order(m));
      dist(m) = dist(k);
    }
  }

  // The first triangle must not be degenerate: the nearest point clearly off the line of
  // the pair comes third.
  const double tolerance = tolerance_factor * d12;
  int off_line = 0;
  for (int k = 3; k <= ndp; ++k) {
    if (std::fabs(side(xd, yd, ip1, ip2, order(k))) > tolerance) {
      off_line = k;
      break;
    }
  }
  if (off_line == 0) {
    fail(console, " ***   ALL COLLINEAR DATA POINTS.", ndp_counts(ndp), ntri);
    return;
  }
  if (off_line > 3) {
    const int p = order(off_line);
    for (int l = off_line; l >= 4; --l) order(l) = order(l - 1);
    order(3) = p;
  }

  int p1 = ip1, p2 = ip2;
  const int p3 = order(3);
  if (side(xd, yd, p1, p2, p3) < 0) std::swap(p1, p2);
  Triangles triangles(tri_vtx, ndp, path);
  triangles.set(1, p1, p2, p3);
  set_segment(brd_seg, 1, p1, p2, 1);
  set_segment(brd_seg, 2, p2, p3, 1);
  set_segment(brd_seg, 3, p3, p1, 1);
  ntri = 1;
  nbrd = 3;

  EdgeFlags flags(edge_flags);
  for (int k = 4; k <= ndp; ++k) {
    const int q = order(k);
    const double xq = xd(q), yq = yd(q);

    // The border seen from q runs from the left-most to the right-most start point; of
    // start points in one direction within the tolerance the nearest counts.
    int jmn = 1, jmx = 1;
    double uxmn = xd(brd_seg(1)) - xq, uymn = yd(brd_seg(1)) - yq;
    double dmn = sq(uxmn) + sq(uymn);
    double tmn = tolerance_factor * dmn;
    double uxmx = uxmn, uymx = uymn, dmx = dmn, tmx = tmn;
    for (int j = 2; j <= nbrd; ++j) {
      const int s = brd_seg(3 * j - 2);
      const double dx = xd(s) - xq, dy = yd(s) - yq;
      const double d = sq(dx) + sq(dy);
      double c = dy * uxmn - dx * uymn;
      if (c > tmn) {
      } else if (c < -tmn || d < dmn) {
        jmn = j;
        uxmn = dx;
        uymn = dy;
        dmn = d;
        tmn = tolerance_factor * d;
      }
      c = dy * uxmx - dx * uymx;
      if (c < -tmx) {
      } else if (c > tmx || d < dmx) {
        jmx = j;
        uxmx = dx;
        uymx = dy;
        dmx = d;
        tmx = tolerance_factor * d;
      }
    }

    // A point outside a proper area sees at least one segment, between two different
    // extreme start points. When every start point lies in one direction from q within
    // the tolerance, the points are collinear as far as the triangulation can tell:
    // joining q to the whole border would overlap the triangles already there.
    if (jmx == jmn) {
      fail(console, " ***   ALL COLLINEAR DATA POINTS.", ndp_counts(ndp), ntri);
      return;
    }

    // Rotate the border so that the visible part is segments jmx .. nbrd.
    if (jmx < jmn) jmx += nbrd;
    if (jmn > 1) {
      int* const first = &brd_seg(1);
      std::rotate(first, first + 3 * (jmn - 1), first + 3 * nbrd);
      jmx -= jmn - 1;
    }

    // One new triangle on every visible segment.
    for (int j = jmx; j <= nbrd; ++j) {
      const int a = brd_seg(3 * j - 2), b = brd_seg(3 * j - 1), t = brd_seg(3 * j);
      ++ntri;
      triangles.set(ntri, b, a, q);
      if (j == jmx) set_segment(brd_seg, j, a, q, ntri);
      if (j == nbrd) set_segment(brd_seg, jmx + 1, q, brd_seg(1), ntri);
      const int c = third_vertex(tri_vtx, t, a, b);
      if (idxchg(xd, yd, q, c, a, b) == 1) {
        triangles.set(t, c, a, q);
        triangles.set(ntri, b, c, q);
        if (j == jmx) brd_seg(3 * j) = t;
        if (j == nbrd && brd_seg(3) == t) brd_seg(3) = ntri;
        flags.append(a, c);
        flags.append(c, b);
      }
    }
    nbrd = jmx + 1;

    // Improvement passes over the flagged edges.
    for (int pass = 1; pass <= max_passes && flags.count() > 0; ++pass) {
      const int present = flags.count();
      for (int e = 1; e <= present; ++e) {
        const int a = flags.a(e), b = flags.b(e);
        int t1, t2;
        triangles.sharing(ntri, a, b, t1, t2);
        if (t2 == 0) continue;
        const int c1 = third_vertex(tri_vtx, t1, a, b);
        const int c2 = third_vertex(tri_vtx, t2, a, b);
        if (idxchg(xd, yd, c1, c2, a, b) != 1) continue;
        triangles.set(t1, c1, c2, a);
        triangles.set(t2, c2, c1, b);
        flags.append(a, c1);
        flags.append(c1, b);
        flags.append(b, c2);
        flags.append(c2, a);
        for (int s = 1; s <= nbrd; ++s) {
          const int start = brd_seg(3 * s - 2), end = brd_seg(3 * s - 1);
          if ((start == a && end == c2) || (start == c2 && end == a)) brd_seg(3 * s) = t1;
          if ((start == b && end == c1) || (start == c1 && end == b)) brd_seg(3 * s) = t2;
        }
      }
      flags.keep_from(present + 1);
    }
    flags.keep_from(flags.count() + 1);  // the next point starts with an empty list
  }

  // Every triangle counter-clockwise.
  for (int t = 1; t <= ntri; ++t) {
    if (side(xd, yd, tri_vtx(3 * t - 2), tri_vtx(3 * t - 1), tri_vtx(3 * t)) < 0) {
      std::swap(tri_vtx(3 * t - 2), tri_vtx(3 * t - 1));
    }
  }
}

}  // namespace tringrid
