// The variogram models, the sample variance and the filling of the kriging system, against
// values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gridding/kriging/system.h"

namespace {

using kriging::Variogram;

// A 1-based accessor, as the routines number values from 1; at throws for an index outside the
// list.
struct Values {
  std::vector<float> v;
  float operator()(int p) const { return v.at(static_cast<std::size_t>(p - 1)); }
};

TEST(Cmean, SampleVarianceDividesByOneLessThanTheCount) {
  // For 1, 2, 3 the squares about the mean 2 sum to 2, and dividing by 3 - 1 gives 1.
  const kriging::Moments m = kriging::cmean(3, Values{{1, 2, 3}});
  EXPECT_EQ(m.mean, 2.0f);
  EXPECT_EQ(m.variance, 1.0f);
  // 2, 4, 4, 4, 5, 5, 7, 9: squares about the mean 5 sum to 32, divided by 7.
  EXPECT_FLOAT_EQ(kriging::cmean(8, Values{{2, 4, 4, 4, 5, 5, 7, 9}}).variance, 32.0f / 7.0f);
}

// With one value n - 1 is 0, and the test requires variance 0 rather than a quotient by zero.
TEST(Cmean, OneValueHasVarianceZero) {
  const kriging::Moments m = kriging::cmean(1, Values{{7.5f}});
  EXPECT_EQ(m.mean, 7.5f);
  EXPECT_EQ(m.variance, 0.0f);
}

struct GammaCase {
  const char* what;
  // Each model takes the squared distance; the loop below passes h * h.
  float (*gamma)(double, const Variogram&);
  Variogram v;  // slope, expo, range, nugget, sill
  double h;
  double expected;
};

// The logarithmic cases follow nugget plus 3 * slope * ln h, e.g. 0.5 + 3 * 2.302585 at distance
// 10.
TEST(Variogram, ModelsAtHandWorkedDistances) {
  // Edge cases: at distance 0 the power model gives only the nugget unless expo is 0, where 0^0
  // counts as 1 (0.5 + 2 = 2.5). The logarithmic model gives the nugget at 0 instead of a
  // logarithm of 0. With range 0, the spherical, gaussian and exponential models give nugget plus
  // sill at every distance, 0 included.
  const GammaCase cases[] = {
      {"power h^1.5", kriging::power_gamma, {2, 1.5f, 0, 0.5f, 0}, 4, 0.5 + 2 * 8},
      {"power at 0", kriging::power_gamma, {2, 1.5f, 0, 0.5f, 0}, 0, 0.5},
      {"power expo 0 at 0", kriging::power_gamma, {2, 0, 0, 0.5f, 0}, 0, 2.5},
      {"power linear", kriging::power_gamma, {1, 1, 0, 0, 0}, 2, 2},
      {"logarithmic at 1", kriging::logarithmic_gamma, {1, 0, 0, 0.5f, 0}, 1, 0.5},
      {"logarithmic at 10", kriging::logarithmic_gamma, {1, 0, 0, 0.5f, 0}, 10,
       0.5 + 3 * 2.302585093},
      {"logarithmic at 0", kriging::logarithmic_gamma, {1, 0, 0, 0.5f, 0}, 0, 0.5},
      {"spherical half range", kriging::spherical_gamma, {0, 0, 10, 0.5f, 2}, 5,
       0.5 + 2 * (0.75 - 0.0625)},
      {"spherical at range", kriging::spherical_gamma, {0, 0, 10, 0.5f, 2}, 10, 2.5},
      {"spherical beyond", kriging::spherical_gamma, {0, 0, 10, 0.5f, 2}, 20, 2.5},
      {"spherical at 0", kriging::spherical_gamma, {0, 0, 10, 0.5f, 2}, 0, 0.5},
      {"spherical range 0", kriging::spherical_gamma, {0, 0, 0, 0.5f, 2}, 3, 2.5},
      {"spherical range 0 at 0", kriging::spherical_gamma, {0, 0, 0, 0.5f, 2}, 0, 2.5},
      {"gaussian at range", kriging::gaussian_gamma, {0, 0, 2, 0.5f, 2}, 2,
       0.5 + 2 * (1 - std::exp(-1.0))},
      {"gaussian at half range", kriging::gaussian_gamma, {0, 0, 2, 0.5f, 2}, 1,
       0.5 + 2 * (1 - std::exp(-0.25))},
      {"gaussian at 0", kriging::gaussian_gamma, {0, 0, 2, 0.5f, 2}, 0, 0.5},
      {"gaussian range 0", kriging::gaussian_gamma, {0, 0, 0, 0.5f, 2}, 1, 2.5},
      {"exponential at range", kriging::exponential_gamma, {0, 0, 2, 0.5f, 2}, 2,
       0.5 + 2 * (1 - std::exp(-1.0))},
      {"exponential at 2 ranges", kriging::exponential_gamma, {0, 0, 2, 0.5f, 2}, 4,
       0.5 + 2 * (1 - std::exp(-2.0))},
      {"exponential at 0", kriging::exponential_gamma, {0, 0, 2, 0.5f, 2}, 0, 0.5},
      {"exponential range 0", kriging::exponential_gamma, {0, 0, 0, 0.5f, 2}, 0, 2.5},
  };
  for (const GammaCase& c : cases) {
    const float got = c.gamma(c.h * c.h, c.v);
    // A relative 4e-7 is just over three float epsilons (1.19e-7), room for rounding a float
    // result.
    EXPECT_NEAR(got, c.expected, 4e-7 * std::fabs(c.expected)) << c.what;
  }
  // Exactly nugget + sill from the range on; the polynomial meets it from below.
  EXPECT_EQ(kriging::spherical_gamma(100, {0, 0, 10, 0.5f, 2}), 2.5f);
  // The largest float below 10, squared in double, puts the distance just inside the range.
  const double below = std::nextafter(10.0f, 0.0f);
  EXPECT_NEAR(kriging::spherical_gamma(below * below, {0, 0, 10, 0.5f, 2}), 2.5f, 1e-6);
  // Just inside the range the value stays within 1e-6 of nugget plus sill and does not exceed it
  // by more, so there is no jump at the range.
  EXPECT_LT(kriging::spherical_gamma(below * below, {0, 0, 10, 0.5f, 2}), 2.5f + 1e-6f);
}

struct Points {
  kriging::Neighbours xs, ys;
  // Numbers the places from 1 into xs and ys.
  Points(std::initializer_list<std::pair<float, float>> places) {
    int i = 0;
    for (auto [x, y] : places) {
      ++i;
      xs(i) = x;
      ys(i) = y;
    }
  }
};

TEST(KrigingSystem, OneNeighbourGivesTheBorderedTwoByTwoSystem) {
  const Points p{{3, 4}};
  kriging::Matrix a;
  kriging::Vector b;
  // Prefilling with 9 shows which entries fill_system leaves untouched.
  a.fill(9);
  b.fill(9);
  // The linear model (slope 1, expo 1, no nugget) with the node at the origin: gamma equals the
  // distance, 5 for the point (3, 4).
  kriging::fill_system(kriging::power, 1, 0, 0, p.xs, p.ys, {1, 1, 0, 0, 0}, a, b);
  EXPECT_EQ(a(1, 1), 0.0f);
  EXPECT_EQ(a(1, 2), 1.0f);
  EXPECT_EQ(a(2, 1), 1.0f);
  EXPECT_EQ(a(2, 2), 0.0f);
  EXPECT_EQ(b(1), 5.0f);  // the distance 5 to the node
  EXPECT_EQ(b(2), 1.0f);
  EXPECT_EQ(a(3, 3), 9.0f);  // nothing beyond neq is touched
  EXPECT_EQ(b(3), 9.0f);
}

TEST(KrigingSystem, WorkedExampleOfTheLinearModel) {
  const Points p{{-1, 0}, {1, 0}};
  kriging::Matrix a;
  kriging::Vector b;
  // Points 2 apart give 2 off the diagonal, and each is 1 from the node. This is the system the
  // solver test's worked example solves for weights 0.5 and 0.5.
  kriging::fill_system(kriging::power, 2, 0, 0, p.xs, p.ys, {1, 1, 0, 0, 0}, a, b);
  const float expected[3][3] = {{0, 2, 1}, {2, 0, 1}, {1, 1, 0}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(a(i, j), expected[i - 1][j - 1]) << i << "," << j;
    EXPECT_EQ(b(i), 1.0f);
  }
}

TEST(KrigingSystem, TwoNeighboursAtOnePlaceGetTheNuggetOffTheDiagonal) {
  // Points 1 and 2 coincide, so their separation is 0. With range 10, every model gives the nugget
  // 0.25 there, while the diagonal stays 0.
  const Points p{{2, 2}, {2, 2}, {5, 6}};
  const Variogram with_range{1, 1.2f, 10, 0.25f, 3};
  for (int model = kriging::power; model <= kriging::exponential; ++model) {
    kriging::Matrix a;
    kriging::Vector b;
    kriging::fill_system(model, 3, 0, 0, p.xs, p.ys, with_range, a, b);
    EXPECT_EQ(a(1, 2), 0.25f) << "model " << model;
    EXPECT_EQ(a(2, 1), 0.25f) << "model " << model;
    EXPECT_EQ(a(1, 1), 0.0f) << "model " << model;
    // Entries between distinct points are mirrored and finite for every model.
    EXPECT_EQ(a(1, 3), a(3, 1)) << "model " << model;
    EXPECT_TRUE(std::isfinite(a(1, 3))) << "model " << model;
  }
}

TEST(KrigingSystem, RangeZeroGivesNuggetPlusSillOffTheDiagonal) {
  const Points p{{2, 2}, {2, 2}, {5, 6}};
  for (int model = kriging::spherical; model <= kriging::exponential; ++model) {
    kriging::Matrix a;
    kriging::Vector b;
    // Range 0 with nugget 0.25, sill 3 and node (1, 1). Every off-diagonal entry and every
    // neighbour's right side, coincident points included, is nugget plus sill, 3.25; the diagonal
    // stays 0.
    kriging::fill_system(model, 3, 1, 1, p.xs, p.ys, {0, 0, 0, 0.25f, 3}, a, b);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(b(i), 3.25f) << "model " << model;
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(a(i, j), i == j ? 0.0f : 3.25f) << "model " << model;
    }
  }
}

}  // namespace
