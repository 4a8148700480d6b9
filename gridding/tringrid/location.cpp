// Point location: the triangle that holds a point, found through a 3 by 3 pattern of
// sections each listing the triangles that reach into it, or else the strip outside one
// border segment or the wedge outside the corner between two.
#include <cmath>

#include "gridding/buckets.h"
#include "gridding/tringrid/estimator.h"
#include "gridding/tringrid/walk.h"

namespace tringrid {

namespace {

// Scalar product of p1 - p2 and p3 - p2.
double spdt(double x1, double y1, double x2, double y2, double x3, double y3) {
  return (x1 - x2) * (x3 - x2) + (y1 - y2) * (y3 - y2);
}

struct Vertex {
  double x, y;
};

Vertex vertex(Coords xd, Coords yd, int p) { return {xd(p), yd(p)}; }

bool inside(Coords xd, Coords yd, Slice<const int> tri_vtx, int t, double x, double y) {
  const Vertex p1 = vertex(xd, yd, tri_vtx(3 * t - 2));
  const Vertex p2 = vertex(xd, yd, tri_vtx(3 * t - 1));
  const Vertex p3 = vertex(xd, yd, tri_vtx(3 * t));
  return side(p1.x, p1.y, p2.x, p2.y, x, y) >= 0 && side(p2.x, p2.y, p3.x, p3.y, x, y) >= 0 &&
         side(p3.x, p3.y, p1.x, p1.y, x, y) >= 0;
}

// Section 1..9 of a point: columns by the x bounds, rows by the y bounds.
int section(const Locator& loc, float x, float y) {
  const int column = (x >= loc.xs1 ? 1 : 0) + (x >= loc.xs2 ? 1 : 0);
  const int row = (y >= loc.ys1 ? 1 : 0) + (y >= loc.ys2 ? 1 : 0);
  return 1 + column + 3 * row;
}

void build_sections(Locator& loc, int ndp, Coords xd, Coords yd, int ntri,
                    Slice<const int> tri_vtx, Slice<int> sections) {
  float xmin = xd(1), xmax = xd(1), ymin = yd(1), ymax = yd(1);
  for (int p = 2; p <= ndp; ++p) {
    if (xd(p) < xmin) xmin = xd(p);
    if (xd(p) > xmax) xmax = xd(p);
    if (yd(p) < ymin) ymin = yd(p);
    if (yd(p) > ymax) ymax = yd(p);
  }
  // The sections' bounds at a third and two thirds of the extent: one third held in single
  // precision and multiplied, not a division by 3, so that a point on a bound falls in the
  // section these exact values give.
  const double third = float(1.0 / 3.0);
  loc.xs1 = float((double(xmin) + xmin + xmax) * third);
  loc.xs2 = float((double(xmin) + xmax + xmax) * third);
  loc.ys1 = float((double(ymin) + ymin + ymax) * third);
  loc.ys2 = float((double(ymin) + ymax + ymax) * third);

  loc.listed.fill(0);
  for (int t = 1; t <= ntri; ++t) {
    const int i1 = tri_vtx(3 * t - 2), i2 = tri_vtx(3 * t - 1), i3 = tri_vtx(3 * t);
    float bx0 = xd(i1), bx1 = xd(i1), by0 = yd(i1), by1 = yd(i1);
    for (const int p : {i2, i3}) {
      if (xd(p) < bx0) bx0 = xd(p);
      if (xd(p) > bx1) bx1 = xd(p);
      if (yd(p) < by0) by0 = yd(p);
      if (yd(p) > by1) by1 = yd(p);
    }
    const bool rows[3] = {!(by0 > loc.ys1), !(by1 < loc.ys1 || by0 > loc.ys2), !(by1 < loc.ys2)};
    const bool columns[3] = {bx0 <= loc.xs1, bx1 >= loc.xs1 && bx0 <= loc.xs2, bx1 >= loc.xs2};
    for (int row = 0; row < 3; ++row) {
      if (!rows[row]) continue;
      for (int column = 0; column < 3; ++column) {
        if (!columns[column]) continue;
        const int s = 1 + column + 3 * row;
        sections(9 * loc.listed[s - 1] + s) = t;
        ++loc.listed[s - 1];
      }
    }
    loc.box(4 * t - 3) = bx0;
    loc.box(4 * t - 2) = bx1;
    loc.box(4 * t - 1) = by0;
    loc.box(4 * t) = by1;
  }
}

// About two buckets per triangle: a bucket then lists a handful of triangles.
constexpr int buckets_per_triangle = 2;

void build_buckets(Locator& loc, int ndp, Coords xd, Coords yd, int ntri) {
  Locator::Buckets& b = loc.buckets;
  b.usable = false;
  double xmin = xd(1), xmax = xd(1), ymin = yd(1), ymax = yd(1);
  for (int p = 1; p <= ndp; ++p) {
    if (!std::isfinite(xd(p)) || !std::isfinite(yd(p))) return;
    xmin = std::fmin(xmin, xd(p));
    xmax = std::fmax(xmax, xd(p));
    ymin = std::fmin(ymin, yd(p));
    ymax = std::fmax(ymax, yd(p));
  }
  const double width = xmax - xmin, height = ymax - ymin;
  const int cells = buckets_per_triangle * ntri;
  b.nx = gridding::cells_along(width, height, cells);
  b.ny = gridding::cells_along(height, width, cells);
  b.x0 = xmin;
  b.y0 = ymin;
  b.width = width > 0 ? width / b.nx : 1.0;
  b.height = height > 0 ? height / b.ny : 1.0;

  // Counting sort of the triangles into the buckets their boxes reach, in triangle order.
  b.start.assign(static_cast<std::size_t>(b.nx) * b.ny + 1, 0);
  auto for_buckets = [&](int t, auto&& act) {
    const int i0 = gridding::cell_of(loc.box(4 * t - 3), b.x0, b.width, b.nx);
    const int i1 = gridding::cell_of(loc.box(4 * t - 2), b.x0, b.width, b.nx);
    const int j0 = gridding::cell_of(loc.box(4 * t - 1), b.y0, b.height, b.ny);
    const int j1 = gridding::cell_of(loc.box(4 * t), b.y0, b.height, b.ny);
    for (int j = j0; j <= j1; ++j) {
      for (int i = i0; i <= i1; ++i) act(i + b.nx * j);
    }
  };
  for (int t = 1; t <= ntri; ++t) for_buckets(t, [&](int c) { ++b.start[c + 1]; });
  for (std::size_t c = 1; c < b.start.size(); ++c) b.start[c] += b.start[c - 1];
  std::vector<int> next(b.start.begin(), b.start.end() - 1);
  b.listed_in.resize(static_cast<std::size_t>(b.start.back()));
  for (int t = 1; t <= ntri; ++t) {
    const Locator::Listed listed{loc.box(4 * t - 3), loc.box(4 * t - 2), loc.box(4 * t - 1),
                                 loc.box(4 * t), t};
    for_buckets(t, [&](int c) { b.listed_in[next[c]++] = listed; });
  }
  b.usable = true;
}

// Whether the previous code still holds for (x, y).
[[gnu::noinline]] bool previous_holds(const Locator& loc, Coords xd, Coords yd, int ntri,
                                      Slice<const int> tri_vtx, int nbrd,
                                      Slice<const int> brd_seg, double x, double y) {
  const int c = loc.previous;
  if (c < 1) return false;
  if (c <= ntri) return inside(xd, yd, tri_vtx, c, x, y);
  const int il1 = c / (ntri + nbrd), il2 = c % (ntri + nbrd);
  const Vertex p1 = vertex(xd, yd, brd_seg(3 * il1 - 2));
  const Vertex p2 = vertex(xd, yd, brd_seg(3 * il1 - 1));
  if (il1 == il2) {
    return spdt(p1.x, p1.y, p2.x, p2.y, x, y) >= 0 && spdt(p2.x, p2.y, p1.x, p1.y, x, y) >= 0 &&
           side(p1.x, p1.y, p2.x, p2.y, x, y) <= 0;
  }
  const Vertex p3 = vertex(xd, yd, brd_seg(3 * il2 - 1));
  return spdt(p1.x, p1.y, p2.x, p2.y, x, y) <= 0 && spdt(p3.x, p3.y, p2.x, p2.y, x, y) <= 0;
}

bool in_box(const Locator& loc, int t, float x, float y) {
  return !(x < loc.box(4 * t - 3) || x > loc.box(4 * t - 2) || y < loc.box(4 * t - 1) ||
           y > loc.box(4 * t));
}

// The first triangle of the point's section list whose box and whose edges hold the
// point; 0 for none.
int search_sections(const Locator& loc, Coords xd, Coords yd, Slice<const int> tri_vtx,
                    float x, float y, Slice<int> sections) {
  const int s = section(loc, x, y);
  for (int k = 0; k < loc.listed[s - 1]; ++k) {
    const int t = sections(9 * k + s);
    if (in_box(loc, t, x, y) && inside(xd, yd, tri_vtx, t, x, y)) return t;
  }
  return 0;
}

// Fast path of search_sections, with the same answer: a section lists, in ascending order,
// every triangle whose box holds a point of the section, so the answer is the lowest
// triangle whose box and edges hold the point, and the point's bucket lists that one too.
int search_buckets(const Locator& loc, Coords xd, Coords yd, Slice<const int> tri_vtx,
                   float x, float y) {
  const Locator::Buckets& b = loc.buckets;
  const int c = gridding::cell_of(x, b.x0, b.width, b.nx) +
                b.nx * gridding::cell_of(y, b.y0, b.height, b.ny);
  for (int k = b.start[c]; k < b.start[c + 1]; ++k) {
    const Locator::Listed& e = b.listed_in[k];
    if (!((x < e.xmin) | (x > e.xmax) | (y < e.ymin) | (y > e.ymax)) &&
        inside(xd, yd, tri_vtx, e.t, x, y)) {
      return e.t;
    }
  }
  return 0;
}

// Out of line, as the rebuild below: the walk finds most points without them.
[[gnu::noinline]] int search(const Locator& loc, Coords xd, Coords yd, int ntri,
                             Slice<const int> tri_vtx, int nbrd, Slice<const int> brd_seg,
                             float x, float y, Slice<int> sections, Path path) {
  const bool by_buckets =
      path == Path::fast && loc.buckets.usable && !std::isnan(x) && !std::isnan(y);
  const int t = by_buckets ? search_buckets(loc, xd, yd, tri_vtx, x, y)
                           : search_sections(loc, xd, yd, tri_vtx, x, y, sections);
  if (t != 0) return t;

  // Outside the triangulated area.
  for (int il1 = 1; il1 <= nbrd; ++il1) {
    const Vertex p1 = vertex(xd, yd, brd_seg(3 * il1 - 2));
    const Vertex p2 = vertex(xd, yd, brd_seg(3 * il1 - 1));
    if (spdt(p2.x, p2.y, p1.x, p1.y, x, y) < 0) continue;  // before the segment's start
    if (spdt(p1.x, p1.y, p2.x, p2.y, x, y) < 0) {           // beyond its end
      const int il2 = il1 == nbrd ? 1 : il1 + 1;
      const Vertex p3 = vertex(xd, yd, brd_seg(3 * il2 - 1));
      if (spdt(p3.x, p3.y, p2.x, p2.y, x, y) <= 0) return il1 * (ntri + nbrd) + il2;
      continue;
    }
    if (side(p1.x, p1.y, p2.x, p2.y, x, y) > 0) continue;  // on the inner side
    return il1 * (ntri + nbrd) + il1;
  }
  return 1;
}

[[gnu::noinline]] void rebuild(Locator& locator, const Mesh& m, Slice<int> sections, Path path) {
  locator.idlc = 1;
  build_sections(locator, m.ndp, m.xd, m.yd, m.ntri, m.tri_vtx, sections);
  // Buckets left from an earlier rebuild would describe an earlier triangulation.
  if (path == Path::fast) {
    build_buckets(locator, m.ndp, m.xd, m.yd, m.ntri);
    build_walk(locator.walk, m.ndp, m.xd, m.yd, m.ntri, m.tri_vtx, m.nbrd, m.brd_seg);
  } else {
    locator.buckets.usable = false;
    locator.walk.usable = false;
  }
  locator.previous = 0;
}

}  // namespace

int locate(Locator& locator, const Mesh& m, float x, float y, Slice<int> sections,
           Path path) {
  if (locator.idlc == 0) rebuild(locator, m, sections, path);
  if (locator.previous == 0 ||
      !previous_holds(locator, m.xd, m.yd, m.ntri, m.tri_vtx, m.nbrd, m.brd_seg, x, y)) {
    // Grid nodes come row by row: most lie in the triangle of the node before.
    Locator::Walk& walk = locator.walk;
    int code = 0;
    if (path == Path::fast && walk.usable && walk.last != 0) {
      code = walk_to(walk, walk.last, x, y);
    }
    if (code == 0) {
      code = search(locator, m.xd, m.yd, m.ntri, m.tri_vtx, m.nbrd, m.brd_seg, x, y, sections,
                    path);
    }
    locator.previous = code;
  }
  if (locator.previous <= m.ntri) locator.walk.last = locator.previous;
  return locator.previous;
}

void idlctn(Locator& locator, int ndp, Coords xd, Coords yd, int ntri,
            Slice<const int> tri_vtx, int nbrd, Slice<const int> brd_seg, float x, float y,
            int& loc_code, Slice<int> sections, Path path) {
  loc_code = locate(locator, Mesh{ndp, xd, yd, {}, ntri, tri_vtx, nbrd, brd_seg, {}}, x, y,
                    sections, path);
}

}  // namespace tringrid
