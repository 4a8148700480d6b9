// The elimination with row exchange on zero pivots and the estimate, against hand-worked
// systems and against an independent double-precision solve of ordinary kriging.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "gridding/kriging/solver.h"

namespace {

// Copies a square system into the 1-based Matrix and Vector. Only the top-left rows.size() block
// and that many right-side entries are written; anything left from an earlier call stays.
void set_system(kriging::Matrix& a, kriging::Vector& b, const std::vector<std::vector<float>>& rows,
                const std::vector<float>& rhs) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows.size(); ++j) a(int(i) + 1, int(j) + 1) = rows[i][j];
    b(int(i) + 1) = rhs[i];
  }
}

// Two points 2 apart with the node midway, under the linear variogram. Each point is 1 from the
// node, so symmetry gives weights 0.5 and 0.5 and a Lagrange term of 0.
TEST(Gausey, WorkedExampleGivesEqualWeights) {
  kriging::Matrix a;
  kriging::Vector b, w;
  set_system(a, b, {{0, 2, 1}, {2, 0, 1}, {1, 1, 0}}, {1, 1, 1});
  ASSERT_TRUE(kriging::gausey(3, a, w, b));
  EXPECT_EQ(w(1), 0.5f);
  EXPECT_EQ(w(2), 0.5f);
  EXPECT_EQ(w(3), 0.0f);
  // The zero first pivot brought row 2 up; elimination left the last pivot -1.
  EXPECT_EQ(a(1, 1), 2.0f);
  EXPECT_EQ(a(3, 3), -1.0f);

  kriging::Neighbours zs;
  zs(1) = 10;
  zs(2) = 30;
  // ksave sums weight times value over the first nnb entries: 0.5 * 10 + 0.5 * 30 = 20.
  EXPECT_EQ(kriging::ksave(2, zs, w), 20.0f);
}

TEST(Gausey, OneNeighbourGetsTheWeightOne) {
  kriging::Matrix a;
  kriging::Vector b, w;
  // With one neighbour, the unbiasedness row forces weight 1. The first row then makes the
  // Lagrange term equal its right side, 3.5.
  set_system(a, b, {{0, 1}, {1, 0}}, {3.5f, 1});
  ASSERT_TRUE(kriging::gausey(2, a, w, b));
  EXPECT_EQ(w(1), 1.0f);
  EXPECT_EQ(w(2), 3.5f);
}

TEST(Gausey, ZeroPivotInALaterColumnTakesTheFirstLowerRowWithAnEntry) {
  // After column 1 is eliminated, row 2 is (0, 0, 1) and row 3 (0, 1, 2): the zero pivot
  // (2, 2) exchanges rows 2 and 3. Solution (1, 2, 3).
  kriging::Matrix a;
  kriging::Vector b, w;
  set_system(a, b, {{1, 1, 1}, {1, 1, 2}, {1, 2, 3}}, {6, 9, 14});
  ASSERT_TRUE(kriging::gausey(3, a, w, b));
  EXPECT_EQ(w(1), 1.0f);
  EXPECT_EQ(w(2), 2.0f);
  EXPECT_EQ(w(3), 3.0f);
  // a keeps the exchanged and eliminated rows: row 2 is the former row 3 less row 1, (0, 1, 2).
  EXPECT_EQ(a(2, 2), 1.0f);
  EXPECT_EQ(a(2, 3), 2.0f);
}

TEST(Gausey, SingularSystemsAreReported) {
  kriging::Matrix a;
  kriging::Vector b, w;
  // Nugget 0 and slope 0: every off-diagonal variogram entry is 0.
  set_system(a, b, {{0, 0, 1}, {0, 0, 1}, {1, 1, 0}}, {0, 0, 1});
  EXPECT_FALSE(kriging::gausey(3, a, w, b));
  // No neighbours: the lone unbiasedness equation reads 0 = 1.
  set_system(a, b, {{0}}, {1});
  EXPECT_FALSE(kriging::gausey(1, a, w, b));
  // A zero last pivot.
  set_system(a, b, {{1, 1}, {1, 1}}, {1, 1});
  EXPECT_FALSE(kriging::gausey(2, a, w, b));
}

