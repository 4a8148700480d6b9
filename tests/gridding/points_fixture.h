// Small point sets for the gridding tests.
#pragma once

#include <array>
#include <initializer_list>

#include "gridding/files.h"

namespace test {

inline gridding::Points points_of(std::initializer_list<std::array<float, 3>> xyz) {
  gridding::Points points;
  for (const auto& p : xyz) {
    ++points.npts;
    points.x(points.npts) = p[0];
    points.y(points.npts) = p[1];
    points.z(points.npts) = p[2];
  }
  return points;
}

}  // namespace test
