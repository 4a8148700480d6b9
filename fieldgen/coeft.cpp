#include <cmath>

#include "fieldgen/routines.h"

namespace fieldgen {

namespace {

constexpr int mode_count = 500;
constexpr double angle_factor = 6.283185307;  // 2 pi cut to ten digits
// sqrt(2 / modes) would give unit variance; correct() rescales, so it cancels anyway.
constexpr double amplitude = 0.141421356;

// Largest phase for which a mode is summed through the angle-addition theorem. Splitting
// the phase w (px sin(theta) + py cos(theta)) + phi into a column part and a row part
// changes it by a few units in its last place, about 1e-12 at most below this bound. After
// the rescaling that is some 1e-13 of a written value, far below a single-precision step,
// but a value lying that close to a rounding boundary of single precision is written one
// step higher or lower: well under one written value in a million for a standard deviation
// of the logarithm of 1, about two in a million for one of 5. Modes with larger phases
// (very short waves, or very short correlation lengths) are summed exactly as written.
constexpr double split_phase_limit = 4096.0;

}  // namespace

std::array<double, 3> mode_seeds(long long k, long long kk) {
  const double realization = static_cast<double>(k);
  const double factor = static_cast<double>(kk);
  return {(realization * 11.0) * factor, (realization * 32.0) * factor,
          (realization * 46.0) * factor};
}

void coeft(long long k, long long kk, const Coordinates& xcoord, const Coordinates& ycoord,
           double a, double b, Field& field, int nx, int ny) {
  // The three series are drawn afresh for every realization: nothing carries over.
  std::array<double, mode_count> u1, u2, u3;
  std::array<double, 3> seed = mode_seeds(k, kk);
  random(seed[0], u1);
  random(seed[1], u2);
  random(seed[2], u3);

  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) field(i, j) = 0.0;
  }

  // The modes are added one after the other to every cell, so each cell's sum is formed
  // in mode order, as the series is written.
  std::array<double, max_grid + 1> cos_column, sin_column;
  for (int m = 0; m < mode_count; ++m) {
    // Mode m: direction theta, phase phi, and the radial wave number w obtained by
    // pushing u1 through the inverse of F(w) = 1 - 1 / sqrt(1 + w^2), the radial
    // distribution of the spectrum of the two-dimensional exponential covariance in
    // coordinates scaled by the correlation lengths.
    const double theta = angle_factor * u2[m];
    const double phi = angle_factor * u3[m];
    const double rest = 1.0 - u1[m];
    const double w = std::sqrt(1.0 / (rest * rest) - 1.0);
    const double sin_theta = std::sin(theta);
    const double cos_theta = std::cos(theta);

    // The coordinates run from 0 to 1, so this bounds the phase over the grid.
    const double largest_phase =
        w * (std::fabs(a * sin_theta) + std::fabs(b * cos_theta)) + std::fabs(phi);
    if (largest_phase < split_phase_limit) {
      // cos(column phase + row phase): nx + ny sines and cosines instead of nx * ny.
      for (int i = 1; i <= nx; ++i) {
        const double column_phase = w * (a * xcoord(i) * sin_theta);
        cos_column[i] = std::cos(column_phase);
        sin_column[i] = std::sin(column_phase);
      }
      for (int j = 1; j <= ny; ++j) {
        const double row_phase = w * (b * ycoord(j) * cos_theta) + phi;
        const double cos_row = std::cos(row_phase);
        const double sin_row = std::sin(row_phase);
        double* sum = &field(1, j);
        for (int i = 1; i <= nx; ++i) {
          sum[i - 1] += cos_column[i] * cos_row - sin_column[i] * sin_row;
        }
      }
    } else {
      for (int j = 1; j <= ny; ++j) {
        const double py = b * ycoord(j);
        for (int i = 1; i <= nx; ++i) {
          const double px = a * xcoord(i);
          field(i, j) += std::cos(w * (px * sin_theta + py * cos_theta) + phi);
        }
      }
    }
  }

  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) field(i, j) = amplitude * field(i, j);
  }
}

}  // namespace fieldgen
