// Sweeps over the cells of the five-point grid in cell order, with the neighbours that a
// cell has known at compile time: a cell's matrix row holds its existing neighbours in the
// order west, east, north, south, so the slot of each coupling follows from which exist.
// The hot loops of the solver use these instead of looking slots up per cell.
#pragma once

#include "flow/state.h"

namespace flow {

// Raw columns of the matrix: row[m][n] = coef(n, m).
struct MatrixRows {
  const double* row[5];
  explicit MatrixRows(const State& s) {
    for (int m = 0; m < 5; ++m) row[m] = &s.coef(0, m);
  }
};

// Slots of the couplings of a cell with the given neighbours (0: none).
template <bool W, bool E, bool N, bool S>
struct Slots {
  static constexpr int west = W ? 1 : 0;
  static constexpr int east = E ? 1 + W : 0;
  static constexpr int north = N ? 1 + W + E : 0;
  static constexpr int south = S ? 1 + W + E + N : 0;
};

// Calls visit.template cell<W, E, N, S>(n, i, j) for every cell of row j in column order.
template <bool N, bool S, class Visit>
inline void sweep_row(int nx, int j, Visit& visit) {
  const int first = 1 + (j - 1) * nx;
  if (nx == 1) {
    visit.template cell<false, false, N, S>(first, 1, j);
    return;
  }
  visit.template cell<false, true, N, S>(first, 1, j);
  for (int i = 2; i < nx; ++i) visit.template cell<true, true, N, S>(first + i - 1, i, j);
  visit.template cell<true, false, N, S>(first + nx - 1, nx, j);
}

template <class Visit>
inline void sweep_row_of(int nx, int ny, int j, Visit& visit) {
  const bool north = j > 1, south = j < ny;
  if (north && south) {
    sweep_row<true, true>(nx, j, visit);
  } else if (north) {
    sweep_row<true, false>(nx, j, visit);
  } else if (south) {
    sweep_row<false, true>(nx, j, visit);
  } else {
    sweep_row<false, false>(nx, j, visit);
  }
}

// Every cell in cell order n = 1..nnode.
template <class Visit>
inline void sweep_forward(int nx, int ny, Visit& visit) {
  for (int j = 1; j <= ny; ++j) sweep_row_of(nx, ny, j, visit);
}

}  // namespace flow
