#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "fieldgen/routines.h"

namespace {

using fieldgen::State;

std::unique_ptr<State> grid(int nx, int ny, double corr_x, double corr_y) {
  auto s = std::make_unique<State>();
  s->nx = nx;
  s->ny = ny;
  s->corr_x = corr_x;
  s->corr_y = corr_y;
  fieldgen::fill_coordinates(s->xcoord, nx);
  fieldgen::fill_coordinates(s->ycoord, ny);
  return s;
}

struct Moments {
  double mean = 0.0, std = 0.0;
};

// Two-pass sample mean and standard deviation of the base-10 logarithms.
Moments log_moments(const State& s) {
  const double n = static_cast<double>(s.nx) * s.ny;
  Moments m;
  for (int j = 1; j <= s.ny; ++j)
    for (int i = 1; i <= s.nx; ++i) m.mean += std::log10(s.field(i, j));
  m.mean /= n;
  double sq = 0.0;
  for (int j = 1; j <= s.ny; ++j)
    for (int i = 1; i <= s.nx; ++i) sq += std::pow(std::log10(s.field(i, j)) - m.mean, 2);
  m.std = std::sqrt(sq / (n - 1.0));
  return m;
}

TEST(Rescaling, LogarithmsTakeTheRequestedMeanAndStandardDeviation) {
  const struct {
    const char* kind;
    double corr_x, corr_y;
    int nx, ny;
  } fields[] = {{"correlated", 0.2, 0.1, 40, 30}, {"uncorrelated", 0.0, 0.3, 40, 30},
                {"correlated 2 by 2", 0.5, 0.5, 2, 2}};
  for (const auto& f : fields) {
    for (double log_std : {0.45, 2.0, -0.45}) {
      auto s = grid(f.nx, f.ny, f.corr_x, f.corr_y);
      s->log_mean = -4.3;
      s->log_std = log_std;
      fieldgen::make_realization(*s, 3);
      const Moments m = log_moments(*s);
      EXPECT_NEAR(m.mean, -4.3, 1e-12) << f.kind;
      EXPECT_NEAR(m.std, std::fabs(log_std), 1e-12) << f.kind;
    }
  }
}

TEST(Rescaling, NegativeStandardDeviationMirrorsAboutTheMean) {
  for (double corr : {0.0, 0.15}) {
    auto up = grid(25, 12, corr, corr);
    auto down = grid(25, 12, corr, corr);
    up->log_mean = down->log_mean = 1.5;
    up->log_std = 0.8;
    down->log_std = -0.8;
    fieldgen::make_realization(*up, 5);
    fieldgen::make_realization(*down, 5);
    for (int j = 1; j <= 12; ++j) {
      for (int i = 1; i <= 25; ++i) {
        ASSERT_NEAR(std::log10(down->field(i, j)) - 1.5, 1.5 - std::log10(up->field(i, j)),
                    1e-12);
      }
    }
  }
}

TEST(Rescaling, ZeroStandardDeviationGivesAConstantField) {
  auto s = grid(6, 4, 0.0, 0.0);
  s->log_mean = 2.0;
  s->log_std = 0.0;
  fieldgen::make_realization(*s, 1);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(s->field(i, j), 100.0);
}

TEST(Rescaling, FieldWithoutSpreadIsAnInputError) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double value : {3.5, 0.0, 1e-300, nan}) {
    fieldgen::Field field;
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 4; ++i) field(i, j) = value;
    try {
      fieldgen::correct(field, 4, 3, 1.0, 0.0);
      ADD_FAILURE() << "no error for a field of " << value;
    } catch (const common::InputError& e) {
      EXPECT_EQ(e.kind(), common::InputError::Kind::invalid);
      EXPECT_NE(std::string(e.what()).find("cannot be rescaled"), std::string::npos);
    }
  }
  // Correlation lengths so long that every cell sees the same phases.
  auto s = grid(10, 10, 1e300, 1e300);
  s->log_std = 1.0;
  EXPECT_THROW(fieldgen::make_realization(*s, 1), common::InputError);
}

// Three equal cells and one below them: the cells' logarithms lie as close above the mean
// as a sample standard deviation s allows, s / sqrt(4) = s / 2 (here 0.5, 0.5, 0.5, -1.5
// for s = 1). With a mean of 0 the answers take s up to 2 * 38.53184; at 77.06 the three
// values are 10^38.53, still within single precision, and the fourth, 10^-115.59, is 0.
TEST(Rescaling, LeastLargestLogarithmIsHalfTheSpreadOnFourCells) {
  for (const auto& [log_std, zeros] : {std::pair{1.0, 0}, std::pair{77.06, 1}}) {
    fieldgen::Field field;
    field(1, 1) = field(2, 1) = field(1, 2) = 1.0;
    field(2, 2) = 0.0;
    fieldgen::correct(field, 2, 2, log_std, 0.0);
    EXPECT_NEAR(std::log10(field(1, 1)), 0.5 * log_std, 1e-12 * log_std);
    EXPECT_NEAR(std::log10(field(2, 2)), -1.5 * log_std, 1e-12 * log_std);
    EXPECT_EQ(fieldgen::check_single_precision(field, 2, 2, 1, "r.1"), zeros) << log_std;
  }
}

