// Fixed-capacity arrays indexed like the system's records: a vector over lo..hi and a
// two-dimensional array (i, j) over lo1..hi1 by lo2..hi2, i running fastest. Each is
// allocated once, zero-filled, for the whole run. The sanitizer build checks every index.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace common {

[[noreturn]] void index_out_of_range(int index, int lo, int hi);

template <class T, int Lo, int Hi>
class Array1 {
 public:
  static constexpr int lo = Lo, hi = Hi;
  Array1() : data_(static_cast<std::size_t>(Hi - Lo + 1), T{}) {}

  T& operator()(int i) { return data_[offset(i)]; }
  const T& operator()(int i) const { return data_[offset(i)]; }
  void fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }

 private:
  static std::size_t offset(int i) {
#ifdef GWS_BOUNDS_CHECK
    if (i < Lo || i > Hi) index_out_of_range(i, Lo, Hi);
#endif
    return static_cast<std::size_t>(i - Lo);
  }
  std::vector<T> data_;
};

template <class T, int Lo1, int Hi1, int Lo2 = Lo1, int Hi2 = Hi1>
class Array2 {
 public:
  static constexpr int lo1 = Lo1, hi1 = Hi1, lo2 = Lo2, hi2 = Hi2;
  Array2() : data_(static_cast<std::size_t>(Hi1 - Lo1 + 1) * (Hi2 - Lo2 + 1), T{}) {}

  T& operator()(int i, int j) { return data_[offset(i, j)]; }
  const T& operator()(int i, int j) const { return data_[offset(i, j)]; }
  void fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }

 private:
  static std::size_t offset(int i, int j) {
#ifdef GWS_BOUNDS_CHECK
    if (i < Lo1 || i > Hi1) index_out_of_range(i, Lo1, Hi1);
    if (j < Lo2 || j > Hi2) index_out_of_range(j, Lo2, Hi2);
#endif
    return static_cast<std::size_t>(i - Lo1) +
           static_cast<std::size_t>(j - Lo2) * static_cast<std::size_t>(Hi1 - Lo1 + 1);
  }
  std::vector<T> data_;
};

// Whether every value of grid(1..nx, 1..ny) is a finite number.
template <class T, int Lo1, int Hi1, int Lo2, int Hi2>
bool all_finite(const Array2<T, Lo1, Hi1, Lo2, Hi2>& grid, int nx, int ny) {
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      if (!std::isfinite(grid(i, j))) return false;
    }
  }
  return true;
}

}  // namespace common