// Ordinary kriging in double precision, independent of the routines under test: the
// variogram evaluated without rounding and the system solved with partial pivoting.
double reference_estimate(const std::vector<std::array<double, 3>>& points, double xp, double yp,
                          double (*gamma)(double)) {
  // There are m unknowns, the n weights and the Lagrange term. s is the augmented matrix, with the
  // right side in column m.
  const std::size_t n = points.size(), m = n + 1;
  std::vector<std::vector<double>> s(m, std::vector<double>(m + 1, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      // Off-diagonal entries take the variogram of each pair's separation. The diagonal stays 0,
      // as in the systems that fill_system writes.
      if (i != j) s[i][j] = gamma(std::hypot(points[i][0] - points[j][0], points[i][1] - points[j][1]));
    }
    // The bordering ones make the last equation the sum of the weights, set to 1 below, with
    // s[n][n] left at 0.
    s[i][n] = s[n][i] = 1;
    s[i][m] = gamma(std::hypot(points[i][0] - xp, points[i][1] - yp));
  }
  s[n][m] = 1;
  // Partial pivoting: the row with the largest magnitude in column k is brought up before the rows
  // below are eliminated.
  for (std::size_t k = 0; k < m; ++k) {
    std::size_t best = k;
    for (std::size_t r = k + 1; r < m; ++r)
      if (std::fabs(s[r][k]) > std::fabs(s[best][k])) best = r;
    std::swap(s[k], s[best]);
    for (std::size_t r = k + 1; r < m; ++r) {
      const double f = s[r][k] / s[k][k];
      for (std::size_t c = k; c <= m; ++c) s[r][c] -= f * s[k][c];
    }
  }
  std::vector<double> w(m);
  // Back substitution from the last unknown. The unsigned index counts down with i-- > 0, so the
  // loop ends after 0.
  for (std::size_t i = m; i-- > 0;) {
    double sum = s[i][m];
    for (std::size_t j = i + 1; j < m; ++j) sum -= s[i][j] * w[j];
    w[i] = sum / s[i][i];
  }
  double z = 0;
  // Only the n weights multiply values; w[n] is the Lagrange term.
  for (std::size_t i = 0; i < n; ++i) z += w[i] * points[i][2];
  return z;
}

TEST(Kriging, EstimatesAgreeWithADoublePrecisionSolve) {
  const std::vector<std::array<double, 3>> points = {
      {0.5, 0.25, 12.0}, {3.0, 1.0, 15.5}, {1.25, 4.0, 9.75}, {5.5, 3.5, 20.0}, {2.0, 2.5, 14.0},
      {4.25, 5.0, 18.5}, {0.0, 5.5, 8.0},  {6.0, 0.5, 22.25}, {3.5, 6.0, 16.0}};
  kriging::Neighbours xs, ys, zs;
  for (std::size_t i = 0; i < points.size(); ++i) {
    xs(int(i) + 1) = float(points[i][0]);
    ys(int(i) + 1) = float(points[i][1]);
    zs(int(i) + 1) = float(points[i][2]);
  }
  const int nnb = int(points.size());
  struct ModelCase {
    int model;
    kriging::Variogram v;
    double (*gamma)(double);
  };
  // Each lambda writes out its model from the Variogram fields, in the order slope, expo, range,
  // nugget, sill. For example, the power case is nugget 0.5 plus slope 1.5 times h to the 1.25.
  const ModelCase models[] = {
      {kriging::power, {1.5f, 1.25f, 0, 0.5f, 4}, [](double h) { return 0.5 + 1.5 * std::pow(h, 1.25); }},
      {kriging::logarithmic, {1, 0, 0, 6, 4}, [](double h) { return 6 + 3 * std::log(h); }},
      {kriging::spherical, {0, 0, 5, 0.5f, 4},
       [](double h) { return h < 5 ? 0.5 + 4 * (1.5 * h / 5 - 0.5 * std::pow(h / 5, 3)) : 4.5; }},
      {kriging::gaussian, {0, 0, 3, 0.5f, 4},
       [](double h) { return 0.5 + 4 * (1 - std::exp(-h * h / 9)); }},
      {kriging::exponential, {0, 0, 3, 0.5f, 4},
       [](double h) { return 0.5 + 4 * (1 - std::exp(-h / 3)); }},
  };
  // (6.5, 2.0) lies east of every point, so an extrapolated node is covered too.
  const double nodes[][2] = {{1.0, 1.0}, {2.75, 3.25}, {5.0, 5.5}, {0.1, 3.0}, {6.5, 2.0}};
  for (const ModelCase& c : models) {
    for (const auto& node : nodes) {
      kriging::Matrix a;
      kriging::Vector b, w;
      kriging::fill_system(c.model, nnb, float(node[0]), float(node[1]), xs, ys, c.v, a, b);
      // nnb neighbours plus the unbiasedness equation make nnb + 1 equations.
      ASSERT_TRUE(kriging::gausey(nnb + 1, a, w, b));
      const double expected = reference_estimate(points, node[0], node[1], c.gamma);
      // The relative tolerance of 2e-5 leaves room for float rounding in filling and solving,
      // measured against the double reference.
      EXPECT_NEAR(kriging::ksave(nnb, zs, w), expected, 2e-5 * std::fabs(expected))
          << "model " << c.model << " at " << node[0] << ", " << node[1];
    }
  }
}

}  // namespace
