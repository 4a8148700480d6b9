#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "transrun/coefficients.h"
#include "transrun/state.h"

namespace {

// A 2 by 2 model with flows per day set on the faces (the ring keeps 0).
transrun::State two_by_two() {
  transrun::State s;
  s.nx = 2;
  s.ny = 2;
  s.alpha_l = 2;
  s.alpha_t = 0.5f;
  s.diff_coef = 0.1f;
  s.retard = 3;
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 2; ++i) s.porosity(i, j) = 0.1f * static_cast<float>(i + 2 * j);
  }
  s.qx(1, 1) = 3;
  s.qx(1, 2) = 1;
  s.qy(1, 1) = 4;
  s.qy(2, 1) = 4;
  return s;
}

double diffusion(const transrun::State& s, int i, int j) {
  return double(s.diff_coef) * s.porosity(i, j) * s.retard;
}

TEST(TransrunDispersion, FaceTensorsByHand) {
  transrun::State s = two_by_two();
  transrun::face_dispersion(s);
  const double al = 2, at = 0.5;

  // x-face (1,1): vx = 3, vy = (4 + 0 + 0 + 4) / 4 = 2.
  double v = std::sqrt(13.0);
  EXPECT_FLOAT_EQ(s.dxx(1, 1), float((al * 9 + at * 4) / v + diffusion(s, 1, 1)));
  EXPECT_FLOAT_EQ(s.dxy(1, 1), float((al - at) * 3 * 2 / v));
  // x-face (2,1) at the last column: vx = 0, vy takes the ring's 0 beside qy(2,1): 1.
  EXPECT_FLOAT_EQ(s.dxx(2, 1), float(at * 1 + diffusion(s, 2, 1)));
  EXPECT_EQ(s.dxy(2, 1), 0);
  // y-face (1,1): vx = (0 + 0 + qx(1,2) + qx(1,1)) / 4 = 1, vy = 4.
  v = std::sqrt(17.0);
  EXPECT_FLOAT_EQ(s.dyy(1, 1), float((at * 1 + al * 16) / v + diffusion(s, 1, 1)));
  EXPECT_FLOAT_EQ(s.dyx(1, 1), float((al - at) * 1 * 4 / v));
  // y-face (2,2) at the last row: vx = (qx(1,2) + 0 + 0 + 0) / 4, vy = 0; the porosity is
  // that of the cell itself.
  EXPECT_FLOAT_EQ(s.dyy(2, 2), float(at * 0.25 + diffusion(s, 2, 2)));
  EXPECT_EQ(s.dyx(2, 2), 0);
}

TEST(TransrunDispersion, StillWaterGivesDiffusionAndEqualDispersivitiesNoCrossTerms) {
  transrun::State still = two_by_two();
  for (int j = 0; j <= 3; ++j) {
    for (int i = 0; i <= 3; ++i) still.qx(i, j) = still.qy(i, j) = 0;
  }
  transrun::face_dispersion(still);
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 2; ++i) {
      EXPECT_FLOAT_EQ(still.dxx(i, j), float(diffusion(still, i, j)));
      EXPECT_FLOAT_EQ(still.dyy(i, j), float(diffusion(still, i, j)));
      EXPECT_EQ(still.dxy(i, j), 0);
      EXPECT_EQ(still.dyx(i, j), 0);
    }
  }
  transrun::State equal = two_by_two();
  equal.alpha_t = equal.alpha_l;
  transrun::face_dispersion(equal);
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(equal.dxy(i, j), 0);
      EXPECT_EQ(equal.dyx(i, j), 0);
    }
  }
}

}  // namespace

// The run takes whole steps: an end more than 1 % away from the simulated time asked for is
// told, with the rounding of the step count or, where the count fits, the running sum.
TEST(TransrunEndTime, ToldBeyondOnePercent) {
  const std::string rounding =
      " (the simulated time over the time step, rounded); a simulated time of a whole number "
      "of time steps ends the run on it\n";
  const struct {
    float total, dt;
    int nsteps;
    float end;
    std::string warning;
  } cases[] = {
      {100, 45.3f, 2, 90.6f,
       "transrun: strip.dat: the run ends at 90.6 days, not at the simulated time of 100 days: "
       "it takes whole time steps, 2 of 45.3 days" + rounding},
      {100, 60, 2, 120,
       "transrun: strip.dat: the run ends at 120 days, not at the simulated time of 100 days: "
       "it takes whole time steps, 2 of 60 days" + rounding},
      {100, 1, 100, 98.9f,
       "transrun: strip.dat: the run ends at 98.9 days, not at the simulated time of 100 days: "
       "the simulated time is a running sum of its time steps, 100 of 1 days, in single "
       "precision, which rounds each step; fewer, longer time steps keep the sum closer\n"},
      {100, 1, 100, 99, ""},   // 1 % away
      {100, 45.3f, 2, 101, ""},
      {10, 45.3f, 0, 0,
       "transrun: strip.dat: the run ends at 0 days, not at the simulated time of 10 days: it "
       "takes whole time steps, 0 of 45.3 days" + rounding},
      {0, 1, 0, 0, ""},
      {-5, 1, 0, 0, ""},  // no step asked for
      {1e38f, 1e37f, 10, std::numeric_limits<float>::infinity(), ""},  // told elsewhere
  };
  for (const auto& c : cases) {
    transrun::State s;
    s.model_file = "strip.dat";
    s.total_time = c.total;
    s.dt = c.dt;
    s.nsteps = c.nsteps;
    s.sim_time = c.end;
    std::ostringstream err;
    transrun::tell_end_time(s, common::Warnings("transrun", err));
    EXPECT_EQ(err.str(), c.warning) << c.total << " days, ending at " << c.end;
  }
}
