#include <cmath>

#include "common/error.h"
#include "fieldgen/routines.h"

namespace fieldgen {

void correct(Field& field, int nx, int ny, double log_std, double log_mean) {
  const double n = static_cast<double>(nx) * ny;
  const double first = field(1, 1);
  bool all_equal = true;
  double s = 0.0;
  double q = 0.0;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      s += field(i, j);
      q += field(i, j) * field(i, j);
      all_equal = all_equal && field(i, j) == first;
    }
  }
  const double sd = std::sqrt((q - s * s / n) / (n - 1.0));
  // A field without spread has no shape to rescale; a standard deviation that is not a
  // positive number (values not finite, or a spread lost to rounding) would give NaN
  // values in every file.
  if (all_equal || !(sd > 0.0)) {
    throw common::InputError(
        common::InputError::Kind::invalid,
        "the generated field has no spread (standard deviation 0) and cannot be rescaled; "
        "the correlation lengths must be finite numbers");
  }

  double s2 = 0.0;
  const double scale = 1.0 / sd;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      field(i, j) = (log_std * field(i, j)) * scale;
      s2 += field(i, j);
    }
  }
  const double m2 = s2 / n;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      field(i, j) = std::pow(10.0, (log_mean + field(i, j)) - m2);
    }
  }
}

}  // namespace fieldgen