TEST(Rescaling, ScaledLogarithmBeyondDoubleIsAnInputError) {
  // 1e308 times a standardised value above 1.8 overflows; the mean of the scaled values,
  // and every value after it, would be infinite or not a number.
  fieldgen::Field field;
  const double values[4] = {0.1, 0.2, 0.3, 0.9};
  for (int c = 0; c < 4; ++c) field(c % 2 + 1, c / 2 + 1) = values[c];
  try {
    fieldgen::correct(field, 2, 2, 1e308, -1e308);
    ADD_FAILURE() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_EQ(e.message(),
              "the standard deviation of the base-10 logarithm is too large to rescale the "
              "field: its scaled logarithm exceeds double precision");
  }
}

// Normalised semivariogram of realizations 1 to 10 along x or y at lags of 1 to 99 cells:
// half the mean squared difference of cell pairs over the sample variance, averaged over
// the realizations.
std::vector<double> normalised_variogram(State& s, bool along_x) {
  constexpr int count = 10;
  std::vector<double> gamma(100, 0.0);
  for (int k = 1; k <= count; ++k) {
    fieldgen::coeft(k, s.nx + k, s.xcoord, s.ycoord, 1.0 / s.corr_x, 1.0 / s.corr_y, s.field,
                    s.nx, s.ny);
    const double n = static_cast<double>(s.nx) * s.ny;
    double mean = 0.0, sq = 0.0;
    for (int j = 1; j <= s.ny; ++j)
      for (int i = 1; i <= s.nx; ++i) mean += s.field(i, j);
    mean /= n;
    for (int j = 1; j <= s.ny; ++j)
      for (int i = 1; i <= s.nx; ++i) sq += std::pow(s.field(i, j) - mean, 2);
    const double variance = sq / (n - 1.0);
    for (int lag = 1; lag < 100; ++lag) {
      double half_sq_diff = 0.0;
      int pairs = 0;
      for (int j = 1; j <= s.ny - (along_x ? 0 : lag); ++j) {
        for (int i = 1; i <= s.nx - (along_x ? lag : 0); ++i) {
          const double far = along_x ? s.field(i + lag, j) : s.field(i, j + lag);
          half_sq_diff += 0.5 * std::pow(far - s.field(i, j), 2);
          ++pairs;
        }
      }
      gamma[lag] += (half_sq_diff / pairs) / variance / count;
    }
  }
  return gamma;
}

TEST(SpectralField, VariogramRisesOverTheRequestedCorrelationLength) {
  // Exponential covariance: the normalised semivariogram is 1 - exp(-h / length), which
  // reaches 1 - 1/e at one correlation length. A loose check over ten large realizations
  // (the generator is deterministic, so the check is too): the lag where it crosses
  // 1 - 1/e, a fifth of a length well below it and three lengths near 1, in both
  // directions of an anisotropic field.
  const double one_length = 1.0 - std::exp(-1.0);
  const double cell = 1.0 / 149.0;  // grid spacing of 150 cells over the unit extent
  for (const auto& [corr_x, corr_y] : {std::pair{0.05, 0.2}, std::pair{0.2, 0.05}}) {
    auto s = grid(150, 150, corr_x, corr_y);
    for (bool along_x : {true, false}) {
      const double length = along_x ? corr_x : corr_y;
      const std::vector<double> gamma = normalised_variogram(*s, along_x);
      double crossing = -1.0;
      for (int lag = 1; crossing < 0.0 && lag < 100; ++lag) {
        if (gamma[lag] >= one_length) {
          crossing = (lag - 1 + (one_length - gamma[lag - 1]) / (gamma[lag] - gamma[lag - 1])) * cell;
        }
      }
      SCOPED_TRACE(std::string("corr ") + std::to_string(corr_x) + " " + std::to_string(corr_y) +
                   (along_x ? " along x" : " along y"));
      EXPECT_GT(crossing, 0.65 * length);
      EXPECT_LT(crossing, 1.5 * length);
      EXPECT_LT(gamma[std::lround(0.2 * length / cell)], 0.3);
      EXPECT_GT(gamma[std::lround(3.0 * length / cell)], 0.8);
    }
  }
}

TEST(UncorrelatedField, NeighboursAreIndependent) {
  auto s = grid(150, 150, 0.0, 0.1);
  s->log_std = 1.0;
  fieldgen::make_realization(*s, 1);
  // On the logarithms (uniform values rescaled): the semivariogram of neighbours equals
  // the variance.
  for (bool along_x : {true, false}) {
    double half_sq_diff = 0.0;
    int pairs = 0;
    for (int j = 1; j <= 150; ++j) {
      for (int i = 1; i <= 150; ++i) {
        const int i2 = along_x ? i + 1 : i, j2 = along_x ? j : j + 1;
        if (i2 > 150 || j2 > 150) continue;
        half_sq_diff += 0.5 * std::pow(std::log10(s->field(i2, j2)) - std::log10(s->field(i, j)), 2);
        ++pairs;
      }
    }
    EXPECT_NEAR(half_sq_diff / pairs, 1.0, 0.05);
  }
}

}  // namespace
