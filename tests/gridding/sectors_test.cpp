#include "gridding/sectors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using gridding::octant;
using gridding::quadrant;

TEST(Sectors, OctantsOfTheEightDirections) {
  struct Case {
    float dx, dy;
    int octant;
    const char* direction;
  };
  const Case cases[] = {
      {0, 1, 6, "north"},       {0, -1, 3, "south"},       {1, 0, 4, "east"},
      {-1, 0, 8, "west"},       {1, 1, 5, "north-east"},   {-1, 1, 7, "north-west"},
      {-1, -1, 2, "south-west"}, {1, -1, 4, "south-east"}, {2, 1, 5, "east-north-east"},
      {1, 2, 6, "north-north-east"}, {-1, 2, 7, "north-north-west"},
      {-2, 1, 8, "west-north-west"}, {-2, -1, 1, "west-south-west"},
      {-1, -2, 2, "south-south-west"}, {1, -2, 3, "south-south-east"},
      {2, -1, 4, "east-south-east"},
  };
  for (const Case& c : cases) EXPECT_EQ(octant(c.dx, c.dy), c.octant) << c.direction;
  EXPECT_EQ(octant(NAN, 1), 0);
}

TEST(Sectors, QuadrantsCountEqualCoordinatesAsNotGreater) {
  EXPECT_EQ(quadrant(1, 1, 0, 0), 1);
  EXPECT_EQ(quadrant(-1, 1, 0, 0), 2);
  EXPECT_EQ(quadrant(-1, -1, 0, 0), 3);
  EXPECT_EQ(quadrant(1, -1, 0, 0), 4);
  EXPECT_EQ(quadrant(0, 1, 0, 0), 2) << "on x = xp above";
  EXPECT_EQ(quadrant(0, -1, 0, 0), 3) << "on x = xp below";
  EXPECT_EQ(quadrant(1, 0, 0, 0), 4) << "on y = yp east";
  EXPECT_EQ(quadrant(-1, 0, 0, 0), 3) << "on y = yp west";
}

TEST(Sectors, SectorOfAMethodAndCounts) {
  EXPECT_EQ(gridding::sector(2, 5, 5, 0, 0), 1);
  EXPECT_EQ(gridding::sector(3, 0, 5, 0, 0), 6);
  EXPECT_EQ(gridding::sector(3, 2, 3, 2, 3), 1) << "a point on the centre counts in octant 1";
  EXPECT_EQ(gridding::sector(1, 5, 5, 0, 0), 0);

  gridding::SectorCounts counts(2, 2);
  EXPECT_TRUE(counts.open(3));
  counts.take(3);
  counts.take(3);
  EXPECT_FALSE(counts.open(3));
  EXPECT_FALSE(counts.open(0));
  EXPECT_FALSE(counts.all_full());
  for (int s : {1, 1, 2, 2, 4}) counts.take(s);
  EXPECT_FALSE(counts.all_full());
  counts.take(4);
  EXPECT_TRUE(counts.all_full());
  EXPECT_TRUE(gridding::SectorCounts(3, 0).all_full());
}

}  // namespace
