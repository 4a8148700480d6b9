#include "gridding/sectors.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

constexpr double pi = 3.14159265358979323846;
constexpr double infinity = std::numeric_limits<double>::infinity();

// The angles of the quadrants, as octant_bounds gives those of the octants.
constexpr Interval quadrant_bounds[4] = {
    {0.0f, static_cast<float>(pi / 2)},
    {static_cast<float>(pi / 2), static_cast<float>(pi)},
    {static_cast<float>(-pi), static_cast<float>(-pi / 2)},
    {static_cast<float>(-pi / 2), 0.0f},
};

// A wedge of a sector, opened by this angle on both sides, holds every point that the
// sector's rules put into it: the single-precision offsets and the rounding of the angle
// move it by less than 3e-7 rad.
constexpr double wedge_margin = 1e-6;
// Distances are rounded to single precision, so a point's distance may exceed its true
// distance by a few parts in 10^8, and among subnormal numbers by up to half the smallest.
constexpr double distance_margin = 1e-6;
constexpr double subnormal_margin = std::numeric_limits<float>::denorm_min();
// A distance or an offset beyond the largest single-precision number rounds to infinity.
constexpr double largest_single = std::numeric_limits<float>::max();

struct Vec {
  double x, y;
};

double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

// Tests near the edge of the wedge or of the box lean towards taking a point in: a reach
// that is a little too long only lets a selection run a little further.
constexpr double slack = 1e-9;

// How far the ray from the origin in the direction u (a unit vector) runs inside the box;
// -infinity when it misses the box.
double exit_along(const Box& box, Vec u) {
  double enter = 0, leave = infinity;
  const double lower[2] = {box.x0, box.y0}, upper[2] = {box.x1, box.y1}, along[2] = {u.x, u.y};
  for (int k = 0; k < 2; ++k) {
    if (along[k] > 0) {
      enter = std::max(enter, lower[k] / along[k]);
      leave = std::min(leave, upper[k] / along[k]);
    } else if (along[k] < 0) {
      enter = std::max(enter, upper[k] / along[k]);
      leave = std::min(leave, lower[k] / along[k]);
    } else if (!(lower[k] <= 0 && upper[k] >= 0)) {
      return -infinity;
    }
  }
  if (leave < 0 || enter > leave * (1 + slack)) return -infinity;
  return std::max(enter, leave);
}

// The farthest distance from the origin of a point of the box (given relative to the
// origin) inside the wedge from angle a to angle b (b - a below pi); -infinity if none.
// The part of the box inside the wedge is convex, so its farthest point is one of its
// corners: a corner of the box inside the wedge, or a point where one of the wedge's rays
// leaves the box. Both come from the box's coordinates without subtracting coordinates
// far apart, so they keep their digits however widely the data spread (an edge crossing
// a ray a few hundred from the node, computed along an edge 1e20 long, would keep none).
double farthest_in_wedge(const Box& box, double a, double b) {
  const Vec ua = {std::cos(a), std::sin(a)}, ub = {std::cos(b), std::sin(b)};
  double farthest = std::max(exit_along(box, ua), exit_along(box, ub));
  const Vec corners[4] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
  for (const Vec& c : corners) {
    const double length = std::hypot(c.x, c.y);
    if (cross(ua, c) >= -slack * length && cross(ub, c) <= slack * length) {
      farthest = std::max(farthest, length);
    }
  }
  return farthest;
}

}  // namespace

SectorCounts::SectorCounts(int method, int nsel)
    : method_(method),
      nsel_(nsel),
      sectors_(method == method_quadrants ? 4 : 8),
      full_(nsel > 0 ? 0 : sectors_) {
  reach_.fill(infinity);
}

void SectorCounts::bound(const Box& box, float xp, float yp) {
  const Box around = {box.x0 - xp, box.y0 - yp, box.x1 - xp, box.y1 - yp};
  // An octant comes from offsets rounded to single precision: one beyond its range becomes
  // infinite, and the angle a multiple of pi/4 that need not be the point's direction. No
  // wedge bounds such octants, so every point is visited, as in the full sort.
  if (method_ == method_octants &&
      std::max({-around.x0, around.x1, -around.y0, around.y1}) > largest_single) {
    return;
  }
  for (int s = 1; s <= sectors_; ++s) {
    const Interval angles =
        method_ == method_quadrants ? quadrant_bounds[s - 1] : octant_bounds[s - 1];
    reach_[s] = farthest_in_wedge(around, angles.lower - wedge_margin, angles.upper + wedge_margin);
  }
}

bool SectorCounts::finished(float dist) const {
  if (full_ >= sectors_) return true;
  const double nearest =
      std::min<double>(dist, largest_single) * (1 - distance_margin) - subnormal_margin;
  for (int s = 1; s <= sectors_; ++s) {
    if (taken_[s] < nsel_ && !(nearest > reach_[s])) return false;
  }
  return true;
}

int quadrant(float x, float y, float xp, float yp) {
  if (y > yp) return x > xp ? 1 : 2;
  return x > xp ? 4 : 3;
}

int octant(float dx, float dy) {
  // Away from the axes and the diagonals (by more than 1e-4 of the larger offset, about
  // 5e-5 rad) the angle cannot round across a bound, which lies within 3e-7 rad of a
  // multiple of pi/4: the signs and the larger offset give the octant without the angle.
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  const double larger = std::max(ax, ay), tolerance = 1e-4 * larger;
  if (std::min(ax, ay) > tolerance && std::fabs(ax - ay) > tolerance) {
    if (dy > 0) {
      if (dx > 0) return ay < ax ? 5 : 6;
      return ay > ax ? 7 : 8;
    }
    if (dx < 0) return ay < ax ? 1 : 2;
    return ay > ax ? 3 : 4;
  }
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
