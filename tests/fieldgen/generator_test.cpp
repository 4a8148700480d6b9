#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "fieldgen/routines.h"

namespace {

constexpr double two_to_minus_31 = 4.656612873077393e-10;

TEST(MinimalStandardGenerator, PublishedValuesFromSeedOne) {
  double seed = 1.0;
  std::array<double, 3> first{};
  fieldgen::random(seed, first);
  EXPECT_EQ(first[0], 16807.0 * two_to_minus_31);
  EXPECT_EQ(first[1], 282475249.0 * two_to_minus_31);
  EXPECT_EQ(first[2], 1622650073.0 * two_to_minus_31);
  EXPECT_EQ(seed, 1622650073.0);

  // The published check: the 10,000th state from seed 1. Drawn in two calls, since a call
  // continues the sequence where the last one left it.
  std::vector<double> rest(9997);
  fieldgen::random(seed, rest);
  EXPECT_EQ(seed, 1043618065.0);
  EXPECT_EQ(rest.back(), 1043618065.0 * two_to_minus_31);
}

TEST(MinimalStandardGenerator, StaysInsideTheOpenUnitInterval) {
  // The largest state, 2^31 - 2, is followed by 2^31 - 16807 (16807 * -1 modulo 2^31 - 1).
  double seed = 2147483646.0;
  std::array<double, 1> r{};
  fieldgen::random(seed, r);
  EXPECT_EQ(seed, 2147483647.0 - 16807.0);
  EXPECT_GT(r[0], 0.0);
  EXPECT_LT(r[0], 1.0);
}

TEST(SpectralField, SeedsOfTheThreeSeries) {
  // Realization 1 of a grid of 100 columns: the second factor is nx + k = 101.
  const std::array<double, 3> expected{1111.0, 3232.0, 4646.0};
  EXPECT_EQ(fieldgen::mode_seeds(1, 100 + 1), expected);
  const std::array<double, 3> third{3.0 * 11.0 * 153.0, 3.0 * 32.0 * 153.0, 3.0 * 46.0 * 153.0};
  EXPECT_EQ(fieldgen::mode_seeds(3, 153), third);
}

// The field as the series is written: for each cell the 500 modes summed in order.
double mode_sum(long long k, long long kk, double px, double py) {
  std::array<double, 500> u1{}, u2{}, u3{};
  std::array<double, 3> seed = fieldgen::mode_seeds(k, kk);
  fieldgen::random(seed[0], u1);
  fieldgen::random(seed[1], u2);
  fieldgen::random(seed[2], u3);
  double sum = 0.0;
  for (int m = 0; m < 500; ++m) {
    const double theta = 6.283185307 * u2[m];
    const double phi = 6.283185307 * u3[m];
    const double w = std::sqrt(1.0 / ((1.0 - u1[m]) * (1.0 - u1[m])) - 1.0);
    sum += std::cos(w * (px * std::sin(theta) + py * std::cos(theta)) + phi);
  }
  return 0.141421356 * sum;
}

TEST(SpectralField, EqualsTheModeSumAsWritten) {
  // Correlation lengths from ordinary ones to one far below the cell size, where most
  // modes have large phases.
  const struct {
    double corr_x, corr_y;
    int nx, ny;
    long long k;
  } cases[] = {{0.1, 0.1, 30, 20, 1}, {0.02, 0.3, 17, 25, 7}, {0.001, 0.5, 12, 9, 2},
               {5.0, 0.05, 2, 2, 40}};
  auto s = std::make_unique<fieldgen::State>();
  for (const auto& c : cases) {
    fieldgen::fill_coordinates(s->xcoord, c.nx);
    fieldgen::fill_coordinates(s->ycoord, c.ny);
    const double a = 1.0 / c.corr_x, b = 1.0 / c.corr_y;
    fieldgen::coeft(c.k, c.nx + c.k, s->xcoord, s->ycoord, a, b, s->field, c.nx, c.ny);
    for (int j = 1; j <= c.ny; ++j) {
      for (int i = 1; i <= c.nx; ++i) {
        const double expected = mode_sum(c.k, c.nx + c.k, a * s->xcoord(i), b * s->ycoord(j));
        ASSERT_NEAR(s->field(i, j), expected, 1e-11)
            << "corr " << c.corr_x << " " << c.corr_y << " cell " << i << " " << j;
      }
    }
  }
}

TEST(SpectralField, NothingCarriesOverBetweenRealizations) {
  auto s = std::make_unique<fieldgen::State>();
  fieldgen::fill_coordinates(s->xcoord, 5);
  fieldgen::fill_coordinates(s->ycoord, 4);
  fieldgen::coeft(2, 7, s->xcoord, s->ycoord, 10.0, 5.0, s->field, 5, 4);
  const double first = s->field(3, 2);
  fieldgen::coeft(1, 6, s->xcoord, s->ycoord, 10.0, 5.0, s->field, 5, 4);
  fieldgen::coeft(2, 7, s->xcoord, s->ycoord, 10.0, 5.0, s->field, 5, 4);
  EXPECT_EQ(s->field(3, 2), first);
}

}  // namespace
