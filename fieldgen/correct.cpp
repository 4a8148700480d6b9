#include <cmath>

#include "common/error.h"
#include "fieldgen/routines.h"

namespace fieldgen {

void correct(Field& field, int nx, int ny, double log_std, double log_mean) {
  const double n = static_cast<double>(nx) * ny;
  const double first = field(1, 1);
  bool all_equal = true, all_finite = true;
  double s = 0.0;
  double q = 0.0;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      s += field(i, j);
      q += field(i, j) * field(i, j);
      all_equal = all_equal && field(i, j) == first;
      all_finite = all_finite && std::isfinite(field(i, j));
    }
  }
  const double sd = std::sqrt((q - s * s / n) / (n - 1.0));
  // A field without spread has no shape to rescale; a standard deviation that is not a
  // positive number (values not finite, or a spread lost to rounding) would give NaN
  // values in every file.
  if (!all_finite) {
    throw common::InputError(
        common::InputError::Kind::invalid,
        "the generated field holds values that are not finite and cannot be rescaled; "
        "correlation lengths that are not numbers, or far below the cell size, give such "
        "values");
  }
  if (all_equal || !(sd > 0.0)) {
    // Lengths far beyond the grid leave every mode's phase the same across it.
    throw common::InputError(
        common::InputError::Kind::invalid,
        "the generated field has no spread (standard deviation 0) and cannot be rescaled; "
        "correlation lengths far beyond the grid give every cell the same value");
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
  // A scaled logarithm beyond double precision (a huge standard deviation beside a mean far
  // below 0) leaves the mean m2 infinite or not a number, and with it every value.
  if (!std::isfinite(m2)) {
    throw common::InputError(
        common::InputError::Kind::invalid,
        "the standard deviation of the base-10 logarithm is too large to rescale the field: "
        "its scaled logarithm exceeds double precision");
  }
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      field(i, j) = std::pow(10.0, (log_mean + field(i, j)) - m2);
    }
  }
}

}  // namespace fieldgen
