// Neighbour selection and the estimator's entry.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

using tringrid::Slice;
using tringrid_test::coords;
using tringrid_test::Points;

struct Neighbours {
  std::vector<int> near;
  std::string console;
  std::vector<int> of(int p, int ncp) const {
    return std::vector<int>(near.begin() + (p - 1) * ncp, near.begin() + p * ncp);
  }
};

Neighbours choose(const Points& p, int ncp, int method, int nsel, tringrid::Path path) {
  Neighbours n;
  n.near.assign(p.n() * std::max(ncp, 1), -1);
  std::ostringstream out;
  {
    common::Console console(out);
    tringrid::idcldp(console, p.n(), coords(p.x), coords(p.y), ncp,
                     Slice<int>(n.near.data(), static_cast<int>(n.near.size())), method, nsel,
                     path);
  }
  n.console = out.str();
  return n;
}

Points from(std::initializer_list<std::pair<double, double>> xy) {
  Points p;
  for (const auto& [x, y] : xy) p.add(x, y);
  return p;
}

TEST(Idcldp, ChoosesByMethod) {
  struct Case {
    const char* name;
    Points points;
    int ncp, method, nsel;
    std::vector<int> expected;  // neighbours of point 1
  };
  const Case cases[] = {
      // 2 and 3 lie on one line through point 1: the nearest point off it, 4, replaces
      // the farther one.
      {"nearest with repair", from({{0, 0}, {1, 0}, {-1.5, 0}, {0, 2}, {0.5, -3}}), 2, 1, 0,
       {2, 4}},
      // 2 and 3 are equally far on one line through point 1, and the index sort leaves
      // them in the order 2, 3 (worked through by hand: 2, 3, 4, 5, 1): the first of
      // the two equally far points gives way to 4.
      {"repair at equal distances", from({{0, 0}, {1, 0}, {-1, 0}, {0, 2}, {0, -3}}), 2, 1, 0,
       {4, 3}},
      // 4 and 5 are the nearest points off the line, equally far: the lower number wins.
      {"repair candidates at equal distances", from({{0, 0}, {1, 0}, {-1.5, 0}, {0, 2}, {0, -2}}),
       2, 1, 0, {2, 4}},
      {"method 4 is the nearest", from({{0, 0}, {1, 0}, {-1.5, 0}, {0, 2}, {0.5, -3}}), 2, 4, 0,
       {2, 4}},
      // Squared distances from point 1 of 4e30 (2 and 3), 7.25e30 (5) and 1.8e31 (4), all
      // above the key 1e30 of point 1 itself, which the index sort puts first (then 3, 2,
      // 5, 4); point 1 is still not its own neighbour.
      {"nearest, points more than 1e15 apart",
       from({{0, 0}, {2e15, 0}, {0, 2e15}, {3e15, 3e15}, {-2.5e15, 1e15}}), 3, 1, 0, {3, 2, 5}},
      // One point per quadrant: north (2) is in quadrant 2, west (3) in 3, east (4) in 4,
      // so south (5) finds quadrant 3 taken and the far 6 fills quadrant 1.
      {"quadrants", from({{0, 0}, {0, 1}, {-1.1, 0}, {1.2, 0}, {0, -1.3}, {2, 2}, {-5, 5}}), 4, 2,
       1, {2, 3, 4, 6}},
      // Only quadrants 1 and 3 hold points: the two free places take the nearest points
      // not yet chosen.
      {"quadrants filled up", from({{0, 0}, {1, 2}, {-3, -3}, {1, 1}, {1.5, 1}}), 4, 2, 1,
       {4, 3, 5, 2}},
      // North 6, south 3, east 4, west 8, the diagonals 5, 7 and 2; south-east is also 4
      // and is passed over for 10 in octant 1.
      {"octants",
       from({{0, 0}, {0, 1}, {0, -1.1}, {1.2, 0}, {-1.3, 0}, {1.4, 1.4}, {-1.5, 1.5},
             {-1.6, -1.6}, {1.7, -1.7}, {-3, -1}}),
       8, 3, 1, {2, 3, 4, 5, 6, 7, 8, 10}},
  };
  for (const Case& c : cases) {
    const Neighbours n = choose(c.points, c.ncp, c.method, c.nsel, tringrid::Path::fast);
    EXPECT_EQ(n.console, "") << c.name;
    EXPECT_EQ(n.of(1, c.ncp), c.expected) << c.name;
  }
}

