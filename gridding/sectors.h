// Sectors around a node (or a data point) for the neighbour selection: four quadrants or
// eight octants, so that points on all sides take part.
#pragma once

#include <array>

namespace gridding {

// Neighbour selection methods of the gridding programs.
constexpr int method_nearest = 1;
constexpr int method_quadrants = 2;
constexpr int method_octants = 3;
constexpr int method_nearest_uncapped = 4;

// Quadrant of the point (x, y) seen from (xp, yp): 1 north-east, 2 north-west, 3 south-west,
// 4 south-east. A coordinate equal to the centre's counts as not greater, so a point
// straight north lies in 2, south in 3, east in 4 and west in 3.
int quadrant(float x, float y, float xp, float yp);

// Octant of the offset (dx, dy), both single precision and not both zero (a point on the
// centre is each caller's own case). The angle, rounded to single precision, is compared
// with the octants' closed intervals, octant 1 first; the bounds lie one single-precision
// step outside the multiples of pi/4, except octant 7's, so straight north gives 6, south
// 3, east 4, west 8, north-east 5, north-west 7, south-west 2 and south-east 4.
// 0 when the angle is not a number (an offset that is not a number).
int octant(float dx, float dy);

// The offset of a coordinate from the centre, rounded to single precision.
inline float offset(float coordinate, float centre) {
  return static_cast<float>(static_cast<double>(coordinate) - centre);
}

// A point on the centre: the same x and no offset in y.
inline bool on_centre(float x, float y, float xp, float yp) {
  return x == xp && offset(y, yp) == 0;
}

// Sector of the point (x, y) around (xp, yp) for a selection method: its quadrant for
// method 2, its octant for method 3 (octant 1 for a point on the centre); 0 for none.
int sector(int method, float x, float y, float xp, float yp);

// The bounding box of the data points.
struct Box {
  double x0, y0, x1, y1;
};

// Points taken per sector, at most nsel each.
class SectorCounts {
 public:
  SectorCounts(int method, int nsel);

  // Sector s can take a further point.
  bool open(int s) const { return s != 0 && taken_[s] < nsel_; }
  void take(int s) {
    if (++taken_[s] == nsel_) ++full_;
  }
  // Lets each sector know how far from (xp, yp) the data reach inside it: no point of the
  // box lies in the sector farther away than that. Octants stay unbounded where offsets
  // overflow single precision.
  void bound(const Box& box, float xp, float yp);
  // Once the points come by ascending distance: no point at this distance or farther can
  // still be taken, because every sector is full or (when bound) reaches no further.
  bool finished(float dist) const;

 private:
  int method_, nsel_, sectors_, full_;
  std::array<int, 9> taken_{};
  std::array<double, 9> reach_;
};

}  // namespace gridding
