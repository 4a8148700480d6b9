#include "gridding/idwgrid/idwnode.h"

#include <gtest/gtest.h>

#include "tests/gridding/points_fixture.h"

namespace {

using gridding::DistanceOrder;
using gridding::Points;
using gridding::Selection;

// The estimate of one node by the full sort and by the indexed order, which must agree.
float estimate(const Points& points, int nsel, float xp, float yp, float power, int method,
               float start = 0.0f) {
  float z[2] = {start, start};
  const Selection selections[2] = {Selection::full_sort, Selection::indexed};
  for (int s = 0; s < 2; ++s) {
    DistanceOrder order(points, selections[s]);
    order.check_every_walk();
    gridding::idwnode(order, nsel, xp, yp, z[s], power, method);
  }
  EXPECT_EQ(z[0], z[1]) << "full sort and indexed estimates differ";
  return z[0];
}

// Distances 1 and 2 with values 10 and 20 and power 2: (10/1 + 20/4) / (1 + 1/4) = 12.
TEST(Idwnode, WeightedMeanOfTheWorkedExample) {
  const Points points = test::points_of({{1, 0, 10}, {0, -2, 20}, {9, 9, 1000}});
  EXPECT_EQ(estimate(points, 2, 0, 0, 2, 1), 12.0f);
  // Power 1: (10 + 20/2) / (1 + 1/2).
  EXPECT_FLOAT_EQ(estimate(points, 2, 0, 0, 1, 4), 40.0f / 3.0f);
}

TEST(Idwnode, NodeOnADataPointTakesItsValueWithEveryMethod) {
  const Points points = test::points_of({{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {-1, -1, 4}, {2, 2, 5}});
  for (int method = 1; method <= 4; ++method) {
    EXPECT_EQ(estimate(points, 1, 1, 0, 2, method), 2.0f) << "method " << method;
    EXPECT_EQ(estimate(points, 3, 2, 2, 0.5f, method), 5.0f) << "method " << method;
  }
  // With power 0 the point on the node has the weight 1 like all others, except with
  // octants, which take a point on the node before its weight.
  EXPECT_EQ(estimate(points, 3, 0, 0, 0, 1), 2.0f);
  EXPECT_EQ(estimate(points, 2, 0, 0, 0, 3), 1.0f);
  // Octants even with nsel 0: the point on the node ends the estimate before its octant.
  EXPECT_EQ(estimate(points, 0, 0, 0, 2, 3), 1.0f);
}

TEST(Idwnode, PowerZeroGivesThePlainMean) {
  const Points points = test::points_of({{1, 0, 1}, {0, 3, 2}, {-5, 0, 6}, {0, -9, 100}});
  EXPECT_EQ(estimate(points, 3, 0, 0, 0, 1), 3.0f);
  // Quadrants with nsel 1: 1 in quadrant 4, 2 in 2, 3 in 3; 4 finds quadrant 3 full.
  EXPECT_EQ(estimate(points, 1, 0, 0, 0, 2), 3.0f);
}

TEST(Idwnode, NothingTakenLeavesTheNode) {
  const Points points = test::points_of({{1, 0, 1}, {0, 3, 2}});
  for (int method : {1, 2, 3, 4}) {
    EXPECT_EQ(estimate(points, 0, 0.5f, 0.5f, 2, method, -7.0f), -7.0f) << "nsel 0, method " << method;
  }
  for (int method : {5, -1}) {
    EXPECT_EQ(estimate(points, 2, 0.5f, 0.5f, 2, method, -7.0f), -7.0f) << "method " << method;
  }
  EXPECT_EQ(estimate(test::points_of({}), 4, 0, 0, 2, 1, -7.0f), -7.0f) << "no points";
}

// More points asked for than there are: all points are taken.
TEST(Idwnode, NearestMethodsWithMorePointsThanThereAre) {
  const Points points = test::points_of({{1, 0, 10}, {0, -2, 20}});
  EXPECT_EQ(estimate(points, 5, 0, 0, 2, 1), 12.0f);
  EXPECT_EQ(estimate(points, 5, 0, 0, 2, 4), 12.0f);
}

// All points east-north-east of the node (octant 5): only the three nearest take part,
// and the sectors are not filled up from elsewhere.
TEST(Idwnode, OctantsTakeAtMostNselPointsEach) {
  const Points points = test::points_of({{2, 1, 1}, {4, 2, 2}, {6, 3, 3}, {8, 4, 40}});
  EXPECT_EQ(estimate(points, 3, 0, 0, 0, 3), 2.0f);
  // Quadrants with nsel 2: all four lie in quadrant 1.
  EXPECT_EQ(estimate(points, 2, 0, 0, 0, 2), 1.5f);
}

// Two data points on the node: the one the index sort puts first gives the value. With
// the distances (1, 0, 1, 0) the sort orders the points 2, 4, 3, 1.
TEST(Idwnode, TwoPointsOnTheNodeTheFirstInSortedOrderWins) {
  const Points points = test::points_of({{1, 0, 1}, {0, 0, 2}, {-1, 0, 3}, {0, 0, 4}});
  for (int method = 1; method <= 4; ++method) {
    EXPECT_EQ(estimate(points, 2, 0, 0, 2, method), 2.0f) << "method " << method;
  }
}

}  // namespace