// On a lattice the two nearest points of an inner point can lie left and right of it;
// every list ends up with two of the four points at distance 1, off one line.
TEST(Idcldp, RepairsCollinearNeighboursOnALattice) {
  Points p;
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) p.add(i, j);
  }
  const Neighbours n = choose(p, 2, 1, 2, tringrid::Path::fast);
  ASSERT_EQ(n.console, "");
  for (int k = 1; k <= p.n(); ++k) {
    const std::vector<int> list = n.of(k, 2);
    double d[2][2];
    for (int c = 0; c < 2; ++c) {
      d[c][0] = p.x[list[c] - 1] - p.x[k - 1];
      d[c][1] = p.y[list[c] - 1] - p.y[k - 1];
      EXPECT_EQ(std::hypot(d[c][0], d[c][1]), 1.0) << "point " << k;
    }
    EXPECT_NE(d[0][0] * d[1][1], d[0][1] * d[1][0]) << "point " << k;
  }
}

// The ring search gives the lists of the index sort of all squared distances: on a
// lattice, where most neighbours are chosen among points at equal distances, on a
// lattice far from the origin, on scattered points, and on lattices at the scales where
// single precision changes regime: points 1e-25 to 1e-18 apart, whose squared distances
// are subnormal or round to 0, and points 1e18 to 3e37 apart, whose squared distances
// come near the largest finite number or overflow to infinity; for every method.
TEST(Idcldp, FastPathGivesTheReferenceLists) {
  Points far = tringrid_test::lattice(13, 9, 0.5);
  for (float& x : far.x) x += 500000;
  std::vector<std::pair<std::string, Points>> sets = {
      {"lattice", tringrid_test::lattice(18, 14)},
      {"lattice far from the origin", far},
      {"scattered", tringrid_test::random_points(400, 12)},
  };
  for (const double spacing : {1e-25, 1e-24, 1e-23, 3e-23, 1e-22, 3e-22, 1e-21, 1e-20, 1e-19,
                               1e-18, 1e18, 1e19, 3e19, 3e37}) {
    std::ostringstream name;
    name << spacing << " apart";
    sets.push_back({"9 by 2 lattice " + name.str(), tringrid_test::lattice(9, 2, spacing)});
    sets.push_back({"8 by 7 lattice " + name.str(), tringrid_test::lattice(8, 7, spacing)});
  }
  struct Selection {
    int method, nsel, ncp;
  };
  const Selection selections[] = {{1, 2, 2}, {1, 9, 9},  {1, 30, 30}, {4, 12, 12},
                                  {2, 1, 4}, {2, 7, 28}, {3, 1, 8},   {3, 3, 24}};
  for (const auto& [name, p] : sets) {
    for (const auto [method, nsel, ncp] : selections) {
      const Neighbours fast = choose(p, ncp, method, nsel, tringrid::Path::fast);
      const Neighbours reference = choose(p, ncp, method, nsel, tringrid::Path::reference);
      EXPECT_EQ(fast.near, reference.near) << name << ", method " << method << ", nsel " << nsel;
      EXPECT_EQ(fast.console, reference.console) << name;
    }
  }
}

