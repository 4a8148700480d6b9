#include <cmath>

#include "fieldgen/routines.h"

namespace fieldgen {

namespace {
constexpr double multiplier = 16807.0;
constexpr double modulus = 2147483647.0;            // 2^31 - 1
constexpr double output_scale = 4.656612873077393e-10;  // 2^-31
}  // namespace

void random(double& seed, std::span<double> r) {
  for (double& value : r) {
    // seed < 2^31 keeps t below 2^46, so t and the quotient are exact and the step is the
    // exact remainder of 16807 * seed modulo 2^31 - 1.
    const double t = seed * multiplier;
    const double q = std::trunc(t / modulus);
    seed = t - q * modulus;
    value = seed * output_scale;
  }
}

}  // namespace fieldgen
