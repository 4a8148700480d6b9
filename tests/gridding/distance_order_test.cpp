// The indexed selection against that of the full sort (all distances and the whole index
// sort for every node), on data full of equal distances and on scattered data.
#include "gridding/distance_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gridding/idwgrid/idwnode.h"
#include "gridding/qsort.h"
#include "gridding/search.h"

namespace {

using gridding::DistanceOrder;
using gridding::Key;
using gridding::Points;
using gridding::Selection;

struct DataSet {
  std::string name;
  Points points;
};

void add(Points& points, float x, float y, float z) {
  ++points.npts;
  points.x(points.npts) = x;
  points.y(points.npts) = y;
  points.z(points.npts) = z;
}

// Point sets with many equal distances (lattices, repeated points, points on one line)
// and without (scattered points, far from the origin as map coordinates are).
std::vector<DataSet> data_sets() {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-50.0f, 50.0f);
  std::vector<DataSet> sets;
  auto make = [&](const std::string& name) -> Points& {
    sets.push_back({name, Points{}});
    return sets.back().points;
  };
  {
    Points& p = make("lattice 12 by 9");
    for (int j = 0; j < 9; ++j) {
      for (int i = 0; i < 12; ++i) add(p, static_cast<float>(i), static_cast<float>(j), value(random));
    }
  }
  {
    Points& p = make("lattice with repeated points");
    for (int j = 0; j < 6; ++j) {
      for (int i = 0; i < 6; ++i) {
        add(p, 2.0f * i, 2.0f * j, value(random));
        if ((i + j) % 3 == 0) add(p, 2.0f * i, 2.0f * j, value(random));
      }
    }
  }
  {
    Points& p = make("points on one vertical line");
    for (int k = 0; k < 30; ++k) add(p, 1.0f, static_cast<float>(k % 10), value(random));
  }
  {
    Points& p = make("scattered");
    std::uniform_real_distribution<float> coordinate(0.0f, 10.0f);
    for (int k = 0; k < 300; ++k) add(p, coordinate(random), coordinate(random), value(random));
  }
  {
    Points& p = make("map coordinates on a 50 m lattice");
    for (int k = 0; k < 200; ++k) {
      add(p, 3500000.0f + 50.0f * static_cast<float>(k % 17), 5800000.0f + 50.0f * static_cast<float>(k / 17), value(random));
    }
  }
  {
    Points& p = make("three points");
    add(p, 0, 0, 1);
    add(p, 1, 0, 2);
    add(p, 0, 1, 3);
  }
  {
    Points& p = make("one point");
    add(p, 2, 2, 7);
  }
  make("no points");
  return sets;
}

