// A grid of buckets over the bounding box of the data, for the indexed searches.
#pragma once

#include <algorithm>
#include <cmath>

namespace gridding {

// Buckets along a side of length `side` when about `cells` buckets cover a box whose other
// side is `other`: nearly square buckets, at least one along each side.
inline int cells_along(double side, double other, int cells) {
  if (!(side > 0)) return 1;
  if (!(other > 0)) return cells;
  const double n = std::round(std::sqrt(cells * (side / other)));
  return static_cast<int>(std::min(std::max(n, 1.0), static_cast<double>(cells)));
}

// Bucket of a coordinate along one axis, clamped to the grid of buckets. It never
// decreases as the coordinate grows, so a range of coordinates lies within the buckets
// of its ends.
inline int cell_of(double coordinate, double origin, double width, int cells) {
  const double c = (coordinate - origin) / width;
  if (!(c >= 0)) return 0;
  if (c >= cells) return cells - 1;
  return static_cast<int>(c);
}

}  // namespace gridding
