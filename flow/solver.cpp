#include "flow/solver.h"

#include <cmath>

#include "common/error.h"
#include "flow/conductance.h"
#include "flow/flow_field.h"
#include "flow/matrix.h"
#include "flow/preconditioner.h"
#include "flow/proto.h"

namespace flow {

namespace {

// The threshold tests take a cell into the solve when 1e-16 < |d| and d < 1e10.
bool solved_for(double diagonal, const CellTests& tests) {
  if (!tests.thresholds) return is_active(diagonal);
  return std::fabs(diagonal) > 1e-16 && diagonal < 1e10;
}

}  // namespace

// Residual in resid, search direction p in sdir, q = A p in aprod.
Inner inner_iterations(common::Console& console, State& s, CellVector& piv, CellVector& zvec,
                       int precond, const InnerOptions& options) {
  const CellTests& tests = options.tests;
  auto is_active = [&](double d) { return solved_for(d, tests); };  // cells in the solve
  const int nnode = s.nnode;
  for (;;) {
    ++s.n_inner;
    double qp = 0;
    for (int n = 1; n <= nnode; ++n) {
      const double d = s.coef(n, 0);
      double q = 0;
      if (is_active(d)) {
        q = d * s.sdir(n);
        for (int m = 1; m <= s.nbr(n, 4) - 1; ++m) q = q + s.coef(n, m) * s.sdir(s.nbr(n, m - 1));
      }
      s.aprod(n) = q;
      qp = qp + q * s.sdir(n);
    }
    // A residual of 0 needs no step; a vanishing curvature with a residual left means the
    // system cannot be solved.
    double alpha = 0;
    if (qp != 0) {
      alpha = s.rz / qp;
    } else if (s.rz != 0) {
      return Inner::breakdown;
    }

    double largest = no_change;
    const int nx = s.nx;
    for (int n = 1; n <= nnode; ++n) {
      const double d = s.coef(n, 0);
      if (!is_active(d)) continue;
      const double step = alpha * s.sdir(n);
      s.head((n - 1) % nx + 1, (n - 1) / nx + 1) += step;
      s.resid(n) = s.resid(n) - alpha * s.aprod(n);
      if (std::fabs(step) > largest) largest = std::fabs(step);
    }

    double rho = 0;
    if (precond == 0) {
      for (int n = 1; n <= nnode; ++n) {
        const double d = s.coef(n, 0);
        if (is_active(d)) rho = rho + s.resid(n) * s.resid(n) / d;
      }
    } else if (precond == 1) {
      matwacmi(s, piv, 0, tests);
      matsos(s, piv, zvec, tests);
      for (int n = 1; n <= nnode; ++n) {
        if (is_active(s.coef(n, 0))) rho = rho + zvec(n) * s.resid(n);
      }
    }
    const double beta = rho == 0 && s.rz == 0 ? 0.0 : rho / s.rz;
    for (int n = 1; n <= nnode; ++n) {
      const double d = s.coef(n, 0);
      if (!is_active(d)) continue;
      if (precond == 0) {
        s.sdir(n) = s.resid(n) / d + beta * s.sdir(n);
      } else if (precond == 1) {
        s.sdir(n) = zvec(n) + beta * s.sdir(n);
      }
    }
    s.rz = rho;
    s.max_dh = largest;

    if (s.panel_on == 1) options.panel(console, s);
    if (s.n_inner > s.max_inner) return Inner::limit_reached;
    if (s.max_dh > s.head_crit) continue;
    return s.n_inner == 1 ? Inner::converged_at_once : Inner::converged;
  }
}

namespace {

// Largest and summed head change of the outer iteration over the wet cells; true when
// either meets the criterion.
bool head_change_converged(common::OutFile& protocol, State& s) {
  double largest = no_change, sum = 0;
  for (int i = 1; i <= s.nx; ++i) {
    for (int j = 1; j <= s.ny; ++j) {
      if (s.dry_flag(i, j) != 0) continue;
      const double d = std::fabs(s.head(i, j) - s.head_prev(i, j));
      sum = sum + d;
      if (d > largest) {
        largest = d;
        s.dh_col = i;
        s.dh_row = j;
      }
    }
  }
  protocol.record("MAX. DELTA H=" + common::fmt_exp(largest, 15, 5) + " at cell (" +
                  common::fmt_int(s.dh_col, 3) + "," + common::fmt_int(s.dh_row, 3) + ")");
  protocol.record("SUM OF DELTA H=" + common::fmt_exp(sum, 15, 5));
  if (largest <= s.head_crit) {
    protocol.free("Convergence is reached.");
    protocol.free(">>>MAX DELTA H < CRITERION");
    return true;
  }
  if (0.1 * sum <= s.head_crit * s.nnode) {
    protocol.free("Convergence is reached");
    protocol.free("SUM OF DELTA H < CRITERION*10*NNode");
    protocol.free("NNode is the number of nodes");
    return true;
  }
  return false;
}

}  // namespace

void pcg(common::Console& console, common::OutFile& protocol, State& s, CellVector& piv,
         CellVector& zvec, int precond) {
  const int max_outer = s.max_outer;
  for (s.n_outer = 1; s.n_outer <= max_outer; ++s.n_outer) {
    protocol.record("ITERATION=" + common::fmt_int(s.n_outer, 3));
    s.n_inner = 0;
    for (int j = 1; j <= s.ny; ++j)
      for (int i = 1; i <= s.nx; ++i) s.head_prev(i, j) = s.head(i, j);
    trans(s, s.dry_flag, protocol);
    matrix(s, piv, zvec, precond);
    const Inner inner = inner_iterations(console, s, piv, zvec, precond);
    if (inner == Inner::converged_at_once) return;
    if (inner == Inner::breakdown) break;
    if (max_outer > 1 && head_change_converged(protocol, s)) return;
  }

  common::locate(console, 18, 10);
  if (s.nper > 1) {
    console.free("FAILED TO CONVERGE! SAVE THE RESULT AND CONTINUE", " EXECUTION");
    return;
  }
  console.free("FAILED TO CONVERGE! SAVE THE RESULT AND STOP", " EXECUTION");
  stores(s);
  throw common::ProgramStop(common::exit_numerical);
}

}  // namespace flow
