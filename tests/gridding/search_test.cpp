#include "gridding/search.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/gridding/points_fixture.h"

namespace {

using gridding::DistanceOrder;
using gridding::NeighbourArray;
using gridding::Points;
using gridding::Selection;

// The values z of the selected neighbours, in the order of selection, by both paths.
std::vector<float> selected(const Points& points, int nsel, float xp, float yp, int method) {
  std::vector<float> result[2];
  const Selection selections[2] = {Selection::full_sort, Selection::indexed};
  for (int s = 0; s < 2; ++s) {
    DistanceOrder order(points, selections[s]);
    order.check_every_walk();
    NeighbourArray xs, ys, zs;
    const int ntot = gridding::search(order, nsel, xp, yp, method, xs, ys, zs);
    for (int n = 1; n <= ntot; ++n) {
      result[s].push_back(zs(n));
      const int p = static_cast<int>(zs(n));
      EXPECT_EQ(xs(n), points.x(p));
      EXPECT_EQ(ys(n), points.y(p));
    }
  }
  EXPECT_EQ(result[0], result[1]) << "full sort and indexed selections differ";
  return result[0];
}

TEST(Search, TargetFollowsMethodAndPointCount) {
  EXPECT_EQ(gridding::search_target(5, 100, 1), 5);
  EXPECT_EQ(gridding::search_target(45, 100, 4), 45);
  EXPECT_EQ(gridding::search_target(3, 100, 2), 12);
  EXPECT_EQ(gridding::search_target(3, 100, 3), 24);
  EXPECT_EQ(gridding::search_target(3, 10, 3), 10);
  EXPECT_EQ(gridding::search_target(3, 100, 5), 0);
  EXPECT_EQ(gridding::search_target(1 << 30, 100, 3), 100);
}

// Each point's value is its number, so the selections read as lists of point numbers.
TEST(Search, NearestPointsComeNearestFirst) {
  const Points points = test::points_of({{5, 0, 1}, {1, 0, 2}, {0, 3, 3}, {-2, 0, 4}, {0, -4, 5}});
  EXPECT_EQ(selected(points, 3, 0, 0, 1), (std::vector<float>{2, 4, 3}));
  EXPECT_EQ(selected(points, 4, 0, 0, 4), (std::vector<float>{2, 4, 3, 5}));
  EXPECT_EQ(selected(points, 9, 0, 0, 1), (std::vector<float>{2, 4, 3, 5, 1}));
  EXPECT_EQ(selected(points, 3, 0, 0, 7), (std::vector<float>{}));
  EXPECT_EQ(selected(points, 0, 0, 0, 1), (std::vector<float>{}));
}

// Quadrants with nsel 1 around (0, 0): points 1 and 2 and 3 lie in quadrant 1, point 4 far
// away in quadrant 3. The sector pass takes 1 and 4; the fill-up adds the nearest others.
TEST(Search, SectorsThenFillUpWithTheNearestOthers) {
  const Points points = test::points_of({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {-10, -10, 4}, {4, 4, 5}});
  EXPECT_EQ(selected(points, 1, 0, 0, 2), (std::vector<float>{1, 4, 2, 3}));
  // With nsel 2 the target min(8, 5) is all points.
  EXPECT_EQ(selected(points, 2, 0, 0, 2), (std::vector<float>{1, 2, 4, 3, 5}));
  // Octants: 1, 2, 3 and 5 lie north-east (octant 5), 4 south-west (octant 2).
  EXPECT_EQ(selected(points, 1, 0, 0, 3), (std::vector<float>{1, 4, 2, 3, 5}));
}

TEST(Search, AllPointsEastAndAboveTakeTheTwoNearestThenFillUp) {
  const Points points = test::points_of({{3, 1, 1}, {1, 2, 2}, {2, 2, 3}, {5, 5, 4}, {4, 1, 5},
                                         {6, 1, 6}, {2, 7, 7}, {8, 8, 8}, {9, 1, 9}, {1, 10, 10}});
  EXPECT_EQ(selected(points, 2, 0, 0, 2), (std::vector<float>{2, 3, 1, 5, 6, 4, 7, 9}));
}

TEST(Search, PointOnTheNodeCountsInOctantOne) {
  // Point 2 lies on the node; point 1 is south-west (octant 2), point 3 west-south-west
  // (octant 1), which is then already full.
  const Points points = test::points_of({{-1, -1, 1}, {0, 0, 2}, {-3, -1, 3}, {5, 5, 4}});
  EXPECT_EQ(selected(points, 1, 0, 0, 3), (std::vector<float>{2, 1, 4, 3}));
}

// Four points at the same distance: the index sort leaves them as 1, 3, 2, 4, so the
// two nearest are 1 and 3, not 1 and 2.
TEST(Search, EqualDistancesFollowTheIndexSort) {
  const Points points = test::points_of({{1, 0, 1}, {0, 1, 2}, {-1, 0, 3}, {0, -1, 4}});
  EXPECT_EQ(selected(points, 2, 0, 0, 1), (std::vector<float>{1, 3}));
  EXPECT_EQ(selected(points, 4, 0, 0, 4), (std::vector<float>{1, 3, 2, 4}));
}

}  // namespace