TEST(Idcldp, ErrorMessages) {
  const Points line = from({{0, 0}, {1, 1}, {2, 2}, {4, 4}, {-1, -1}});
  Neighbours n = choose(line, 2, 1, 2, tringrid::Path::fast);
  EXPECT_EQ(n.console,
            "\n***   ALL COLLINEAR DATA POINTS.\n  NDP =    5     NCP =    2\nERROR DETECTED IN "
            "ROUTINE   IDCLDP\n\n");
  EXPECT_EQ(n.near[0], 0);

  Points many = tringrid_test::random_points(40, 1);
  n = choose(many, 31, 1, 31, tringrid::Path::fast);
  EXPECT_EQ(n.console,
            "\n***   IMPROPER INPUT PARAMETER VALUE(S).\n  NDP =   40     NCP =   31\nERROR "
            "DETECTED IN ROUTINE   IDCLDP\n\n");
  EXPECT_EQ(n.near[0], 0);
}

// The estimator with its own work arrays, sized as tringrid sizes them.
struct Estimator {
  std::vector<int> iwork = std::vector<int>(400000);
  std::vector<float> rwork = std::vector<float>(16000);
  tringrid::State state;
  std::ostringstream out;

  // One call; returns what it showed.
  std::string call(int md, int ncp, const Points& p, const std::vector<float>& xi,
                   const std::vector<float>& yi, std::vector<float>& zi, int method = 1,
                   int nsel = -1) {
    out.str("");
    {
      common::Console console(out);
      tringrid::idbvip(console, state, md, ncp, p.n(), p.x, p.y, p.z,
                       static_cast<int>(xi.size()), xi, yi, zi, iwork, rwork, method,
                       nsel < 0 ? ncp : nsel);
    }
    return out.str();
  }
  // One call per point, mode 1 first and 2 for every later one, as tringrid calls it.
  std::vector<float> per_point(int ncp, const Points& p, const std::vector<float>& xi,
                               const std::vector<float>& yi, int method = 1, int nsel = -1) {
    std::vector<float> zi(xi.size(), 0.0f);
    for (std::size_t k = 0; k < xi.size(); ++k) {
      std::vector<float> x{xi[k]}, y{yi[k]}, z{0.0f};
      EXPECT_EQ(call(k == 0 ? 1 : 2, ncp, p, x, y, z, method, nsel), "");
      zi[k] = z[0];
    }
    return zi;
  }
};

// Nodes of a grid that reaches beyond the data on every side, so that it has nodes in
// triangles, strips and wedges, and nodes on data points.
void grid_nodes(std::vector<float>& xi, std::vector<float>& yi, double lo, double hi, int n) {
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      xi.push_back(float(lo + (hi - lo) * i / (n - 1)));
      yi.push_back(float(lo + (hi - lo) * j / (n - 1)));
    }
  }
}

Points wavy_data(int n, std::uint32_t seed) {
  Points p = tringrid_test::random_points(n, seed, 10);
  for (int i = 0; i < p.n(); ++i) {
    p.z[i] = float(std::sin(0.8 * p.x[i]) * std::cos(0.5 * p.y[i]) + 0.05 * p.x[i] * p.y[i]);
  }
  return p;
}

TEST(Idbvip, OneCallPerNodeEqualsOneCallForAllNodes) {
  const Points p = wavy_data(80, 21);
  std::vector<float> xi, yi;
  grid_nodes(xi, yi, -3, 13, 25);
  struct Selection {
    int method, nsel, ncp;
  };
  for (const auto [method, nsel, ncp] : {Selection{1, 8, 8}, Selection{2, 2, 8}, Selection{3, 1, 8}}) {
    Estimator all, each;
    std::vector<float> zi(xi.size(), 0.0f);
    ASSERT_EQ(all.call(1, ncp, p, xi, yi, zi, method, nsel), "");
    const std::vector<float> separate = each.per_point(ncp, p, xi, yi, method, nsel);
    for (std::size_t k = 0; k < xi.size(); ++k) {
      // A node on an edge between two triangles may be evaluated in the other one.
      EXPECT_NEAR(zi[k], separate[k], 1e-5) << "method " << method << " node " << k;
    }
  }
}

