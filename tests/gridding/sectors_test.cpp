/*
 * Tests the sector routines. octant and quadrant place a point's offset from a node into a
 * numbered sector, sector picks one of them by method, and SectorCounts tallies taken points per
 * sector and decides when a search may stop. Octants are checked against a reference that tests
 * the float atan2 angle against closed 45-degree intervals from -pi upward. SectorCounts is driven
 * by take and questioned with open and finished at a radius. After bound it also treats a sector
 * as done once the box can put no point in it beyond that radius.
 */
#include "gridding/sectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>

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
  // A NaN offset has no angle: octant gives 0, as the reference does when no interval holds the
  // angle.
  EXPECT_EQ(octant(NAN, 1), 0);
}

// The octant from the single-precision angle and the closed intervals, octant 1 first.
int octant_by_angle(float dx, float dy) {
  const float bounds[9] = {-3.141593f, -2.3561947f, -1.5707965f, -0.78539824f, 0.0f,
                           0.78539824f, 1.5707965f, 2.3561945f, 3.141593f};
  // The angle is taken in double and rounded to float, so it is compared in the same precision the
  // bounds are written in.
  const float angle = static_cast<float>(std::atan2(static_cast<double>(dy), dx));
  for (int k = 0; k < 8; ++k) {
    // Octant 7's lower bound is lowered to 1.5707963f, below bounds[6]. Octant 6 is tried first
    // and its upper bound 1.5707965f covers that value, so an angle there still gets 6.
    const float lower = k == 6 ? 1.5707963f : bounds[k];
    // Neighbouring intervals share their end points and the first that holds the angle wins: east
    // (angle 0) gives 4, not 5, and north (float pi/2) gives 6, not 7.
    if (angle >= lower && angle <= bounds[k + 1]) return k + 1;
  }
  return 0;
}

// Offsets on and next to the axes and diagonals, of every size, and scattered ones.
TEST(Sectors, OctantsAgreeWithTheAngleEverywhere) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::uniform_int_distribution<int> steps(-40, 40);
  // Scales run from subnormal 1e-40 up to 1e30, so tiny and huge offsets are both classified.
  for (float scale : {1e-40f, 1e-20f, 1e-3f, 1.0f, 1e3f, 1e7f, 1e30f}) {
    for (int k = 0; k < 20000; ++k) {
      const float a = uniform(random) * scale;
      float b = a;
      // Near the diagonals (b close to ±a), the axes (b close to 0) or anywhere.
      switch (k % 4) {
        case 0: b = a; break;
        case 1: b = -a; break;
        case 2: b = 0; break;
        default: b = uniform(random) * scale; break;
      }
      // Moves b by up to 40 representable floats either way, so pairs lie on or just beside the
      // axis or diagonal picked above.
      for (int n = steps(random); n != 0; n += n > 0 ? -1 : 1) b = std::nextafter(b, n > 0 ? INFINITY : -INFINITY);
      // Swapping the pair also checks each offset's mirror across y = x.
      for (const auto& [dx, dy] : {std::pair{a, b}, std::pair{b, a}}) {
        if (dx == 0 && dy == 0) continue;
        ASSERT_EQ(octant(dx, dy), octant_by_angle(dx, dy)) << dx << " " << dy;
      }
    }
  }
}

// A coordinate equal to the centre's counts as not greater. On x = xp a point is west (2 above, 3
// below); on y = yp it is south (4 to the east, 3 to the west).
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

// The first argument picks the kind: 2 gives quadrants, 3 octants, and 1 gives sector 0. The node
// is the last two arguments.
TEST(Sectors, SectorOfAMethodAndCounts) {
  EXPECT_EQ(gridding::sector(2, 5, 5, 0, 0), 1);
  EXPECT_EQ(gridding::sector(3, 0, 5, 0, 0), 6);
  EXPECT_EQ(gridding::sector(3, 2, 3, 2, 3), 1) << "a point on the centre counts in octant 1";
  EXPECT_EQ(gridding::sector(1, 5, 5, 0, 0), 0);

  // Quadrants holding two points each. A sector stays open until it holds two, sector 0 is never
  // open, and finished at any radius is false until all four are full.
  gridding::SectorCounts counts(2, 2);
  EXPECT_TRUE(counts.open(3));
  counts.take(3);
  counts.take(3);
  EXPECT_FALSE(counts.open(3));
  EXPECT_FALSE(counts.open(0));
  EXPECT_FALSE(counts.finished(1e30f));
  for (int s : {1, 1, 2, 2, 4}) counts.take(s);
  EXPECT_FALSE(counts.finished(1e30f));
  counts.take(4);
  EXPECT_TRUE(counts.finished(0.0f)) << "all sectors full";
  // With a limit of zero per sector, the counts are finished before any point is taken.
  EXPECT_TRUE(gridding::SectorCounts(3, 0).finished(0.0f));
}

// Around (0, 0) in the box from (-1, -1) to (10, 1) the quadrants reach no further than
// their far corners: quadrant 1 to (10, 1), quadrant 2 to (-1, 1).
TEST(Sectors, SectorsReachNoFurtherThanTheBox) {
  gridding::SectorCounts counts(2, 1);
  counts.bound({-1, -1, 10, 1}, 0, 0);
  counts.take(1);
  counts.take(4);
  EXPECT_FALSE(counts.finished(1.4f)) << "quadrants 2 and 3 reach sqrt(2)";
  EXPECT_TRUE(counts.finished(1.4143f));
  gridding::SectorCounts open(2, 1);
  open.bound({-1, -1, 10, 1}, 0, 0);
  // sqrt(101) is about 10.0499, so at 10.04 quadrant 1 could still gain points, and at 10.05 it
  // cannot.
  EXPECT_FALSE(open.finished(10.04f));
  EXPECT_TRUE(open.finished(10.05f)) << "quadrant 1 reaches sqrt(101)";
  // Octants of a node outside the box towards the west: only the eastern ones hold points.
  gridding::SectorCounts octants(3, 1);
  // From the node (-5, 0.5) the box spans dx 5 to 6 and dy -0.5 to 0.5. Those are angles within
  // about 0.1 radian of east, covered by octants 4 and 5, so filling those two finishes at radius
  // 0.
  octants.bound({0, 0, 1, 1}, -5, 0.5f);
  octants.take(4);
  octants.take(5);
  EXPECT_TRUE(octants.finished(0.0f));
}

}  // namespace