// Nodes on points, between them, on their bounding box and far outside it.
std::vector<std::pair<float, float>> nodes_for(const Points& points) {
  float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  if (points.npts > 0) {
    x0 = x1 = points.x(1);
    y0 = y1 = points.y(1);
    for (int p = 1; p <= points.npts; ++p) {
      x0 = std::min(x0, points.x(p));
      x1 = std::max(x1, points.x(p));
      y0 = std::min(y0, points.y(p));
      y1 = std::max(y1, points.y(p));
    }
  }
  std::vector<std::pair<float, float>> nodes;
  const float w = std::max(x1 - x0, 1.0f), h = std::max(y1 - y0, 1.0f);
  for (int j = -2; j <= 14; ++j) {
    for (int i = -2; i <= 14; ++i) {
      nodes.push_back({x0 + w * static_cast<float>(i) / 12, y0 + h * static_cast<float>(j) / 12});
    }
  }
  // On the points and halfway between neighbours in file order: equal distances.
  for (int p = 1; p <= points.npts && p <= 60; ++p) {
    nodes.push_back({points.x(p), points.y(p)});
    if (p < points.npts) {
      nodes.push_back({(points.x(p) + points.x(p + 1)) / 2, (points.y(p) + points.y(p + 1)) / 2});
    }
  }
  nodes.push_back({x0 - 40 * w, y0 + h / 2});
  nodes.push_back({x1 + 3 * w, y1 + 5 * h});
  return nodes;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Node {
  float x, y;
  int centre = 0;  // a data point on the node, with the key 1e30 as in tringrid
};

// Walking every point with each group of equal keys put into order gives the index sort of
// all keys, computed here afresh for every node.
void expect_index_sort_order(const Points& points, const std::vector<Node>& nodes, Key key,
                             const std::string& name) {
  DistanceOrder order(points, Selection::indexed, key);
  order.check_every_walk();
  common::Array1<float, 1, gridding::max_points> dist;
  common::Array1<int, 1, gridding::max_points> idx;
  for (const Node& node : nodes) {
    for (int p = 1; p <= points.npts; ++p) {
      dist(p) = p == node.centre ? 1.0e30f
                : key == Key::distance
                    ? gridding::distance(points.x(p), points.y(p), node.x, node.y)
                    : gridding::squared_distance(points.x(p), points.y(p), node.x, node.y);
    }
    gridding::qsort(points.npts, dist, idx);
    std::vector<int> expected, walked;
    for (int p = 1; p <= points.npts; ++p) expected.push_back(idx(p));
    order.start(node.x, node.y, node.centre);
    gridding::visit_nearest_first(
        order, [](int) { return true; },
        [&](int p) {
          walked.push_back(p);
          EXPECT_EQ(order.dist(p), dist(p));
          return true;
        });
    ASSERT_EQ(walked, expected) << name << ", node " << node.x << " " << node.y << ", centre "
                                << node.centre;
  }
}

TEST(DistanceOrder, WalkingEveryPointGivesTheIndexSortOrder) {
  for (const DataSet& set : data_sets()) {
    std::vector<Node> nodes;
    for (const auto& [xp, yp] : nodes_for(set.points)) nodes.push_back({xp, yp});
    expect_index_sort_order(set.points, nodes, Key::distance, set.name);
  }
}

TEST(DistanceOrder, IndexedSelectionsEqualThoseOfTheFullSort) {
  for (const DataSet& set : data_sets()) {
    const Points& points = set.points;
    DistanceOrder full_sort(points, Selection::full_sort);
    DistanceOrder indexed(points);
    indexed.check_every_walk();
    for (const auto& [xp, yp] : nodes_for(points)) {
      for (int method = 1; method <= 4; ++method) {
        for (int nsel : {0, 1, 2, 3, 6, 16}) {
          const std::string where = set.name + ", node " + std::to_string(xp) + " " +
                                    std::to_string(yp) + ", method " + std::to_string(method) +
                                    ", nsel " + std::to_string(nsel);
          for (float power : {0.0f, 2.0f, 3.5f}) {
            float z_full_sort = -1, z_indexed = -1;
            gridding::idwnode(full_sort, nsel, xp, yp, z_full_sort, power, method);
            gridding::idwnode(indexed, nsel, xp, yp, z_indexed, power, method);
            ASSERT_TRUE(same_bits(z_full_sort, z_indexed))
                << where << ", power " << power << ": " << z_full_sort << " " << z_indexed;
          }
          if (gridding::search_target(nsel, points.npts, method) > gridding::max_neighbours) continue;
          gridding::NeighbourArray xs[2], ys[2], zs[2];
          const int n0 = gridding::search(full_sort, nsel, xp, yp, method, xs[0], ys[0], zs[0]);
          const int n1 = gridding::search(indexed, nsel, xp, yp, method, xs[1], ys[1], zs[1]);
          ASSERT_EQ(n0, n1) << where;
          for (int n = 1; n <= n0; ++n) {
            ASSERT_TRUE(same_bits(xs[0](n), xs[1](n)) && same_bits(ys[0](n), ys[1](n)) &&
                        same_bits(zs[0](n), zs[1](n)))
                << where << ", neighbour " << n;
          }
        }
      }
    }
  }
}

// Coordinates that are infinite or not a number give distances that do not order; such
// data take the full sort, which must stay inside its arrays.
TEST(DistanceOrder, CoordinatesThatAreNotFiniteTakeTheFullSort) {
  const float inf = INFINITY, nan = NAN;
  Points points;
  for (int k = 0; k < 40; ++k) add(points, static_cast<float>(k % 7), static_cast<float>(k / 7), static_cast<float>(k));
  add(points, inf, 2, 100);
  add(points, 3, nan, 200);
  DistanceOrder full_sort(points, Selection::full_sort), indexed(points);
  indexed.check_every_walk();
  const std::pair<float, float> nodes[] = {{2.5f, 2.5f}, {nan, 1}, {inf, -inf}, {0, 0}, {-1e38f, 3e38f}};
  for (const auto& [xp, yp] : nodes) {
    for (int method = 1; method <= 4; ++method) {
      float z_full_sort = -1, z_indexed = -1;
      gridding::idwnode(full_sort, 3, xp, yp, z_full_sort, 2, method);
      gridding::idwnode(indexed, 3, xp, yp, z_indexed, 2, method);
      EXPECT_TRUE(same_bits(z_full_sort, z_indexed)) << "node " << xp << " " << yp << ", method " << method;
      gridding::NeighbourArray xs, ys, zs;
      EXPECT_EQ(gridding::search(indexed, 3, xp, yp, method, xs, ys, zs),
                gridding::search_target(3, points.npts, method));
    }
  }
}

}  // namespace