// Neither the tables kept from call to call (the locator's, the derivatives) nor the fast
// path of any step changes a value: compared bit for bit with rebuilding the tables at
// every call and with the reference path. On lattices, where
// points and nodes lie at equal distances, the triangulation's insertion order has ties
// and half-spaced nodes fall on edges shared by two triangles (the triangle a node is
// evaluated in then depends on a fresh search at every call); on points of a circle; on
// scattered points; with nodes in triangles, strips and wedges, for every method.
TEST(Idbvip, KeptTablesAndFastPathsGiveTheReferenceValues) {
  auto wavy = [](Points p) {
    for (int i = 0; i < p.n(); ++i) {
      p.z[i] = float(std::sin(1.7 * p.x[i]) + std::cos(1.3 * p.y[i]) + 0.1 * p.x[i] * p.y[i]);
    }
    return p;
  };
  const Points small = wavy(tringrid_test::lattice(6, 5));
  const Points lattice = wavy(tringrid_test::lattice(16, 12));
  Points circle;
  for (int k = 0; k < 30; ++k) circle.add(6 * std::cos(k * M_PI / 15), 6 * std::sin(k * M_PI / 15));
  circle.add(0, 0);
  circle = wavy(circle);
  const Points scattered = wavy_data(300, 31);
  const Points few = wavy_data(60, 22);
  struct Case {
    const char* name;
    const Points& points;
    double lo, hi;
    int n, method, nsel, ncp;
    bool rebuilt_too;  // rebuilding at every call is slow: small cases only
  };
  const Case cases[] = {
      {"small lattice, nearest", small, -1, 6, 15, 1, 6, 6, true},
      {"small lattice, quadrants", small, -1, 6, 15, 2, 2, 8, true},
      {"small lattice, octants", small, -1, 6, 15, 3, 1, 8, true},
      {"few scattered", few, -2, 12, 21, 1, 6, 6, true},
      {"lattice, nearest", lattice, -2, 17, 39, 1, 12, 12, false},
      {"lattice, method 4", lattice, -2, 17, 39, 4, 5, 5, false},
      {"lattice, quadrants", lattice, -2, 17, 39, 2, 3, 12, false},
      {"lattice, octants", lattice, -2, 17, 39, 3, 2, 16, false},
      {"circle, nearest", circle, -8, 8, 33, 1, 6, 6, false},
      {"circle, octants", circle, -8, 8, 33, 3, 1, 8, false},
      {"scattered, nearest", scattered, -3, 13, 41, 1, 10, 10, false},
      {"scattered, quadrants", scattered, -3, 13, 41, 2, 2, 8, false},
  };
  for (const Case& c : cases) {
    std::vector<float> xi, yi;
    grid_nodes(xi, yi, c.lo, c.hi, c.n);
    Estimator fast, rebuilt, reference;
    rebuilt.state.recompute_each_call = true;
    reference.state.path = tringrid::Path::reference;
    const std::vector<float> a = fast.per_point(c.ncp, c.points, xi, yi, c.method, c.nsel);
    for (Estimator* other : {&rebuilt, &reference}) {
      if (other == &rebuilt && !c.rebuilt_too) continue;
      const std::vector<float> b = other->per_point(c.ncp, c.points, xi, yi, c.method, c.nsel);
      EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
          << c.name << (other == &reference ? ", reference path" : ", rebuilt tables");
    }
  }
}

