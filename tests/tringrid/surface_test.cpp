// Point location, derivative estimate and interpolation on a triangulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <tuple>

#include "gridding/tringrid/walk.h"
#include "support.h"

namespace {

using tringrid::Slice;
using tringrid_test::coords;
using tringrid_test::Points;
using tringrid_test::Triangulation;

// A triangulated point set with a derivative table, located and evaluated like idbvip
// does, every step on one path.
struct Surface {
  tringrid::Path path;
  Points p;
  Triangulation t;
  std::vector<float> pdrv;
  std::vector<int> sections;
  tringrid::Locator locator;
  tringrid::Interpolator interpolator;

  Surface(Points points, tringrid::Path path)
      : path(path), p(std::move(points)), t(tringrid_test::triangulate(p, path)) {
    pdrv.assign(5 * p.n(), 0.0f);
    sections.assign(18 * p.n(), 0);
  }
  int locate(float x, float y) {
    int code = -1;
    tringrid::idlctn(locator, p.n(), coords(p.x), coords(p.y), t.ntri,
                     Slice<const int>(t.tri.data(), 3 * t.ntri), t.nbrd,
                     Slice<const int>(t.brd.data(), 3 * t.nbrd), x, y, code,
                     Slice<int>(sections.data(), 18 * p.n()), path);
    return code;
  }
  float value(float x, float y) { return value_in(locate(x, y), x, y); }
  // The polynomial of a location code, also beyond its own region.
  float value_in(int code, float x, float y) {
    float z = -999;
    tringrid::idptip(interpolator, coords(p.x), coords(p.y), coords(p.z), t.ntri,
                     Slice<const int>(t.tri.data(), 3 * t.ntri), t.nbrd,
                     Slice<const int>(t.brd.data(), 3 * t.nbrd),
                     Slice<const float>(pdrv.data(), 5 * p.n()), code, x, y, z, path);
    return z;
  }
  // The ncp nearest points of every point, lowest number first at equal distance.
  std::vector<int> nearest(int ncp) const {
    std::vector<int> near;
    for (int i = 0; i < p.n(); ++i) {
      std::vector<int> others(p.n());
      std::iota(others.begin(), others.end(), 0);
      auto d = [&](int k) {
        return std::hypot(double(p.x[k]) - p.x[i], double(p.y[k]) - p.y[i]);
      };
      std::stable_sort(others.begin(), others.end(), [&](int a, int b) { return d(a) < d(b); });
      for (int k = 1; k <= ncp; ++k) near.push_back(others[k] + 1);
    }
    return near;
  }
  void estimate_derivatives(int ncp) {
    const std::vector<int> near = nearest(ncp);
    tringrid::idpdrv(p.n(), coords(p.x), coords(p.y), coords(p.z), ncp,
                     Slice<const int>(near.data(), static_cast<int>(near.size())),
                     Slice<float>(pdrv.data(), 5 * p.n()));
  }
};

Points square() {
  Points p;
  p.add(0, 0);
  p.add(2, 0);
  p.add(2, 2);
  p.add(0, 2);
  return p;
}

TEST(Idlctn, TrianglesStripsAndWedgesOfASquare) {
  Surface s(square(), tringrid::Path::fast);
  // The triangulation is (1, 2, 3), (1, 3, 4); the border 1-2, 2-3, 3-4, 4-1.
  ASSERT_EQ(s.t.tri, (std::vector<int>{1, 2, 3, 1, 3, 4}));
  ASSERT_EQ(s.t.brd, (std::vector<int>{1, 2, 1, 2, 3, 1, 3, 4, 2, 4, 1, 2}));
  struct Case {
    float x, y;
    int code;
  };
  // Outside codes are il1 * (ntri + nbrd) + il2 = il1 * 6 + il2.
  const Case cases[] = {
      {1.5f, 0.5f, 1},  {0.5f, 1.5f, 2},                     // inside
      {1, 1, 1},                                             // on the shared edge: first listed
      {1, -1, 7},       {3, 1, 14},    {1, 3, 21}, {-1, 1, 28},  // strips
      {3, -1, 8},       {3, 3, 15},    {-1, 3, 22}, {-1, -1, 25},  // wedges
      {2, -1, 7},                                            // the strip's closed edge
      {3, 0, 8},                                             // the wedge's closed edge
  };
  for (const Case& c : cases) {
    s.locator.previous = 0;  // a fresh search
    EXPECT_EQ(s.locate(c.x, c.y), c.code) << c.x << ", " << c.y;
  }
  // The previous code is tested first: on the shared edge after triangle 2 stays in 2.
  EXPECT_EQ(s.locate(0.5f, 1.5f), 2);
  EXPECT_EQ(s.locate(1, 1), 2);
}

TEST(Idlctn, FindsAContainingTriangleAmongManyPoints) {
  Surface s(tringrid_test::random_points(200, 11), tringrid::Path::fast);
  tringrid_test::Random random(5);
  for (int k = 0; k < 2000; ++k) {
    const float x = float(random.uniform() * 140 - 20), y = float(random.uniform() * 140 - 20);
    const int code = s.locate(x, y);
    ASSERT_GE(code, 1);
    if (code > s.t.ntri) continue;
    const int* v = &s.t.tri[3 * code - 3];
    for (int e = 0; e < 3; ++e) {
      const int a = v[e] - 1, b = v[(e + 1) % 3] - 1;
      const double side = (double(s.p.x[a]) - x) * (double(s.p.y[b]) - y) -
                          (double(s.p.y[a]) - y) * (double(s.p.x[b]) - x);
      EXPECT_GE(side, 0) << x << ", " << y;
    }
  }
}

// The walk of the fast path returns the codes of the search of the section lists, node
// for node, each located afresh as idbvip locates one node per call. The nodes run row
// by row over the data and beyond (strips, wedges), then over every vertex and every
// edge's midpoint and the points one unit in the last place beside them, on either
// side of an edge or on it. Lattices put nodes on shared edges and vertices; far from
// the origin, at 1e-20 and at 1e17 the rounding of the inside test changes scale; a
// border of nearly collinear points gives slivers.
TEST(Idlctn, FastPathGivesTheReferenceCodes) {
  auto scaled = [](Points p, double factor, double shift) {
    for (int i = 0; i < p.n(); ++i) {
      p.x[i] = float(p.x[i] * factor + shift);
      p.y[i] = float(p.y[i] * factor);
    }
    return p;
  };
  Points circle;
  for (int k = 0; k < 24; ++k) circle.add(5 * std::cos(k * M_PI / 12), 5 * std::sin(k * M_PI / 12));
  circle.add(0, 0);
  circle.add(0.5, 0.25);
  // Points on a gentle arc below scattered ones, within the triangulation's tolerance of
  // one line: bent outwards they give slivers along the border, bent inwards a border
  // that turns back by a hair, where the walk gives way to the search everywhere.
  auto arc = [](double bend) {
    Points p = tringrid_test::random_points(40, 17, 10);
    for (int k = 0; k <= 10; ++k) p.add(k, -1 + bend * (k - 5) * (k - 5));
    return p;
  };
  struct Set {
    const char* name;
    Points points;
    bool walks;
  };
  const Set sets[] = {
      {"lattice", tringrid_test::lattice(9, 7), true},
      {"lattice far from the origin", scaled(tringrid_test::lattice(9, 7), 0.5, 500000), true},
      {"lattice 1e-20 apart", scaled(tringrid_test::lattice(6, 5), 1e-20, 0), true},
      {"lattice 1e17 apart", scaled(tringrid_test::lattice(6, 5), 1e17, 0), true},
      {"scattered", tringrid_test::random_points(150, 23, 10), true},
      {"circle", circle, true},
      {"slivers along the border", arc(1e-7), true},
      {"border bent inwards", arc(-1e-7), false},
  };
  for (const auto& [name, p, walks] : sets) {
    Surface fast(p, tringrid::Path::fast), reference(p, tringrid::Path::reference);
    ASSERT_EQ(fast.t.tri, reference.t.tri) << name;
    float xmin = p.x[0], xmax = p.x[0], ymin = p.y[0], ymax = p.y[0];
    for (int i = 0; i < p.n(); ++i) {
      xmin = std::min(xmin, p.x[i]);
      xmax = std::max(xmax, p.x[i]);
      ymin = std::min(ymin, p.y[i]);
      ymax = std::max(ymax, p.y[i]);
    }
    std::vector<std::pair<float, float>> nodes;
    const int n = 61;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        nodes.emplace_back(float(xmin + (xmax - xmin) * (i - 5.0) / (n - 11)),
                           float(ymax - (ymax - ymin) * (j - 5.0) / (n - 11)));
      }
    }
    auto around = [&](float x, float y) {
      for (const float dx : {-1, 0, 1}) {
        for (const float dy : {-1, 0, 1}) {
          nodes.emplace_back(dx == 0 ? x : std::nextafter(x, dx * INFINITY),
                             dy == 0 ? y : std::nextafter(y, dy * INFINITY));
        }
      }
    };
    for (int i = 0; i < p.n(); ++i) around(p.x[i], p.y[i]);
    for (int t = 0; t < fast.t.ntri; ++t) {
      for (int e = 0; e < 3; ++e) {
        const int a = fast.t.tri[3 * t + e] - 1, b = fast.t.tri[3 * t + (e + 1) % 3] - 1;
        around(float((double(p.x[a]) + p.x[b]) / 2), float((double(p.y[a]) + p.y[b]) / 2));
      }
    }
    int walked = 0;
    for (const auto& [x, y] : nodes) {
      fast.locator.previous = 0;
      reference.locator.previous = 0;
      const int last = fast.locator.walk.last;
      ASSERT_EQ(fast.locate(x, y), reference.locate(x, y)) << name << " at " << x << ", " << y;
      if (last != 0 && tringrid::walk_to(fast.locator.walk, last, x, y) != 0) ++walked;
    }
    // The walk itself found most nodes in the triangles.
    EXPECT_EQ(fast.locator.walk.usable, walks) << name;
    if (walks) {
      EXPECT_GT(walked, n * n / 4) << name;
    }
  }
}

