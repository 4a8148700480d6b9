#include "gridding/qsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/grid.h"

namespace {

using Keys = common::Array1<float, 1, 3000>;
using Perm = common::Array1<int, 1, 3000>;

Keys keys_of(const std::vector<float>& values) {
  Keys keys;
  for (std::size_t p = 0; p < values.size(); ++p) keys(static_cast<int>(p) + 1) = values[p];
  return keys;
}

std::vector<int> sorted_perm(const std::vector<float>& values, int limit = -1) {
  const Keys keys = keys_of(values);
  Perm perm;
  const int n = static_cast<int>(values.size());
  gridding::qsort(n, keys, perm, limit < 0 ? n : limit);
  std::vector<int> out;
  for (int p = 1; p <= n; ++p) out.push_back(perm(p));
  return out;
}

// The permutation holds every point once and orders the keys as a plain sort does.
void expect_sorted_permutation(const std::vector<float>& values, const std::string& name) {
  const std::vector<int> perm = sorted_perm(values);
  std::vector<int> points = perm;
  std::sort(points.begin(), points.end());
  for (std::size_t p = 0; p < points.size(); ++p) {
    ASSERT_EQ(points[p], static_cast<int>(p) + 1) << name << ": not a permutation";
  }
  std::vector<float> expected = values;
  std::sort(expected.begin(), expected.end());
  for (std::size_t q = 0; q < perm.size(); ++q) {
    ASSERT_EQ(values[perm[q] - 1], expected[q]) << name << ", position " << q + 1;
  }
}

TEST(Qsort, OrdersEveryKindOfInputAsAPlainSort) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(0.0f, 100.0f);
  std::uniform_int_distribution<int> few(0, 4);
  for (int n : {1, 2, 3, 11, 12, 13, 40, 257, 2000}) {
    std::vector<float> ascending, descending, equal, repeated, scattered, organ;
    for (int p = 0; p < n; ++p) {
      ascending.push_back(static_cast<float>(p));
      descending.push_back(static_cast<float>(n - p));
      equal.push_back(3.5f);
      repeated.push_back(static_cast<float>(few(random)));
      scattered.push_back(uniform(random));
      organ.push_back(static_cast<float>(std::min(p, n - p)));
    }
    const std::string size = " of " + std::to_string(n);
    expect_sorted_permutation(ascending, "ascending" + size);
    expect_sorted_permutation(descending, "descending" + size);
    expect_sorted_permutation(equal, "all equal" + size);
    expect_sorted_permutation(repeated, "many repeated" + size);
    expect_sorted_permutation(scattered, "scattered" + size);
    expect_sorted_permutation(organ, "organ pipe" + size);
  }
}

// Worked by hand through the steps of the sort: the pivot fraction 0.4140625 picks
// position 2, both scans stop at keys equal to the pivot, and the exchanges leave the
// equal keys in these orders.
TEST(Qsort, LeavesTiesInItsOwnOrder) {
  EXPECT_EQ(sorted_perm({5, 5, 5, 5}), (std::vector<int>{1, 3, 2, 4}));
  EXPECT_EQ(sorted_perm({2, 1, 2, 1}), (std::vector<int>{2, 4, 3, 1}));
  EXPECT_EQ(sorted_perm({5, 5, 5}), (std::vector<int>{1, 2, 3}));
}

TEST(Qsort, SmallAndEmptyInputs) {
  EXPECT_EQ(sorted_perm({7}), (std::vector<int>{1}));
  Keys keys;
  Perm perm;
  perm(1) = 42;
  gridding::qsort(0, keys, perm);
  gridding::qsort(-3, keys, perm);
  EXPECT_EQ(perm(1), 42);
}

// Sorting only as far as a limit leaves the positions up to the limit exactly as the full
// sort does, ties included.
TEST(Qsort, LimitedSortAgreesWithFullSortUpToTheLimit) {
  std::mt19937 random(11);
  for (int n : {5, 12, 30, 500, 2000}) {
    std::uniform_int_distribution<int> value(0, n / 5 + 1);
    std::vector<float> values;
    for (int p = 0; p < n; ++p) values.push_back(static_cast<float>(value(random)));
    const std::vector<int> full = sorted_perm(values);
    for (int limit : {1, 2, 7, n / 3, n - 1}) {
      if (limit < 1 || limit > n) continue;
      const std::vector<int> part = sorted_perm(values, limit);
      for (int q = 0; q < limit; ++q) {
        ASSERT_EQ(part[q], full[q]) << "n " << n << ", limit " << limit << ", position " << q + 1;
      }
    }
  }
}

// Keys that compare false with everything must not take the sort outside its arrays.
TEST(Qsort, KeysThatAreNotNumbersStayInsideTheArrays) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  for (int n : {3, 12, 50, 700}) {
    std::vector<float> values;
    for (int p = 0; p < n; ++p) values.push_back(uniform(random) < 0.3f ? NAN : uniform(random));
    std::vector<int> points = sorted_perm(values);
    std::sort(points.begin(), points.end());
    for (int p = 0; p < n; ++p) ASSERT_EQ(points[p], p + 1);
  }
}

}  // namespace
