#include "flow/solver.h"

#include <climits>
#include <cmath>

#include "common/warning.h"
#include "flow/cell_sweep.h"
#include "flow/conductance.h"
#include "flow/matrix.h"
#include "flow/preconditioner.h"
#include "flow/proto.h"
#include "flow/wide_kernels.h"

namespace flow {

namespace {

// The cells in the solve: those matrix assembly marked active (diagonal neither 0 nor
// 1e11), or with the threshold tests those with 1e-16 < |d| and d < 1e10.
template <bool Thresholds>
bool solved_for(const unsigned char* active, int n) {
  if constexpr (Thresholds) return (active[n] & in_solve) != 0;
  return active[n] != 0;
}

// One pass in cell order: first the new search direction p = z + beta p of the row below
// (z the preconditioned residual), which the product of this row needs, then
// q = A p for the active cells of this row and the running sum of q p. Doing the update
// of p here, one row ahead, saves a pass over the grid per iteration.
template <bool Thresholds>
struct ProductSweep {
  MatrixRows a;
  const unsigned char* active;
  double* p;
  double* q;
  const double* resid;
  const double* zvec;
  int nx, ny, precond;
  const wide::Matrix* wide = nullptr;  // the wide loops, where they run
  bool update_p = false;
  double beta = 0;
  double qp = 0;

  bool solved(int n) const { return solved_for<Thresholds>(active, n); }

  void update_row(int j) {
    const int first = 1 + (j - 1) * nx;
    if (wide != nullptr) {
      if (precond == 0 || precond == 1) {
        wide::update_direction(*wide, p, precond == 0 ? resid : zvec, beta, precond == 0,
                               first, first + nx - 1);
      }
      return;
    }
    if (precond == 0) {
      for (int n = first; n < first + nx; ++n) {
        if (solved(n)) p[n] = resid[n] / a.row[0][n] + beta * p[n];
      }
    } else if (precond == 1) {
      for (int n = first; n < first + nx; ++n) {
        if (solved(n)) p[n] = zvec[n] + beta * p[n];
      }
    }
  }

  template <bool W, bool E, bool N, bool S>
  void cell(int n, int, int) {
    if (!solved(n)) return;
    using Slot = Slots<W, E, N, S>;
    double product = a.row[0][n] * p[n];
    if constexpr (W) product = product + a.row[Slot::west][n] * p[n - 1];
    if constexpr (E) product = product + a.row[Slot::east][n] * p[n + 1];
    if constexpr (N) product = product + a.row[Slot::north][n] * p[n - nx];
    if constexpr (S) product = product + a.row[Slot::south][n] * p[n + nx];
    q[n] = product;
    qp = qp + product * p[n];
  }

  // A row of at least three cells with the wide loops: its first and last cell on their
  // own, the cells between, which all have west and east neighbours, eight at a time.
  template <bool N, bool S>
  void wide_row(int j) {
    const int first = 1 + (j - 1) * nx, last = first + nx - 1;
    cell<false, true, N, S>(first, 1, j);
    qp = wide::product(*wide, p, q, first + 1, last - 1, nx, N ? Slots<true, true, N, S>::north : 0,
                       S ? Slots<true, true, N, S>::south : 0, qp);
    cell<true, false, N, S>(last, nx, j);
  }

  void product_row(int j) {
    if (wide == nullptr || nx < 3) {
      sweep_row_of(nx, ny, j, *this);
    } else if (j > 1 && j < ny) {
      wide_row<true, true>(j);
    } else if (j > 1) {
      wide_row<true, false>(j);
    } else if (j < ny) {
      wide_row<false, true>(j);
    } else {
      wide_row<false, false>(j);
    }
  }

