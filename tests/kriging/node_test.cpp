// A node's estimate from the fast neighbour order against the full index sort at every node,
// on data full of equal distances; and the size of every node's system.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/error.h"
#include "gridding/kriging/node.h"

namespace {

TEST(NeighbourCount, SectorsMultiplyAndThePointsLimit) {
  struct Case {
    int nsel, method, npts, nnb;
  };
  const Case cases[] = {{16, 1, 2000, 16}, {16, 4, 10, 10}, {12, 2, 2000, 48}, {6, 3, 2000, 48},
                        {13, 2, 40, 40},   {50, 4, 60, 50}, {0, 3, 100, 0},   {5, 1, 0, 0}};
  for (const Case& c : cases) {
    kriging::Answers answers;
    answers.nsel = c.nsel;
    answers.method = c.method;
    EXPECT_EQ(kriging::neighbour_count(answers, c.npts, "console answer"), c.nnb)
        << c.nsel << " " << c.method << " " << c.npts;
  }
  kriging::Answers too_many;
  too_many.nsel = 7;
  too_many.method = gridding::method_octants;
  too_many.nsel_line = 4;
  EXPECT_THROW(kriging::neighbour_count(too_many, 57, "console answer"), common::InputError);
}

TEST(NodeWork, FastNeighbourOrderGivesTheEstimatesOfTheFullSort) {
  // Points on a lattice, some repeated with other values, so that many neighbours tie in
  // distance from nodes placed on the lattice's symmetry lines.
  const auto points = std::make_unique<gridding::Points>();
  int n = 0;
  for (int k = 0; k < 144; ++k) {
    ++n;
    points->x(n) = float(k % 12);
    points->y(n) = float(k / 12);
    points->z(n) = float((k * 37) % 23);
    if (k % 5 == 0) {
      ++n;
      points->x(n) = points->x(n - 1);
      points->y(n) = points->y(n - 1);
      points->z(n) = points->z(n - 1) + 4;
    }
  }
  points->npts = n;
  gridding::DistanceOrder full_sort(*points, gridding::Selection::full_sort);
  gridding::DistanceOrder indexed(*points, gridding::Selection::indexed);
  indexed.check_every_walk();
  struct Setting {
    int nsel, method, model;
  };
  const Setting settings[] = {{16, 1, 4}, {12, 2, 2}, {3, 3, 0}, {45, 4, 3}, {1, 2, 1}};
  for (const Setting& s : settings) {
    kriging::Answers answers;
    answers.nsel = s.nsel;
    answers.method = s.method;
    answers.model = s.model;
    const kriging::Variogram v{1, 1.5f, 4, 0.25f, 30};
    const int nnb = kriging::neighbour_count(answers, n, "console answer");
    const auto slow = std::make_unique<kriging::NodeWork>(full_sort, answers, nnb, v);
    const auto fast = std::make_unique<kriging::NodeWork>(indexed, answers, nnb, v);
    for (int j = -4; j <= 26; ++j) {
      for (int i = -4; i <= 26; ++i) {
        const float xp = float(i) * 0.5f + 0.25f, yp = float(j) * 0.5f;
        float expected = 0, got = 0;
        const kriging::NodeWork::Outcome solved = slow->estimate(xp, yp, expected);
        ASSERT_EQ(fast->estimate(xp, yp, got), solved);
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
            << "method " << s.method << " at " << xp << ", " << yp;
      }
    }
  }
}

}  // namespace