TEST(Idbvip, ReproducesAPlaneEverywhere) {
  Points p = tringrid_test::random_points(50, 23, 10);
  auto plane = [](double x, double y) { return 2.5 - 0.75 * x + 1.25 * y; };
  for (int i = 0; i < p.n(); ++i) p.z[i] = float(plane(p.x[i], p.y[i]));
  std::vector<float> xi, yi;
  grid_nodes(xi, yi, -5, 15, 21);  // nodes far beyond the hull: strips and wedges
  struct Selection {
    int method, nsel, ncp;
  };
  for (const Selection s : {Selection{1, 5, 5}, Selection{2, 1, 4}, Selection{3, 1, 8}}) {
    Estimator e;
    const std::vector<float> zi = e.per_point(s.ncp, p, xi, yi, s.method, s.nsel);
    for (std::size_t k = 0; k < xi.size(); ++k) {
      EXPECT_NEAR(zi[k], plane(xi[k], yi[k]), 2e-4) << "method " << s.method << " at " << xi[k]
                                                    << ", " << yi[k];
    }
  }
}

TEST(Idbvip, NodeOnADataPointGetsItsValue) {
  const Points p = wavy_data(30, 24);
  Estimator e;
  const std::vector<float> zi = e.per_point(5, p, p.x, p.y);
  for (int i = 0; i < p.n(); ++i) EXPECT_NEAR(zi[i], p.z[i], 1e-5) << "point " << i + 1;
}

TEST(Idbvip, ModeThreeTakesNewValues) {
  Points p = wavy_data(30, 25);
  std::vector<float> xi, yi;
  grid_nodes(xi, yi, -1, 11, 7);
  std::vector<float> zi(xi.size(), 0.0f);
  Estimator e;
  ASSERT_EQ(e.call(1, 5, p, xi, yi, zi), "");
  for (int i = 0; i < p.n(); ++i) p.z[i] = float(1 + 0.5 * p.x[i] - 0.25 * p.y[i]);
  ASSERT_EQ(e.call(3, 5, p, xi, yi, zi), "");
  for (std::size_t k = 0; k < xi.size(); ++k) {
    EXPECT_NEAR(zi[k], 1 + 0.5 * xi[k] - 0.25 * yi[k], 1e-4);
  }
}

TEST(Idbvip, ImproperParametersLeaveTheValues) {
  const std::string message_head = "\n***   IMPROPER INPUT PARAMETER VALUE(S).\n";
  const std::string message_tail = "\nERROR DETECTED IN ROUTINE   IDBVIP\n\n";
  const Points four = wavy_data(4, 26), three = wavy_data(3, 27);
  std::vector<float> x{1}, y{1}, z{7};

  Estimator e;
  // Three points: every call reports it and leaves the value alone.
  for (const int md : {1, 2, 2}) {
    EXPECT_EQ(e.call(md, 2, three, x, y, z),
              message_head + "  MD =   " + std::to_string(md) +
                  "          NCP =     2          NDP =     3          NIP =     1" +
                  message_tail);
    EXPECT_EQ(z[0], 7.0f);
  }
  struct Case {
    int md, ncp, nip;
    const char* counts;
  };
  const Case cases[] = {
      {0, 2, 1, "  MD =   0          NCP =     2          NDP =     4          NIP =     1"},
      {4, 2, 1, "  MD =   4          NCP =     2          NDP =     4          NIP =     1"},
      {1, 1, 1, "  MD =   1          NCP =     1          NDP =     4          NIP =     1"},
      {1, 4, 1, "  MD =   1          NCP =     4          NDP =     4          NIP =     1"},
      {1, 2, 0, "  MD =   1          NCP =     2          NDP =     4          NIP =     0"},
  };
  for (const Case& c : cases) {
    std::vector<float> xs(c.nip, 1.0f), ys(c.nip, 1.0f), zs(c.nip, 7.0f);
    EXPECT_EQ(e.call(c.md, c.ncp, four, xs, ys, zs), message_head + c.counts + message_tail);
    for (const float v : zs) EXPECT_EQ(v, 7.0f);
  }

  // A later call that does not match the first one's counts.
  Estimator f;
  ASSERT_EQ(f.call(1, 2, four, x, y, z), "");
  const float first = z[0];
  z[0] = 7;
  EXPECT_EQ(f.call(2, 3, four, x, y, z),
            message_head + "  MD =   2          NCP =     3          NDP =     4          NIP =     1" +
                message_tail);
  EXPECT_EQ(z[0], 7.0f);
  std::vector<float> x2{1, 2}, y2{1, 2}, z2{7, 7};
  EXPECT_EQ(f.call(3, 2, four, x2, y2, z2),
            message_head + "  MD =   3          NCP =     2          NDP =     4          NIP =     2" +
                message_tail);
  EXPECT_EQ(f.call(2, 2, four, x, y, z), "");
  EXPECT_EQ(z[0], first);
}