  void run() {
    qp = 0;
    for (int j = 1; j <= ny; ++j) {
      if (update_p) {
        if (j == 1) update_row(1);
        if (j < ny) update_row(j + 1);
      }
      product_row(j);
    }
  }
};

// Residual in resid, search direction p in sdir, q = A p in aprod. Cells that are not
// active keep p = q = 0.
template <bool Thresholds>
Inner iterate(common::Console& console, State& s, CellVector& piv, CellVector& zvec,
              int precond, const InnerOptions& options) {
  const int nx = s.nx, ny = s.ny;
  double* const p = &s.sdir(0);
  double* const q = &s.aprod(0);
  double* const resid = &s.resid(0);
  const MatrixRows a(s);
  const unsigned char* const active = &s.active(0);
  const wide::Matrix matrix_rows{{a.row[0], a.row[1], a.row[2], a.row[3], a.row[4]}, Thresholds};
  const wide::Matrix* const wide_rows = wide::enabled() ? &matrix_rows : nullptr;
  ProductSweep<Thresholds> product{a, active, p, q, resid, &zvec(0), nx, ny, precond, wide_rows};
  // The substitutions' matrix and pivots stay the same for the whole inner loop.
  const bool wide_substitutions = precond == 1 && wide_rows != nullptr && nx >= 3;
  if (wide_substitutions) wide::prepare_substitutions(matrix_rows, &piv(0), nx, ny);
  for (;;) {
    ++s.n_inner;
    product.run();
    // A residual of 0 needs no step; a vanishing curvature with a residual left means the
    // system cannot be solved.
    double alpha = 0;
    if (product.qp != 0) {
      alpha = s.rz / product.qp;
    } else if (s.rz != 0) {
      return Inner::breakdown;
    }

    double largest = no_change, rho = 0;
    for (int j = 1; j <= ny; ++j) {
      double* const head = &s.head(0, j);
      const int before = (j - 1) * nx;
      if (wide_rows != nullptr) {
        rho = wide::step(*wide_rows, p, q, resid, head + 1, before + 1, before + nx, alpha,
                         largest, precond == 0, rho);
        continue;
      }
      for (int i = 1; i <= nx; ++i) {
        const int n = before + i;
        if (!product.solved(n)) continue;
        const double step = alpha * p[n];
        head[i] += step;
        resid[n] = resid[n] - alpha * q[n];
        if (std::fabs(step) > largest) largest = std::fabs(step);
        if (precond == 0) rho = rho + resid[n] * resid[n] / a.row[0][n];
      }
    }
    if (precond == 1) {
      if (wide_substitutions) {
        wide::substitute(resid, q, &zvec(0));  // leaves q in aprod
      } else {
        matwacmi(s, piv, 0, options.tests);
        matsos(s, piv, zvec, options.tests);
      }
      const double* const z = &zvec(0);
      if (wide_rows != nullptr) {
        rho = wide::dot(*wide_rows, z, resid, 1, s.nnode, rho);
      } else {
        for (int n = 1; n <= s.nnode; ++n) {
          if (product.solved(n)) rho = rho + z[n] * resid[n];
        }
      }
    }
    product.beta = rho == 0 && s.rz == 0 ? 0.0 : rho / s.rz;
    product.update_p = true;  // done row by row in the next product
    s.rz = rho;
    s.max_dh = largest;

    if (s.panel_on == 1) options.panel(console, s);
    // A limit of the largest integer ends the loop there rather than overflowing the count.
    if (s.n_inner > s.max_inner || s.n_inner == INT_MAX) return Inner::limit_reached;
    if (s.max_dh > s.head_crit) continue;
    return s.n_inner == 1 ? Inner::converged_at_once : Inner::converged;
  }
}

}  // namespace

Inner inner_iterations(common::Console& console, State& s, CellVector& piv, CellVector& zvec,
                       int precond, const InnerOptions& options) {
  if (options.tests.thresholds) return iterate<true>(console, s, piv, zvec, precond, options);
  return iterate<false>(console, s, piv, zvec, precond, options);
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
  if (s.change_beyond_period == 0 && !(std::isfinite(largest) && std::isfinite(sum))) {
    s.change_beyond_period = s.kper;
    s.change_beyond_step = s.kstep;
  }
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

bool heads_finite(const State& s) { return common::all_finite(s.head, s.nx, s.ny); }

Solve pcg(common::Console& console, common::OutFile& protocol, State& s, CellVector& piv,
          CellVector& zvec, int precond) {
  const int max_outer = s.max_outer;
  Solve failed = Solve::not_converged;
  for (s.n_outer = 1; s.n_outer <= max_outer; ++s.n_outer) {
    protocol.record("ITERATION=" + common::fmt_int(s.n_outer, 3));
    s.n_inner = 0;
    for (int j = 1; j <= s.ny; ++j)
      for (int i = 1; i <= s.nx; ++i) s.head_prev(i, j) = s.head(i, j);
    trans(s, s.dry_flag, protocol);
    matrix(s, piv, zvec, precond);
    const Inner inner = inner_iterations(console, s, piv, zvec, precond);
    if (!heads_finite(s)) {
      failed = Solve::heads_not_finite;
      break;
    }
    if (inner == Inner::breakdown) {
      failed = Solve::broke_down;
      break;
    }
    if (inner == Inner::converged_at_once) return Solve::converged;
    if (max_outer > 1 && head_change_converged(protocol, s)) return Solve::converged;
  }

  common::locate(console, 18, 10);
  if (s.nper > 1 && failed != Solve::heads_not_finite) {
    console.free("FAILED TO CONVERGE! SAVE THE RESULT AND CONTINUE", " EXECUTION");
  } else {
    console.free("FAILED TO CONVERGE! SAVE THE RESULT AND STOP", " EXECUTION");
  }
  return failed;
}

std::string step_name(int period, int step) {
  return "stress period " + std::to_string(period) + ", time step " + std::to_string(step);
}

namespace {

template <class Grid>
bool finite_over(const Grid& grid, int i_from, int i_to, int j_from, int j_to) {
  for (int j = j_from; j <= j_to; ++j) {
    for (int i = i_from; i <= i_to; ++i) {
      if (!std::isfinite(grid(i, j))) return false;
    }
  }
  return true;
}

// The first of the solve's inputs, in the order they are built, that is not finite.
std::string not_finite_cause(const State& s) {
  if (!finite_over(s.cond_x, 0, s.nx, 1, s.ny) || !finite_over(s.cond_y, 1, s.nx, 0, s.ny)) {
    return "the conductances lie beyond double precision: transmissivities or "
           "conductivities, saturated thicknesses, cell widths or the anisotropy factor too "
           "large for them";
  }
  for (int n = 1; n <= s.nnode; ++n) {
    if (!std::isfinite(s.coef(n, 0))) {
      return "the storage or leakage terms lie beyond double precision: storage or leakage "
             "coefficients too large, or a time step too short, for them";
    }
  }
  for (int n = 1; n <= s.nnode; ++n) {
    if (!std::isfinite(s.rhs(n))) {
      return "the sources lie beyond double precision: well rates, recharge, fixed "
             "sources, leakage or stored water too large for them";
    }
  }
  return "the heads or sources are too large for the conductances: the heads or the "
         "solver's sums lie beyond double precision";
}

}  // namespace

std::string failure(const State& s, Solve solve) {
  switch (solve) {
    case Solve::heads_not_finite:
      return "the heads are not finite (" + not_finite_cause(s) + ")";
    case Solve::broke_down:
      return "the solve broke down: a search direction without curvature left a residual";
    default:
      if (s.max_outer < 1) {
        return "the solve did not converge, as the maximum number of outer iterations is " +
               std::to_string(s.max_outer);
      }
      return "the solve did not converge within " +
             common::counted(s.max_outer, "outer iteration");
  }
}

}  // namespace flow
