/*
 * Tests common::ipow with zero, positive and negative exponents, a negative base, and the most
 * negative int exponent.
 */
#include <gtest/gtest.h>

#include <climits>

#include "common/power.h"

namespace {

TEST(IntegerPower, SmallPowersAndSigns) {
  EXPECT_EQ(common::ipow(1.2, 0), 1.0);
  EXPECT_EQ(common::ipow(1.2, 1), 1.2);
  EXPECT_EQ(common::ipow(2.0, 10), 1024.0);
  EXPECT_EQ(common::ipow(-3.0, 3), -27.0);
  EXPECT_EQ(common::ipow(2.0, -2), 0.25);
  // 1.2^3 by squaring: (1.2 * 1.2) * 1.2 in this order.
  EXPECT_EQ(common::ipow(1.2, 3), 1.2 * (1.2 * 1.2));
  // INT_MIN is the one exponent whose negation does not fit in an int; with base 1.0 the result
  // must still be 1.
  EXPECT_EQ(common::ipow(1.0, INT_MIN), 1.0);
}

}  // namespace
