#include "flow/preconditioner.h"

#include <cmath>

#include "common/topology.h"

namespace flow {

namespace {

bool skipped(double diagonal) { return diagonal == 0 || diagonal == fixed_head_diagonal; }

// The forward sweep of the threshold tests leaves out large diagonals of either sign.
bool skipped(double diagonal, const CellTests& tests, bool forward) {
  if (!tests.thresholds) return skipped(diagonal);
  const double large = forward ? std::fabs(diagonal) : diagonal;
  return std::fabs(diagonal) < 1e-16 || large > 1e10;
}

bool usable_pivot(double pivot, const CellTests& tests) {
  return tests.thresholds ? std::fabs(pivot) > 1e-16 : pivot != 0;
}

// Coupling of cell n to its neighbour in `direction`; 0 when there is none.
double coupling(const State& s, int n, int direction, int i, int j) {
  int slot = 0;
  common::suchpos(direction, i, j, s.nx, s.ny, slot);
  return slot == 0 ? 0.0 : s.coef(n, slot);
}

}  // namespace

void matwacmi(State& s, CellVector& piv, int factorise, const CellTests& tests) {
  const int nx = s.nx;
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      const int n = i + (j - 1) * nx;
      const double d = s.coef(n, 0);
      if (skipped(d, tests, true)) continue;
      const double c_w = coupling(s, n, common::west, i, j);
      const double c_n = coupling(s, n, common::north, i, j);
      const double west =
          i != 1 && usable_pivot(piv(n - 1), tests) ? c_w * s.aprod(n - 1) / piv(n - 1) : 0.0;
      const double north = j != 1 && usable_pivot(piv(n - nx), tests)
                               ? c_n * s.aprod(n - nx) / piv(n - nx)
                               : 0.0;
      s.aprod(n) = s.resid(n) - west - north;
      if (factorise == 0) continue;

      const double c_e = coupling(s, n, common::east, i, j);
      const double c_s = coupling(s, n, common::south, i, j);
      const bool west_pivot = n > 1 && usable_pivot(piv(n - 1), tests);
      const bool north_pivot = n > nx && usable_pivot(piv(n - nx), tests);
      // Cross terms: the slot that the west cell's south neighbour and the north cell's
      // east neighbour have in their own rows, applied to this row.
      int s3 = 0, s4 = 0;
      common::suchpos(common::south, i - 1, j, nx, s.ny, s3);
      common::suchpos(common::east, i, j - 1, nx, s.ny, s4);
      const double t1 = west_pivot ? c_w * c_w / piv(n - 1) : 0.0;
      const double t2 = north_pivot ? c_n * c_n / piv(n - nx) : 0.0;
      const double t3 = west_pivot && s3 != 0 ? c_w * s.coef(n, s3) / piv(n - 1) : 0.0;
      const double t4 = north_pivot && s4 != 0 ? c_n * s.coef(n, s4) / piv(n - nx) : 0.0;
      piv(n) = d - (c_w + c_e + c_n + c_s) - (t1 + t2 + t3 + t4);
      if (tests.thresholds) continue;
      if (s.piv_ref == 0 && piv(n) != 0) s.piv_ref = piv(n);
      if (piv(n) * s.piv_ref < 0 || piv(n) == 0) throw CholeskyFailure();
    }
  }
}

void matsos(State& s, const CellVector& piv, CellVector& zvec, const CellTests& tests) {
  const int nx = s.nx, ny = s.ny;
  for (int j = ny; j >= 1; --j) {
    for (int i = nx; i >= 1; --i) {
      const int n = i + (j - 1) * nx;
      if (skipped(s.coef(n, 0), tests, false)) continue;
      double z = s.aprod(n) / piv(n);
      if (i != nx) z = z - coupling(s, n, common::east, i, j) * zvec(n + 1) / piv(n);
      if (j != ny) z = z - coupling(s, n, common::south, i, j) * zvec(n + nx) / piv(n);
      zvec(n) = z;
    }
  }
}

}  // namespace flow
