/*
 * Checks the neighbour table that common::point builds for an nx by ny grid, whose cells are
 * numbered i + (j-1)*nx from 1, and that suchpos finds where each neighbour sits in it. The rows
 * checked list west, east, then the c-nx and c+nx neighbours, leaving out those off the grid.
 * suchpos leaves its slot argument untouched for a missing neighbour or a direction outside 1 to
 * 4.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/topology.h"

namespace {

using common::NeighbourTable;

std::vector<int> row_of(const NeighbourTable& nbr, int c) {
  std::vector<int> row;
  // Slot 4 holds the neighbour count plus one: for cell 5 of a 3x3 grid, nbr(5, 4) is 5, so slots
  // 0 to 3 are read.
  for (int m = 0; m < nbr(c, 4) - 1; ++m) row.push_back(nbr(c, m));
  return row;
}

TEST(NeighbourTable, ThreeByThreeGrid) {
  NeighbourTable nbr;
  common::point(nbr, 3, 3);
  EXPECT_EQ(row_of(nbr, 5), (std::vector<int>{4, 6, 2, 8}));
  EXPECT_EQ(nbr(5, 4), 5);
  EXPECT_EQ(row_of(nbr, 1), (std::vector<int>{2, 4}));
  EXPECT_EQ(nbr(1, 4), 3);
  EXPECT_EQ(row_of(nbr, 8), (std::vector<int>{7, 9, 5}));
  EXPECT_EQ(nbr(8, 4), 4);
  EXPECT_EQ(row_of(nbr, 3), (std::vector<int>{2, 6}));
  EXPECT_EQ(row_of(nbr, 4), (std::vector<int>{5, 1, 7}));
}

TEST(NeighbourTable, SingleColumnAndSingleRow) {
  NeighbourTable column;
  common::point(column, 1, 3);
  EXPECT_EQ(row_of(column, 1), (std::vector<int>{2}));
  EXPECT_EQ(row_of(column, 2), (std::vector<int>{1, 3}));
  EXPECT_EQ(row_of(column, 3), (std::vector<int>{2}));
  NeighbourTable row;
  common::point(row, 3, 1);
  EXPECT_EQ(row_of(row, 1), (std::vector<int>{2}));
  EXPECT_EQ(row_of(row, 2), (std::vector<int>{1, 3}));
  NeighbourTable single;
  common::point(single, 1, 1);
  // A lone cell has no neighbours, so its count slot holds 0 + 1 = 1.
  EXPECT_EQ(single(1, 4), 1);
}

// The slot suchpos reports is where point put that neighbour, for every cell and
// direction of several grid shapes.
TEST(Suchpos, AgreesWithTheTable) {
  const std::pair<int, int> shapes[] = {{3, 3}, {4, 2}, {2, 5}, {1, 4}, {4, 1}, {1, 1}};
  for (const auto& [nx, ny] : shapes) {
    NeighbourTable nbr;
    common::point(nbr, nx, ny);
    for (int j = 1; j <= ny; ++j) {
      for (int i = 1; i <= nx; ++i) {
        const int c = i + (j - 1) * nx;
        // Index 0 is unused so that dir 1 to 4 index these directly.
        const int neighbour[] = {0, c - 1, c + 1, c - nx, c + nx};
        const bool exists[] = {false, i > 1, i < nx, j > 1, j < ny};
        for (int dir = 1; dir <= 4; ++dir) {
          // -7 shows that suchpos wrote nothing.
          int slot = -7;
          common::suchpos(dir, i, j, nx, ny, slot);
          if (!exists[dir]) {
            EXPECT_EQ(slot, -7);
          } else {
            ASSERT_GE(slot, 1);
            // suchpos counts slots from 1 and the table from 0.
            EXPECT_EQ(nbr(c, slot - 1), neighbour[dir]) << nx << "x" << ny << " cell " << c;
          }
        }
      }
    }
  }
}

TEST(Suchpos, TableCasesAndInvalidDirection) {
  int slot = 0;
  // Cell 2 on the first row has west, east and c+nx neighbours only, so the south one sits in slot
  // 3.
  common::suchpos(common::south, 2, 1, 3, 3, slot);
  EXPECT_EQ(slot, 3);
  slot = 0;
  common::suchpos(common::north, 2, 1, 3, 3, slot);
  EXPECT_EQ(slot, 0);
  slot = 0;
  common::suchpos(common::south, 1, 2, 3, 3, slot);
  EXPECT_EQ(slot, 3);
  slot = 9;
  common::suchpos(5, 2, 2, 3, 3, slot);
  EXPECT_EQ(slot, 9);
}

}  // namespace
