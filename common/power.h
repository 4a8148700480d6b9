// A real raised to an integer power, by repeated squaring (as compiled code evaluates
// x**n for an integer n), so that results match to the last bit wherever it is used.
#pragma once

namespace common {

inline double ipow(double x, int n) {
  unsigned m = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  double y = m % 2 ? x : 1.0;
  while (m >>= 1) {
    x = x * x;
    if (m % 2) y = y * x;
  }
  return n < 0 ? 1.0 / y : y;
}

}  // namespace common