// Both selections of every method around each node, compared bit for bit.
void expect_full_sort_selections(const Points& points,
                               const std::vector<std::pair<float, float>>& nodes,
                               const std::string& name) {
  DistanceOrder full_sort(points, Selection::full_sort), indexed(points);
  indexed.check_every_walk();
  for (const auto& [xp, yp] : nodes) {
    for (int method = 1; method <= 4; ++method) {
      for (int nsel : {1, 2, 3}) {
        const std::string where = name + ", node " + std::to_string(xp) + " " +
                                  std::to_string(yp) + ", method " + std::to_string(method) +
                                  ", nsel " + std::to_string(nsel);
        float z_full_sort = -1, z_indexed = -1;
        gridding::idwnode(full_sort, nsel, xp, yp, z_full_sort, 2, method);
        gridding::idwnode(indexed, nsel, xp, yp, z_indexed, 2, method);
        EXPECT_TRUE(same_bits(z_full_sort, z_indexed)) << where << ": " << z_full_sort << " " << z_indexed;
        gridding::NeighbourArray xs[2], ys[2], zs[2];
        std::vector<float> selected[2];
        const int n0 = gridding::search(full_sort, nsel, xp, yp, method, xs[0], ys[0], zs[0]);
        const int n1 = gridding::search(indexed, nsel, xp, yp, method, xs[1], ys[1], zs[1]);
        for (int n = 1; n <= n0; ++n) selected[0].push_back(zs[0](n));
        for (int n = 1; n <= n1; ++n) selected[1].push_back(zs[1](n));
        EXPECT_EQ(selected[0], selected[1]) << where;
      }
    }
  }
}

// Points a few hundred apart with one or more points very far away: the bounds that let a
// sector selection stop early must hold at every magnitude of finite coordinates, also where
// distances or offsets overflow single precision.
TEST(DistanceOrder, FarPointsGiveTheSelectionOfTheFullSort) {
  const float big = 3e38f;
  const std::pair<const char*, std::vector<std::pair<float, float>>> cases[] = {
      {"west at -1e20", {{-1e20f, 0}}},
      {"east at 1e20", {{1e20f, 0}}},
      {"south at -1e20", {{0, -1e20f}}},
      {"north-east at 1e30", {{1e30f, 1e30f}}},
      {"south-west at -1e30", {{-1e30f, -1e30f}}},
      {"west at -3e38", {{-big, 0}}},
      {"corners at 3e38", {{-big, -big}, {big, big}}},
      {"opposite corners at 3e38", {{-big, big}, {big, -big}}},
      {"mixture", {{-1e20f, 0}, {0, 1e30f}, {big, -big}, {5e15f, -7e10f}}},
      {"near and far on one ray", {{-1e20f, -1.25e20f}, {-4e20f, -5e20f}}},
  };
  const float cluster[][2] = {{-300, -100}, {-300, 100}, {400, 100}, {-100, 400},
                              {200, -450},  {560, 0},    {0, 500},   {600, 50},
                              {-400, -500}, {50, -60},   {-250, 320}, {330, -280}};
  const std::vector<std::pair<float, float>> nodes = {
      {0, 0},      {-120, 35},  {333, -17},  {-700, 0}, {0, 900},
      {610, -510}, {1e6f, 0},   {-1e20f, 5}, {-big, big}, {big, 0}};
  for (const auto& [name, far] : cases) {
    Points points;
    for (const auto& [x, y] : far) add(points, x, y, 0);
    for (const auto& c : cluster) add(points, c[0], c[1], static_cast<float>(points.npts + 1));
    expect_full_sort_selections(points, nodes, name);
  }
}

