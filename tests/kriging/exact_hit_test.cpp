// The exact-hit test: first point in file order, strict tolerance, and the grid index that
// must give the same answer as the scan over all points for every node.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "gridding/kriging/exact_hit.h"

namespace {

struct Coordinates {
  std::vector<float> v;
  float operator()(int k) const { return v.at(static_cast<std::size_t>(k - 1)); }
};

TEST(ExactHit, FirstPointInFileOrderWithinTheTolerance) {
  const Coordinates x{{5, 1, 1, 1}}, y{{5, 2, 2.000005f, 2}};
  EXPECT_EQ(kriging::exact_hit(4, x, y, 1, 2), 2);
  EXPECT_EQ(kriging::exact_hit(4, x, y, 1, 2.000012f), 3);  // point 2 is 1.2e-5 off, point 3 7e-6
  EXPECT_EQ(kriging::exact_hit(4, x, y, 3, 3), 0);
  EXPECT_EQ(kriging::exact_hit(0, x, y, 5, 5), 0);
}

TEST(ExactHit, ADifferenceEqualToTheToleranceIsNotAHit) {
  const float tol = kriging::hit_tolerance;
  const Coordinates x{{0}}, y{{0}};
  EXPECT_EQ(kriging::exact_hit(1, x, y, tol, 0), 0);
  EXPECT_EQ(kriging::exact_hit(1, x, y, 0, -tol), 0);
  EXPECT_EQ(kriging::exact_hit(1, x, y, std::nextafter(tol, 0.0f), 0), 1);
  EXPECT_EQ(kriging::exact_hit(1, x, y, 0, -std::nextafter(tol, 0.0f)), 1);
}

TEST(ExactHit, GridIndexAgreesWithTheScanOnTieHeavyData) {
  // Points on a lattice and just around it (at, below and above the tolerance), with
  // repeats in scattered file order; grid coordinates on and between the lattice lines.
  const float tol = kriging::hit_tolerance;
  const float offsets[] = {0, tol, -tol, std::nextafter(tol, 0.0f), -std::nextafter(tol, 0.0f),
                           tol / 2, 3 * tol, 2 * tol};
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> lattice(0, 4), offset(0, 7);
  Coordinates x, y;
  for (int p = 0; p < 600; ++p) {
    x.v.push_back(float(lattice(random)) + offsets[offset(random)]);
    y.v.push_back(float(lattice(random)) * 1000 + offsets[offset(random)]);
  }
  x.v.push_back(std::nanf(""));
  y.v.push_back(0);
  Coordinates xg, yg;
  for (int k = 0; k <= 4; ++k) {
    for (float o : {0.0f, tol, -tol, tol / 2, 1.5f * tol, 0.5f}) {
      xg.v.push_back(float(k) + o);
      yg.v.push_back(float(k) * 1000 + o);
    }
  }
  const int npts = int(x.v.size()), nx = int(xg.v.size()), ny = int(yg.v.size());
  const kriging::HitIndex index(npts, x, y, nx, xg, ny, yg);
  int hits = 0;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      const int expected = kriging::exact_hit(npts, x, y, xg(i), yg(j));
      ASSERT_EQ(index.hit(i, j), expected) << "node " << i << ", " << j;
      hits += expected != 0;
    }
  }
  EXPECT_GT(hits, 100);  // the data do exercise the hits
}

}  // namespace
