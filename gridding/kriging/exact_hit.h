// The exact-hit test: a node that lies on a data point, within a small tolerance in both
// coordinates, takes that point's value and no system is solved for it.
#pragma once

#include <cmath>
#include <vector>

namespace kriging {

// The single-precision value nearest to 1e-5.
inline constexpr float hit_tolerance = 1e-5f;

// A difference equal to the tolerance itself is not a hit.
inline bool within_tolerance(float node, float point) {
  return std::fabs(double(node) - point) < hit_tolerance;
}

// The first data point p = 1..npts, in file order, that the node (xp, yp) hits; 0 for none.
template <class Coordinates>
int exact_hit(int npts, const Coordinates& x, const Coordinates& y, float xp, float yp) {
  for (int p = 1; p <= npts; ++p) {
    if (within_tolerance(xp, x(p)) && within_tolerance(yp, y(p))) return p;
  }
  return 0;
}

// The same answer as exact_hit for every node (xg(i), yg(j)) of a grid, without visiting
// every point for every node. Along one axis the points within the tolerance of a grid
// coordinate form one run of the points sorted by that coordinate; a node looks only at
// the shorter of its column's and its row's runs and keeps the first point in file order
// that hits in the other coordinate too.
class HitIndex {
 public:
  template <class Points, class Grid>
  HitIndex(int npts, const Points& x, const Points& y, int nx, const Grid& xg, int ny,
           const Grid& yg)
      : x_(copy(npts, x)), y_(copy(npts, y)), xg_(copy(nx, xg)), yg_(copy(ny, yg)) {
    build();
  }

  // The point hit by node (i, j), i = 1..nx, j = 1..ny; 0 for none.
  int hit(int i, int j) const;

 private:
  struct Run {
    int first = 0, last = 0;  // positions [first, last) in the sorted order of one axis
    int size() const { return last - first; }
  };

  template <class Values>
  static std::vector<float> copy(int n, const Values& v) {
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int k = 1; k <= n; ++k) out.push_back(v(k));
    return out;
  }
  void build();
  static std::vector<int> sorted_by(const std::vector<float>& coordinate);
  static Run run_of(float grid, const std::vector<float>& coordinate,
                    const std::vector<int>& order);

  std::vector<float> x_, y_;                // the points, 0-based
  std::vector<float> xg_, yg_;              // the grid coordinates, 0-based
  std::vector<int> by_x_, by_y_;            // point numbers (0-based) sorted by x and by y
  std::vector<Run> column_runs_, row_runs_;  // per grid column and per grid row
};

}  // namespace kriging
