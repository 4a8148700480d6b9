#include "flow/matrix.h"

#include <cmath>

#include "flow/preconditioner.h"

namespace flow {

double per_step(double value, double delt) {
  return value == 0 && (delt == 0 || std::isnan(delt)) ? 0.0 : value / delt;
}

namespace {

// Each cell's equation stands on its own: the cells go row by row, in the order of memory.
void assemble(State& s) {
  const int nx = s.nx, ny = s.ny;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      const int n = i + (j - 1) * nx;
      // Leakage: exchange with the stage while the head is at or above the layer's
      // bottom, a constant inflow once it has fallen below.
      const double leakance = s.leakance(i, j);
      double leak_diag = 0, leak_rhs = 0;
      if (leakance != 0) {
        if (s.head(i, j) >= s.leak_bottom(i, j)) {
          leak_diag = leakance;
          leak_rhs = leakance * s.leak_stage(i, j);
        } else {
          leak_rhs = leakance * (s.leak_stage(i, j) - s.leak_bottom(i, j));
        }
      }
      // Couplings packed in the order west, east, north, south of the existing neighbours.
      int k = 1;
      if (i != 1) s.coef(n, k++) = -s.cond_x(i - 1, j);
      if (i != nx) s.coef(n, k++) = -s.cond_x(i, j);
      if (j != 1) s.coef(n, k++) = -s.cond_y(i, j - 1);
      if (j != ny) s.coef(n, k) = -s.cond_y(i, j);

      if (s.storage(i, j) / (s.delx(i) * s.dely(j)) > 1) {
        s.coef(n, 0) = fixed_head_diagonal;
      } else {
        s.coef(n, 0) = s.cond_x(i, j) + s.cond_x(i - 1, j) + s.cond_y(i, j) +
                       s.cond_y(i, j - 1) + leak_diag + per_step(s.storage(i, j), s.delt);
      }
      if (s.transm(i, j) == 0) s.coef(n, 0) = 0;

      // A cell dry at the start of the step and wetted since stores from its bottom up.
      const double old_head = s.head_start(i, j) == dry_head ? s.bottom(i, j) : s.head_start(i, j);
      s.rhs(n) = s.source(i, j) + leak_rhs + per_step(s.storage(i, j) * old_head, s.delt);
    }
  }
}

// Heads of fixed-head neighbours enter the solve here and nowhere else.
void initial_residual(State& s, CellVector& piv, CellVector& zvec) {
  const int nx = s.nx;
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      const int n = i + (j - 1) * nx;
      s.sdir(n) = 0;
      zvec(n) = 0;
      s.aprod(n) = 0;
      piv(n) = 0;
      s.resid(n) = 0;
      const double d = s.coef(n, 0);
      if (d < 1e10 && d != 0) {
        // The neighbours in the order of the cell's row (and of its entries in nbr).
        double r = s.rhs(n) - d * s.head(i, j);
        int m = 1;
        if (i != 1) r = r - s.coef(n, m++) * s.head(i - 1, j);
        if (i != nx) r = r - s.coef(n, m++) * s.head(i + 1, j);
        if (j != 1) r = r - s.coef(n, m++) * s.head(i, j - 1);
        if (j != s.ny) r = r - s.coef(n, m) * s.head(i, j + 1);
        s.resid(n) = r;
      }
    }
  }
}

}  // namespace

void matrix(State& s, CellVector& piv, CellVector& zvec, int precond, const CellTests& tests) {
  assemble(s);
  const int nnode = s.nnode;
  for (int n = 1; n <= nnode; ++n) s.active(n) = cell_marks(s.coef(n, 0), tests);
  initial_residual(s, piv, zvec);
  if (precond == 0) {
    for (int n = 1; n <= nnode; ++n) {
      const double d = s.coef(n, 0);
      if (is_active(d)) s.sdir(n) = s.resid(n) / d;
    }
  } else if (precond == 1) {
    matwacmi(s, piv, 1, tests);
    matsos(s, piv, zvec, tests);
  }
  s.rz = 0;
  for (int n = 1; n <= nnode; ++n) {
    const double d = s.coef(n, 0);
    if (!is_active(d)) continue;
    if (precond == 0) {
      s.rz = s.rz + s.resid(n) * s.resid(n) / d;
    } else if (precond == 1) {
      s.rz = s.rz + zvec(n) * s.resid(n);
      s.sdir(n) = zvec(n);
    }
  }
}

}  // namespace flow