// Points a few of the smallest subnormal numbers apart: their distances round to whole
// multiples of that number, up or down by almost half of it. Around (0, 0) the point
// (2, 2) rounds up to 3 and the same key comes for (-3, 0); once (-3, 0) is taken, quadrant
// 1 still holds (2, 2) although the box reaches only 2.83 into it.
TEST(DistanceOrder, SubnormalDistancesGiveTheSelectionOfTheFullSort) {
  const float unit = std::numeric_limits<float>::denorm_min();
  const std::pair<const char*, std::vector<std::pair<int, int>>> cases[] = {
      {"rounded up, west first", {{0, 1}, {1, 0}, {-3, 0}, {2, 2}}},
      {"rounded up, north-east first", {{0, 1}, {1, 0}, {2, 2}, {-3, 0}}},
      {"lattice", {{-2, -2}, {-1, 3}, {0, 0}, {1, -2}, {2, 2}, {3, 1}, {-3, 0}, {0, -3}, {1, 1}}},
  };
  std::vector<std::pair<float, float>> nodes;
  for (int j = -4; j <= 4; ++j) {
    for (int i = -4; i <= 4; ++i) nodes.push_back({unit * static_cast<float>(i), unit * static_cast<float>(j)});
  }
  for (const auto& [name, lattice] : cases) {
    Points points;
    for (const auto& [i, j] : lattice) {
      add(points, unit * static_cast<float>(i), unit * static_cast<float>(j), static_cast<float>(points.npts + 1));
    }
    expect_full_sort_selections(points, nodes, name);
  }
}

// Lattices at the scales where single precision changes regime: points 1e-25 to 1e-18
// apart, whose squared distances are subnormal or round to 0, and points 1e18 to 8e37
// apart, whose squares or distances overflow to infinity. Each key takes one of a few
// values, so groups of equal keys lie across the bound of every ring searched. Walked by
// distance and by squared distance (with and without the point on the node last), and
// selected by every method.
TEST(DistanceOrder, LatticesAtEveryScaleGiveTheIndexSortOrder) {
  const double spacings[] = {1e-25, 1e-24, 1e-23, 3e-23, 1e-22, 3e-22, 1e-21, 1e-20,
                             1e-19, 1e-18, 1e18,  1e19,  3e19,  1e37,  3e37,  8e37};
  struct Shape {
    const char* name;
    int nx, ny;
    double first;  // coordinate of the first column and row, in spacings from the origin
  };
  const Shape shapes[] = {{"9 by 2", 9, 2, -4}, {"7 by 7", 7, 7, -3}};
  for (const double spacing : spacings) {
    for (const Shape& shape : shapes) {
      std::ostringstream name_stream;
      name_stream << shape.name << ", " << spacing << " apart";
      const std::string name = name_stream.str();
      auto at = [&](double k) { return static_cast<float>((shape.first + k) * spacing); };
      Points points;
      for (int j = 0; j < shape.ny; ++j) {
        for (int i = 0; i < shape.nx; ++i) add(points, at(i), at(j), static_cast<float>(points.npts + 1));
      }
      // Nodes on the points, halfway between them and half a spacing outside.
      std::vector<std::pair<float, float>> grid;
      for (int j = -1; j <= 2 * shape.ny - 1; ++j) {
        for (int i = -1; i <= 2 * shape.nx - 1; ++i) grid.push_back({at(i / 2.0), at(j / 2.0)});
      }
      std::vector<Node> nodes;
      for (const auto& [x, y] : grid) nodes.push_back({x, y});
      for (int p = 1; p <= points.npts; ++p) nodes.push_back({points.x(p), points.y(p), p});
      expect_index_sort_order(points, nodes, Key::distance, name);
      expect_index_sort_order(points, nodes, Key::squared_distance, name + ", squared");
      expect_full_sort_selections(points, grid, name);
    }
  }
}