// The walk's margin beside the edges of a triangulation with a sliver, whose rounding
// widens the margin beyond the points next to an edge: at points up to 40 units in the
// last place beside every edge the walk, from every triangle, finds nothing or the first
// triangle whose box and inside test accept the point, as the search does; and it finds
// the triangle of most points off the edges.
TEST(Walk, AnswersLikeTheSearchBesideTheEdges) {
  // A(0, 0), D(10, 0), B(10, 10), E(0, 10) and C one unit in the last place above the
  // diagonal A B: triangles A D B, the sliver A B C, A C E and C B E.
  const std::vector<float> x{0, 10, 10, 0, 5}, y{0, 0, 10, 10, std::nextafter(5.0f, 6.0f)};
  const std::vector<int> tri{1, 2, 3, 1, 3, 5, 1, 5, 4, 5, 3, 4};
  const std::vector<int> brd{1, 2, 1, 2, 3, 1, 3, 4, 4, 4, 1, 3};
  tringrid::Locator::Walk walk;
  tringrid::build_walk(walk, 5, coords(x), coords(y), 4, Slice<const int>(tri.data(), 12), 4,
                       Slice<const int>(brd.data(), 12));
  ASSERT_TRUE(walk.usable);
  auto search = [&](float px, float py) {
    for (int t = 1; t <= 4; ++t) {
      const int* v = &tri[3 * t - 3];
      float xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
      double sides[3];
      for (int e = 0; e < 3; ++e) {
        const int a = v[e] - 1, b = v[(e + 1) % 3] - 1;
        xmin = std::min(xmin, x[a]);
        xmax = std::max(xmax, x[a]);
        ymin = std::min(ymin, y[a]);
        ymax = std::max(ymax, y[a]);
        sides[e] = tringrid::side(x[a], y[a], x[b], y[b], px, py);
      }
      if (px < xmin || px > xmax || py < ymin || py > ymax) continue;
      if (sides[0] >= 0 && sides[1] >= 0 && sides[2] >= 0) return t;
    }
    return 0;
  };
  int found = 0, points = 0;
  for (int t = 0; t < 4; ++t) {
    for (int e = 0; e < 3; ++e) {
      const int a = tri[3 * t + e] - 1, b = tri[3 * t + (e + 1) % 3] - 1;
      for (const double f : {0.1, 0.35, 0.5, 0.8}) {
        const float mx = float(x[a] + f * (double(x[b]) - x[a]));
        const float my = float(y[a] + f * (double(y[b]) - y[a]));
        for (int k = -40; k <= 40; ++k) {
          for (const bool along_x : {true, false}) {
            float px = mx, py = my;
            float& moved = along_x ? px : py;
            for (int step = 0; step < std::abs(k); ++step) {
              moved = std::nextafter(moved, k * INFINITY);
            }
            const int expected = search(px, py);
            ++points;
            for (int from = 1; from <= 4; ++from) {
              const int walked = tringrid::walk_to(walk, from, px, py);
              if (walked != 0) {
                ASSERT_EQ(walked, expected) << px << ", " << py << " from " << from;
                ++found;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(found, points);  // most points, from most triangles
}

// The sign of the exact side value, against exact integer arithmetic: coordinates are
// multiples of 2^-24 below 2^23 in magnitude, integers below 2^47 once multiplied by
// 2^24, so their products fit 128 bits. Their differences have up to 47 bits, their
// products up to 94: the rounded side value of a point near the line of the other two
// can be 0 or have the wrong sign. Points on the line, next to it and anywhere.
TEST(Walk, ExactSideSign) {
  tringrid_test::Random random(77);
  auto units = [&] {  // an integer of 1 to 46 bits with a sign, mostly long ones
    const int bits = 1 + static_cast<int>(std::sqrt(random.uniform()) * 46);
    const double m = std::floor(std::ldexp(random.uniform(), bits));
    return random.uniform() < 0.5 ? -m : m;
  };
  auto value = [](double u) { return std::ldexp(u, -24); };
  int zero = 0, rounded_wrong = 0;
  for (int k = 0; k < 30000; ++k) {
    double u[6];  // x1, y1, x2, y2, x3, y3 in units of 2^-24
    u[0] = units();
    u[1] = units();
    const double dx = std::trunc(units() / 8), dy = std::trunc(units() / 8);
    if (std::fabs(u[0] + 7 * dx) >= 0x1p46 || std::fabs(u[1] + 7 * dy) >= 0x1p46) continue;
    u[2] = u[0] + 4 * dx;
    u[3] = u[1] + 4 * dy;
    if (k % 3 == 0) {
      // On the line: p3 = p1 + j·d with p2 = p1 + 4d.
      const double j = std::floor(random.uniform() * 11) - 3;
      u[4] = u[0] + j * dx;
      u[5] = u[1] + j * dy;
    } else if (k % 3 == 1) {
      // Next to it: p3 = p1 + (c, e) + j·d with dx·e - dy·c = gcd(dx, dy) from Euclid's
      // algorithm; the exact value is a few units, the products reach 2^90.
      long long r0 = static_cast<long long>(dx), r1 = static_cast<long long>(dy);
      long long s0 = 1, s1 = 0, t0 = 0, t1 = 1;  // r = s·dx + t·dy
      while (r1 != 0) {
        const long long q = r0 / r1;
        std::tie(r0, r1) = std::pair(r1, r0 - q * r1);
        std::tie(s0, s1) = std::pair(s1, s0 - q * s1);
        std::tie(t0, t1) = std::pair(t1, t0 - q * t1);
      }
      const double j = std::floor(random.uniform() * 4);
      u[4] = u[0] - double(t0) + j * dx;
      u[5] = u[1] + double(s0) + j * dy;
    } else {
      u[4] = units();
      u[5] = units();
    }
    __int128 n[6];
    for (int c = 0; c < 6; ++c) n[c] = static_cast<__int128>(u[c]);
    const __int128 exact = (n[0] - n[4]) * (n[3] - n[5]) - (n[1] - n[5]) * (n[2] - n[4]);
    const int expected = exact > 0 ? 1 : exact < 0 ? -1 : 0;
    double v[6];
    for (int c = 0; c < 6; ++c) v[c] = value(u[c]);
    ASSERT_EQ(tringrid::exact_side_sign(v[0], v[1], v[2], v[3], v[4], v[5]), expected) << k;
    const double rounded = tringrid::side(v[0], v[1], v[2], v[3], v[4], v[5]);
    if (expected == 0) ++zero;
    if ((rounded > 0 ? 1 : rounded < 0 ? -1 : 0) != expected) ++rounded_wrong;
  }
  // The cases reach the ones that matter.
  EXPECT_GT(zero, 1000);
  EXPECT_GT(rounded_wrong, 1000);
}

// Values and derivatives of the quadratic z = 1 + 2x - 3y + 0.5x² - 0.25xy + 0.75y².
double quadratic(double x, double y) {
  return 1 + 2 * x - 3 * y + 0.5 * x * x - 0.25 * x * y + 0.75 * y * y;
}

void set_exact_derivatives(Surface& s) {
  for (int i = 0; i < s.p.n(); ++i) {
    const double x = s.p.x[i], y = s.p.y[i];
    s.p.z[i] = float(quadratic(x, y));
    s.pdrv[5 * i] = float(2 + x - 0.25 * y);
    s.pdrv[5 * i + 1] = float(-3 - 0.25 * x + 1.5 * y);
    s.pdrv[5 * i + 2] = 1.0f;
    s.pdrv[5 * i + 3] = -0.25f;
    s.pdrv[5 * i + 4] = 1.5f;
  }
}

// With exact derivatives the triangle, strip and wedge polynomials all reproduce a
// quadratic: an independent check of every coefficient formula.
TEST(Idptip, ReproducesAQuadraticWithExactDerivatives) {
  Surface s(tringrid_test::random_points(60, 3, 10), tringrid::Path::fast);
  set_exact_derivatives(s);
  tringrid_test::Random random(9);
  int inside = 0, strips = 0, wedges = 0;
  for (int k = 0; k < 3000; ++k) {
    const float x = float(random.uniform() * 16 - 3), y = float(random.uniform() * 16 - 3);
    const int code = s.locate(x, y);
    const int outside = code - (s.t.ntri + s.t.nbrd);
    if (outside <= 0) {
      ++inside;
    } else if (code / (s.t.ntri + s.t.nbrd) == code % (s.t.ntri + s.t.nbrd)) {
      ++strips;
    } else {
      ++wedges;
    }
    const double expected = quadratic(x, y);
    EXPECT_NEAR(s.value(x, y), expected, 2e-5 * (20 + std::fabs(expected))) << x << ", " << y;
  }
  EXPECT_GT(inside, 100);
  EXPECT_GT(strips, 100);
  EXPECT_GT(wedges, 10);
}

// Inside the triangles the quintic reproduces every polynomial of degree four (its normal
// derivative along each edge is then cubic, as the construction requires).
TEST(Idptip, ReproducesAQuarticInsideTrianglesWithExactDerivatives) {
  Surface s(tringrid_test::random_points(60, 5, 4), tringrid::Path::fast);
  auto f = [](double x, double y) {
    return 1 - x + 2 * y + 0.3 * x * x * x - 0.2 * x * x * y + 0.1 * x * y * y * y -
           0.05 * y * y * y * y;
  };
  for (int i = 0; i < s.p.n(); ++i) {
    const double x = s.p.x[i], y = s.p.y[i];
    s.p.z[i] = float(f(x, y));
    s.pdrv[5 * i] = float(-1 + 0.9 * x * x - 0.4 * x * y + 0.1 * y * y * y);
    s.pdrv[5 * i + 1] = float(2 - 0.2 * x * x + 0.3 * x * y * y - 0.2 * y * y * y);
    s.pdrv[5 * i + 2] = float(1.8 * x - 0.4 * y);
    s.pdrv[5 * i + 3] = float(-0.4 * x + 0.3 * y * y);
    s.pdrv[5 * i + 4] = float(0.6 * x * y - 0.6 * y * y);
  }
  tringrid_test::Random random(2);
  for (int k = 0; k < 2000; ++k) {
    const float x = float(random.uniform() * 4), y = float(random.uniform() * 4);
    if (s.locate(x, y) > s.t.ntri) continue;
    EXPECT_NEAR(s.value(x, y), f(x, y), 1e-5 * (10 + std::fabs(f(x, y)))) << x << ", " << y;
  }
}

// The surface is smooth to first order: across every edge between two triangles,
// between a triangle and the strip outside it, and between a strip and the wedge beside
// it, the two polynomials agree in value and in their derivative across the boundary.
TEST(Idptip, ValueAndSlopeAreContinuousAcrossEveryBoundary) {
  Surface s(tringrid_test::random_points(30, 6, 10), tringrid::Path::fast);
  for (int i = 0; i < s.p.n(); ++i) {
    s.p.z[i] = float(std::sin(s.p.x[i]) * std::cos(0.7 * s.p.y[i]) + 0.1 * s.p.x[i] * s.p.y[i]);
  }
  s.estimate_derivatives(6);
  const int outside = s.t.ntri + s.t.nbrd;
  // The polynomial of a code and its gradient at (x, y), worked out in double precision
  // from the coefficients idptip keeps (a wedge's are in x and y themselves).
  struct Gradient {
    double z, zx, zy;
  };
  auto polynomial = [&](int code, double x, double y) {
    s.value_in(code, float(x), float(y));
    const tringrid::Polynomial& ip = s.interpolator.held;
    const bool wedge = code > outside && code / outside != code % outside;
    const double ap = wedge ? 1 : ip.ap, bp = wedge ? 0 : ip.bp;
    const double cp = wedge ? 0 : ip.cp, dp = wedge ? 1 : ip.dp;
    const double u = ap * (x - ip.x0) + bp * (y - ip.y0);
    const double v = cp * (x - ip.x0) + dp * (y - ip.y0);
    double z = 0, zu = 0, zv = 0;
    for (int j = 0; j < 6; ++j) {
      for (int k = 0; k < 6; ++k) {
        const double c = ip.p[j][k];
        z += c * std::pow(u, j) * std::pow(v, k);
        if (j > 0) zu += c * j * std::pow(u, j - 1) * std::pow(v, k);
        if (k > 0) zv += c * k * std::pow(u, j) * std::pow(v, k - 1);
      }
    }
    return Gradient{z, zu * ap + zv * cp, zu * bp + zv * dp};
  };
  // Compares the polynomials of two codes at a point of their common boundary, in value
  // and in the derivative along the unit vector (nx, ny).
  auto compare = [&](int code1, int code2, double x, double y, double nx, double ny) {
    const Gradient g1 = polynomial(code1, x, y), g2 = polynomial(code2, x, y);
    EXPECT_NEAR(g1.z, g2.z, 1e-5) << code1 << " and " << code2 << " at " << x << ", " << y;
    EXPECT_NEAR(g1.zx * nx + g1.zy * ny, g2.zx * nx + g2.zy * ny, 1e-4)
        << code1 << " and " << code2 << " at " << x << ", " << y;
  };
  auto x_of = [&](int p) { return double(s.p.x[p - 1]); };
  auto y_of = [&](int p) { return double(s.p.y[p - 1]); };

  int interior = 0;
  for (int t1 = 1; t1 <= s.t.ntri; ++t1) {
    for (int t2 = t1 + 1; t2 <= s.t.ntri; ++t2) {
      std::vector<int> common;
      for (int e1 = 0; e1 < 3; ++e1) {
        for (int e2 = 0; e2 < 3; ++e2) {
          if (s.t.tri[3 * t1 - 3 + e1] == s.t.tri[3 * t2 - 3 + e2]) {
            common.push_back(s.t.tri[3 * t1 - 3 + e1]);
          }
        }
      }
      if (common.size() != 2) continue;
      ++interior;
      const int a = common[0], b = common[1];
      const double dx = x_of(b) - x_of(a), dy = y_of(b) - y_of(a), len = std::hypot(dx, dy);
      for (const double f : {0.3, 0.7}) {
        compare(t1, t2, x_of(a) + f * dx, y_of(a) + f * dy, dy / len, -dx / len);
      }
    }
  }
  EXPECT_EQ(interior, (3 * s.t.ntri - s.t.nbrd) / 2);

  for (int il = 1; il <= s.t.nbrd; ++il) {
    const int a = s.t.brd[3 * il - 3], b = s.t.brd[3 * il - 2], tri = s.t.brd[3 * il - 1];
    const double dx = x_of(b) - x_of(a), dy = y_of(b) - y_of(a), len = std::hypot(dx, dy);
    const int strip = il * outside + il;
    for (const double f : {0.3, 0.7}) {
      compare(tri, strip, x_of(a) + f * dx, y_of(a) + f * dy, dy / len, -dx / len);
    }
    // The wedge at b lies between this strip and the next one, along their normals.
    const int next = il == s.t.nbrd ? 1 : il + 1;
    const int wedge = il * outside + next;
    compare(strip, wedge, x_of(b) + 0.5 * dy / len, y_of(b) - 0.5 * dx / len, dx / len,
            dy / len);
    const int c = s.t.brd[3 * next - 2];
    const double ex = x_of(c) - x_of(b), ey = y_of(c) - y_of(b), elen = std::hypot(ex, ey);
    compare(next * outside + next, wedge, x_of(b) + 0.5 * ey / elen, y_of(b) - 0.5 * ex / elen,
            ex / elen, ey / elen);
  }
}

TEST(Idptip, DataPointGetsItsValue) {
  Surface s(tringrid_test::random_points(40, 4, 10), tringrid::Path::fast);
  for (int i = 0; i < s.p.n(); ++i) s.p.z[i] = float(std::sin(s.p.x[i]) + s.p.y[i]);
  s.estimate_derivatives(6);
  for (int i = 0; i < s.p.n(); ++i) {
    EXPECT_NEAR(s.value(s.p.x[i], s.p.y[i]), s.p.z[i], 1e-5) << "point " << i + 1;
  }
}

TEST(Idpdrv, PlaneGivesItsSlopesAndNoCurvature) {
  Surface s(tringrid_test::random_points(50, 8, 10), tringrid::Path::fast);
  for (int i = 0; i < s.p.n(); ++i) s.p.z[i] = float(4 - 1.5 * s.p.x[i] + 0.5 * s.p.y[i]);
  for (const int ncp : {2, 5, 12}) {
    s.estimate_derivatives(ncp);
    for (int i = 0; i < s.p.n(); ++i) {
      // Values rounded to single precision over neighbour distances of about 0.1.
      EXPECT_NEAR(s.pdrv[5 * i], -1.5, 1e-4) << ncp;
      EXPECT_NEAR(s.pdrv[5 * i + 1], 0.5, 1e-4) << ncp;
      for (int k = 2; k < 5; ++k) EXPECT_NEAR(s.pdrv[5 * i + k], 0, 1e-3) << ncp;
    }
  }
}

// The derivative table of four points (x, y, z), each with the other three as its
// neighbours.
std::vector<float> derivatives_of_four(std::initializer_list<std::array<double, 3>> points) {
  Points p;
  for (const auto& [x, y, z] : points) p.add(x, y, z);
  const std::vector<int> near{2, 3, 4, 1, 3, 4, 1, 2, 4, 1, 2, 3};
  std::vector<float> pdrv(20);
  tringrid::idpdrv(4, coords(p.x), coords(p.y), coords(p.z), 3, Slice<const int>(near.data(), 12),
                   Slice<float>(pdrv.data(), 20));
  return pdrv;
}

TEST(Idpdrv, CollinearPairsAreSkipped) {
  // Neighbours of point 1 (the origin): 2 and 3 lie on one line through it, 4 off it; the
  // estimate uses the planes of the pairs (2, 4) and (3, 4) alone.
  const std::vector<float> pdrv =
      derivatives_of_four({{0, 0, 0}, {1, 0, 2}, {-1, 0, 0}, {0, 1, 3}});
  // Pair (2, 4): normal (-2, -3, 1); pair (3, 4): d1 = (-1, 0, 0), d2 = (0, 1, 3):
  // cz = -1, flipped to the normal (0, -3, 1). Sum (-2, -6, 2): zx = 1, zy = 3.
  EXPECT_FLOAT_EQ(pdrv[0], 1.0f);
  EXPECT_FLOAT_EQ(pdrv[1], 3.0f);
}

// The second derivatives are the slopes of the first ones, taken like those: worked out
// from the pairs of neighbours. Point 1 (0, 0, 0) with 2 (2, 0, 0), 3 (-1, 0, 2) and
// 4 (1, 2, 0), each point's neighbours the other three: the first derivatives are
// (-2/3, 1/3), (-2/5, -1/5), (-1, 0) and (-2/3, 0). At point 1 the pair (2, 3) lies on one
// line, (2, 4) gives nxx = -8/15, nxy = 4/15, nyx = 16/15, nyy = 2/15, nz = 4, and (3, 4),
// turned upward, -2/3, 1/3, -2/3, 2/3 and 2: zxx = (6/5) / 6, zxy = -(3/5 + 2/5) / 12 and
// zyy = -(4/5) / 6.
TEST(Idpdrv, SecondDerivativesFromTheNeighboursSlopes) {
  const std::vector<float> pdrv =
      derivatives_of_four({{0, 0, 0}, {2, 0, 0}, {-1, 0, 2}, {1, 2, 0}});
  const double expected[] = {-2.0 / 3, 1.0 / 3, 1.0 / 5, -1.0 / 12, -2.0 / 15};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(pdrv[k], expected[k], 1e-6) << "entry " << k + 1;
}

}  // namespace