TEST(Idbvip, AfterAFailedTriangulationLaterCallsLeaveTheValues) {
  Points p = wavy_data(6, 28);
  p.x[4] = p.x[1];
  p.y[4] = p.y[1];
  Estimator e;
  std::vector<float> x{1}, y{1}, z{7};
  EXPECT_NE(e.call(1, 3, p, x, y, z).find("IDENTICAL DATA POINTS."), std::string::npos);
  EXPECT_EQ(z[0], 7.0f);
  EXPECT_EQ(e.call(2, 3, p, x, y, z), "");
  EXPECT_EQ(z[0], 7.0f);
}

// Derivatives or polynomial coefficients that overflow single precision leave some nodes
// without a finite number: those keep their values, and no node gets an infinity or NaN.
TEST(Idbvip, NodesWithoutAFiniteNumberKeepTheirValues) {
  struct Case {
    const char* name;
    Points points;
    std::vector<float> xi, yi;  // nodes besides a grid around the data
  };
  Points large_value;
  for (const auto& [x, y, z] : {std::array<double, 3>{0, 0, 1}, {10, 0, 2}, {0, 10, 3},
                                {10, 10, 4}, {5, 5, 3e38}, {3, 7, 1.5}, {8, 2, 3.5}}) {
    large_value.add(x, y, z);
  }
  // Two points 1.1e-20 apart whose values differ by 0.1: the second derivatives overflow.
  Points close_pair;
  for (const auto& [x, y, z] :
       {std::array<double, 3>{4.51285124, 5.92915916, -9.48148441}, {0, 0, -9.30919266},
        {4.79479766e-21, 9.80812367e-21, -9.42067623}, {3.95245075, 7.69363785, 7.1385932},
        {5.42010689, -1.58991635, -3.40529871}, {-6.4387064, 5.93117142, 6.76132917},
        {-3.50723314, -9.44363689, -3.84235096}, {-7.99415588, 8.56218147, 7.05082321},
        {9.53832245, 4.05704117, 0.471105576}, {-0.371019244, 9.03870392, -2.11467624},
        {7.75992966, 7.73551846, 0.360651016}, {-1.05556786, -2.54502416, -3.35507679},
        {4.20709133, 1.52912021, -0.887131691}}) {
    close_pair.add(x, y, z);
  }
  for (const Case& c : {Case{"a value near the largest", large_value, {}, {}},
                        Case{"two points very close", close_pair, {4.79479766e-21f}, {0}}}) {
    std::vector<float> xi = c.xi, yi = c.yi;
    grid_nodes(xi, yi, -12, 12, 7);
    Estimator e;
    int kept = 0;
    for (std::size_t k = 0; k < xi.size(); ++k) {
      std::vector<float> x{xi[k]}, y{yi[k]}, z{7.0f};
      ASSERT_EQ(e.call(k == 0 ? 1 : 2, 6, c.points, x, y, z), "") << c.name;
      EXPECT_TRUE(std::isfinite(z[0])) << c.name << ", node " << xi[k] << " " << yi[k];
      if (z[0] == 7.0f) ++kept;
    }
    EXPECT_GT(kept, 0) << c.name;
    EXPECT_EQ(e.state.points_without_number, kept) << c.name;
  }
}

}  // namespace
