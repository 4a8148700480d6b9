#include <gtest/gtest.h>

#include "transrun/model.h"
#include "transrun/state.h"

namespace {

TEST(TransrunBorder, RingRepeatsEdgeCellsAndCarriesNoFlow) {
  transrun::State s;
  s.nx = 3;
  s.ny = 2;
  for (int i = 1; i <= 3; ++i) s.delx(i) = static_cast<float>(i);
  for (int j = 1; j <= 2; ++j) s.dely(j) = static_cast<float>(10 * j);
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 3; ++i) {
      s.thickness(i, j) = static_cast<float>(10 * i + j);
      s.qx(i, j) = 1e-5f;
      s.qy(i, j) = -2e-5f;
    }
  }
  transrun::prepare_border(s);

  EXPECT_EQ(s.delx(0), 1);
  EXPECT_EQ(s.delx(4), 3);
  EXPECT_EQ(s.dely(0), 10);
  EXPECT_EQ(s.dely(3), 20);
  // Discharges per second become per day; the model's edge faces at column nx and row ny
  // keep their flows.
  EXPECT_FLOAT_EQ(s.qx(3, 2), 0.864f);
  EXPECT_FLOAT_EQ(s.qy(3, 2), -1.728f);
  for (int j = 0; j <= 3; ++j) {
    for (int i : {0, 4}) {
      EXPECT_EQ(s.qx(i, j), 0);
      EXPECT_EQ(s.qy(i, j), 0);
    }
  }
  for (int i = 0; i <= 4; ++i) {
    for (int j : {0, 3}) {
      EXPECT_EQ(s.qx(i, j), 0);
      EXPECT_EQ(s.qy(i, j), 0);
    }
  }
  // Thickness of the nearest model cell; corners take the diagonal neighbour.
  EXPECT_EQ(s.thickness(0, 1), 11);
  EXPECT_EQ(s.thickness(4, 2), 32);
  EXPECT_EQ(s.thickness(2, 0), 21);
  EXPECT_EQ(s.thickness(2, 3), 22);
  EXPECT_EQ(s.thickness(0, 0), 11);
  EXPECT_EQ(s.thickness(4, 0), 31);
  EXPECT_EQ(s.thickness(0, 3), 12);
  EXPECT_EQ(s.thickness(4, 3), 32);
}

}  // namespace
