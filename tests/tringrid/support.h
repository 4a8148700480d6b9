// Helpers of the estimator's unit tests: point sets and a triangulation run on work
// arrays of their own.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "gridding/tringrid/estimator.h"

namespace tringrid_test {

struct Points {
  std::vector<float> x, y, z;
  int n() const { return static_cast<int>(x.size()); }
  void add(double px, double py, double pz = 0) {
    x.push_back(float(px));
    y.push_back(float(py));
    z.push_back(float(pz));
  }
};

inline tringrid::Coords coords(const std::vector<float>& v) {
  return tringrid::Coords(v.data(), static_cast<int>(v.size()));
}

// A small linear congruential generator: the same points on every machine.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  double uniform() {  // in [0, 1)
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / 16777216.0;
  }

 private:
  std::uint32_t state_;
};

// Points i·spacing, j·spacing of an nx by ny lattice, row by row: many equal distances.
inline Points lattice(int nx, int ny, double spacing = 1) {
  Points p;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) p.add(i * spacing, j * spacing);
  }
  return p;
}

inline Points random_points(int n, std::uint32_t seed, double size = 100) {
  Random random(seed);
  Points p;
  for (int i = 0; i < n; ++i) {
    const double x = random.uniform() * size;
    p.add(x, random.uniform() * size);
  }
  return p;
}

struct Triangulation {
  int ntri = 0, nbrd = 0;
  std::vector<int> tri;  // three vertices per triangle
  std::vector<int> brd;  // start, end, triangle per border segment
  std::string console;   // what was shown
};

inline Triangulation triangulate(const Points& p, tringrid::Path path) {
  const int n = p.n();
  const int room = n > 4 ? n : 4;
  std::vector<int> tri(6 * room), brd(6 * room), flags(18 * room), order(room);
  std::vector<float> dist(room);
  std::ostringstream out;
  Triangulation t;
  {
    common::Console console(out);
    tringrid::idtang(console, n, coords(p.x), coords(p.y), t.ntri,
                     tringrid::Slice<int>(tri.data(), 6 * room - 15), t.nbrd,
                     tringrid::Slice<int>(brd.data(), 6 * room),
                     tringrid::Slice<int>(flags.data(), 18 * room),
                     tringrid::Slice<int>(order.data(), room),
                     tringrid::Slice<float>(dist.data(), room), path);
  }
  t.console = out.str();
  if (t.ntri > 0) {
    t.tri.assign(tri.begin(), tri.begin() + 3 * t.ntri);
    t.brd.assign(brd.begin(), brd.begin() + 3 * t.nbrd);
  }
  return t;
}

}  // namespace tringrid_test
