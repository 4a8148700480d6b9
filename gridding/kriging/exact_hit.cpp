#include "gridding/kriging/exact_hit.h"

#include <algorithm>

namespace kriging {

std::vector<int> HitIndex::sorted_by(const std::vector<float>& coordinate) {
  // A point with a NaN coordinate is never within the tolerance; it stays out of the order.
  std::vector<int> order;
  for (int p = 0; p < static_cast<int>(coordinate.size()); ++p) {
    if (!std::isnan(coordinate[static_cast<std::size_t>(p)])) order.push_back(p);
  }
  std::stable_sort(order.begin(), order.end(), [&coordinate](int p, int q) {
    return coordinate[static_cast<std::size_t>(p)] < coordinate[static_cast<std::size_t>(q)];
  });
  return order;
}

HitIndex::Run HitIndex::run_of(float grid, const std::vector<float>& coordinate,
                               const std::vector<int>& order) {
  // The rounded difference grid - c never grows as c grows, so the points within the
  // tolerance follow those below it and precede those above it.
  auto difference = [&](int p) { return double(grid) - coordinate[static_cast<std::size_t>(p)]; };
  const double tolerance = hit_tolerance;
  const auto first = std::partition_point(order.begin(), order.end(),
                                          [&](int p) { return !(difference(p) < tolerance); });
  const auto last = std::partition_point(first, order.end(),
                                         [&](int p) { return difference(p) > -tolerance; });
  return {static_cast<int>(first - order.begin()), static_cast<int>(last - order.begin())};
}

void HitIndex::build() {
  by_x_ = sorted_by(x_);
  by_y_ = sorted_by(y_);
  for (float g : xg_) column_runs_.push_back(run_of(g, x_, by_x_));
  for (float g : yg_) row_runs_.push_back(run_of(g, y_, by_y_));
}

int HitIndex::hit(int i, int j) const {
  const float xp = xg_[static_cast<std::size_t>(i - 1)];
  const float yp = yg_[static_cast<std::size_t>(j - 1)];
  const Run column = column_runs_[static_cast<std::size_t>(i - 1)];
  const Run row = row_runs_[static_cast<std::size_t>(j - 1)];
  // Walk the shorter run and test the other coordinate; keep the lowest point number.
  const bool along_column = column.size() <= row.size();
  const Run run = along_column ? column : row;
  const std::vector<int>& order = along_column ? by_x_ : by_y_;
  int first = 0;
  for (int k = run.first; k < run.last; ++k) {
    const int p = order[static_cast<std::size_t>(k)];
    const bool hits = along_column ? within_tolerance(yp, y_[static_cast<std::size_t>(p)])
                                   : within_tolerance(xp, x_[static_cast<std::size_t>(p)]);
    if (hits && (first == 0 || p + 1 < first)) first = p + 1;
  }
  return first;
}

}  // namespace kriging
