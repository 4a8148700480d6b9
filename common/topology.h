// Grid topology for the five-point matrix: the neighbour table of every cell and the slot
// of a given neighbour in a cell's packed matrix row.
#pragma once

#include "common/grid.h"

namespace common {

// Highest cell number of the flow grids (151 by 151).
inline constexpr int max_cells = 22801;

// Per cell n = i + (j - 1) * nx: columns 0..3 the existing neighbours packed in the order
// west, east, north (row j - 1), south (row j + 1); column 4 one plus their number.
using NeighbourTable = Array2<int, 0, max_cells, 0, 4>;

enum Direction { west = 1, east = 2, north = 3, south = 4 };

// Builds the neighbour table of an nx by ny grid. Columns beyond a cell's neighbour count
// keep their contents.
void point(NeighbourTable& nbr, int nx, int ny);

// Stores in `slot` the position (1..4) of the neighbour of cell (i, j) in `direction`
// within the cell's packed row, which is also its matrix slot; leaves `slot` unchanged
// when there is no such neighbour or the direction is not 1..4.
void suchpos(int direction, int i, int j, int nx, int ny, int& slot);

}  // namespace common
