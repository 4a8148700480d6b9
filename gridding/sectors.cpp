#include "gridding/sectors.h"

#include <cmath>

namespace gridding {

namespace {

struct Interval {
  float lower, upper;
};

// Each bound is the single-precision value nearest to the decimal written.
constexpr Interval octant_bounds[8] = {
    {-3.141593f, -2.3561947f},  {-2.3561947f, -1.5707965f}, {-1.5707965f, -0.78539824f},
    {-0.78539824f, 0.0f},       {0.0f, 0.78539824f},        {0.78539824f, 1.5707965f},
    {1.5707963f, 2.3561945f},   {2.3561947f, 3.141593f},
};

}  // namespace

int quadrant(float x, float y, float xp, float yp) {
  if (y > yp) return x > xp ? 1 : 2;
  return x > xp ? 4 : 3;
}

int octant(float dx, float dy) {
  const float angle = static_cast<float>(std::atan2(static_cast<double>(dy), dx));
  for (int k = 0; k < 8; ++k) {
    if (angle >= octant_bounds[k].lower && angle <= octant_bounds[k].upper) return k + 1;
  }
  return 0;
}

int sector(int method, float x, float y, float xp, float yp) {
  if (method == method_quadrants) return quadrant(x, y, xp, yp);
  if (method != method_octants) return 0;
  if (on_centre(x, y, xp, yp)) return 1;
  return octant(offset(x, xp), offset(y, yp));
}

}  // namespace gridding
