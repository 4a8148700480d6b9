// The solver's sweeps against a plain cell-by-cell rendering of the algorithms: the
// forward and backward substitutions, the factorisation and the conjugate-gradient
// iterations must give the same bits, whatever order the fast sweeps visit the cells in,
// with the wide loops (where the processor has them) and without.
// The grids have inactive and fixed-head cells, pivots of 0 and below the threshold, and
// shapes of one row, one column and widths that leave partial blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>

#include "common/console.h"
#include "common/topology.h"
#include "flow/cell_sweep.h"
#include "flow/matrix.h"
#include "flow/preconditioner.h"
#include "flow/solver.h"
#include "flow/state.h"
#include "flow/wide_kernels.h"

namespace {

using flow::State;

// ---- The reference: each algorithm written plainly, one cell at a time -----------------

struct Reference {
  // Chooses which tests decide skipping, as CellTests.thresholds does for the fast code: true
  // compares magnitudes against 1e-16 and 1e10, false compares exactly against 0 and
  // flow::fixed_head_diagonal.
  bool thresholds;

  // Cells are numbered row by row from 1 as n = i + (j - 1) * nx; on a grid 3 wide, cell (2, 2) is
  // 5. Slot 0 from suchpos means no neighbour in that direction, which counts as coupling 0.
  static double coupling(const State& s, int direction, int i, int j) {
    int slot = 0;
    common::suchpos(direction, i, j, s.nx, s.ny, slot);
    return slot == 0 ? 0.0 : s.coef(i + (j - 1) * s.nx, slot);
  }
  // With thresholds, a pivot of magnitude 1e-16 or less is treated as absent and is never divided
  // by.
  bool usable(double pivot) const { return thresholds ? std::fabs(pivot) > 1e-16 : pivot != 0; }
  // The three tests differ at the edges: a diagonal of -2e10 is skipped forward but kept backward
  // and in the solve, while 1e10 and 1e-16 are swept both ways yet left out of the solve.
  bool skipped_forward(double d) const {
    return thresholds ? std::fabs(d) < 1e-16 || std::fabs(d) > 1e10
                      : d == 0 || d == flow::fixed_head_diagonal;
  }
  bool skipped_backward(double d) const {
    return thresholds ? std::fabs(d) < 1e-16 || d > 1e10
                      : d == 0 || d == flow::fixed_head_diagonal;
  }
  bool in_solve(double d) const {
    return thresholds ? std::fabs(d) > 1e-16 && d < 1e10
                      : d != 0 && d != flow::fixed_head_diagonal;
  }

  // Lower substitution in cell order: aprod(n) is resid(n) less the west and north couplings times
  // those cells' aprod over their pivots. With factorise it also sets the pivot from the diagonal
  // less all four couplings (negative conductances, so this adds them) and less the squared and
  // cross terms through the earlier pivots; a cross term is 0 where suchpos finds no slot.
  void forward(State& s, flow::CellVector& piv, bool factorise) const {
    const int nx = s.nx;
    for (int j = 1; j <= s.ny; ++j) {
      for (int i = 1; i <= nx; ++i) {
        const int n = i + (j - 1) * nx;
        const double d = s.coef(n, 0);
        if (skipped_forward(d)) continue;
        const double cw = coupling(s, common::west, i, j), ce = coupling(s, common::east, i, j);
        const double cn = coupling(s, common::north, i, j), cs = coupling(s, common::south, i, j);
        double w = 0, no = 0;
        if (i != 1 && usable(piv(n - 1))) w = cw * s.aprod(n - 1) / piv(n - 1);
        if (j != 1 && usable(piv(n - nx))) no = cn * s.aprod(n - nx) / piv(n - nx);
        s.aprod(n) = s.resid(n) - w - no;
        if (!factorise) continue;
        int s3 = 0, s4 = 0;
        common::suchpos(common::south, i - 1, j, nx, s.ny, s3);
        common::suchpos(common::east, i, j - 1, nx, s.ny, s4);
        double t1 = 0, t2 = 0, t3 = 0, t4 = 0;
        if (n > 1 && usable(piv(n - 1))) t1 = cw * cw / piv(n - 1);
        if (n > nx && usable(piv(n - nx))) t2 = cn * cn / piv(n - nx);
        if (n > 1 && usable(piv(n - 1)) && s3 != 0) t3 = cw * s.coef(n, s3) / piv(n - 1);
        if (n > nx && usable(piv(n - nx)) && s4 != 0) t4 = cn * s.coef(n, s4) / piv(n - nx);
        piv(n) = d - (cw + ce + cn + cs) - (t1 + t2 + t3 + t4);
      }
    }
  }

  // Upper substitution from the last cell back, using the east and south z already found. A
  // skipped cell keeps whatever z it held, and its neighbours read that value as it is.
  void backward(const State& s, const flow::CellVector& piv, flow::CellVector& z) const {
    const int nx = s.nx;
    for (int j = s.ny; j >= 1; --j) {
      for (int i = nx; i >= 1; --i) {
        const int n = i + (j - 1) * nx;
        if (skipped_backward(s.coef(n, 0))) continue;
        double v = s.aprod(n) / piv(n);
        if (i != nx) v = v - coupling(s, common::east, i, j) * z(n + 1) / piv(n);
        if (j != s.ny) v = v - coupling(s, common::south, i, j) * z(n + nx) / piv(n);
        z(n) = v;
      }
    }
  }

  // Inner iterations of the conjugate-gradient method until the limit or the criterion.
  flow::Inner iterate(State& s, flow::CellVector& piv, flow::CellVector& z, int precond) const {
    // Each pass first forms the matrix times the search direction in aprod: the diagonal term plus
    // one term for each neighbour listed in nbr(n, 0) up to nbr(n, nbr(n, 4) - 2). Cells outside
    // the solve get aprod 0, and qp accumulates aprod times sdir.
    const int nx = s.nx, nnode = s.nnode;
    for (;;) {
      ++s.n_inner;
      double qp = 0;
      for (int n = 1; n <= nnode; ++n) {
        s.aprod(n) = 0;
        const double d = s.coef(n, 0);
        if (in_solve(d)) {
          double q = d * s.sdir(n);
          for (int m = 1; m <= s.nbr(n, 4) - 1; ++m) q = q + s.coef(n, m) * s.sdir(s.nbr(n, m - 1));
          s.aprod(n) = q;
        }
        qp = qp + s.aprod(n) * s.sdir(n);
      }
      // A zero qp with a nonzero rz ends the iterations as a breakdown; when both are 0, alpha
      // stays 0 and the pass goes on without moving any head.
      double alpha = 0;
      if (qp != 0) {
        alpha = s.rz / qp;
      } else if (s.rz != 0) {
        return flow::Inner::breakdown;
      }
      // max_dh becomes the largest head change |alpha * sdir| of this pass, compared against
      // flow::no_change as its starting value.
      double largest = flow::no_change, rho = 0;
      for (int n = 1; n <= nnode; ++n) {
        const double d = s.coef(n, 0);
        if (!in_solve(d)) continue;
        const int i = (n - 1) % nx + 1, j = (n - 1) / nx + 1;
        s.head(i, j) = s.head(i, j) + alpha * s.sdir(n);
        s.resid(n) = s.resid(n) - alpha * s.aprod(n);
        if (std::fabs(alpha * s.sdir(n)) > largest) largest = std::fabs(alpha * s.sdir(n));
      }
      // Preconditioner 1 applies the factorisation held in piv by a forward and a backward
      // substitution into z; preconditioner 0 divides by the diagonal instead, both in rho and in
      // the new direction.
      if (precond == 1) {
        forward(s, piv, false);
        backward(s, piv, z);
      }
      for (int n = 1; n <= nnode; ++n) {
        const double d = s.coef(n, 0);
        if (!in_solve(d)) continue;
        rho = precond == 0 ? rho + s.resid(n) * s.resid(n) / d : rho + z(n) * s.resid(n);
      }
      // When rho and the old rz are both 0, beta is set to 0 rather than computed as 0 / 0.
      const double beta = rho == 0 && s.rz == 0 ? 0.0 : rho / s.rz;
      for (int n = 1; n <= nnode; ++n) {
        const double d = s.coef(n, 0);
        if (!in_solve(d)) continue;
        s.sdir(n) = (precond == 0 ? s.resid(n) / d : z(n)) + beta * s.sdir(n);
      }
      s.rz = rho;
      s.max_dh = largest;
      // The limit is tested before the criterion, so a pass past max_inner reports limit_reached
      // even if it also met head_crit; converged_at_once applies only when the first pass
      // converges.
      if (s.n_inner > s.max_inner) return flow::Inner::limit_reached;
      if (s.max_dh > s.head_crit) continue;
      return s.n_inner == 1 ? flow::Inner::converged_at_once : flow::Inner::converged;
    }
  }
};

// ---- Test grids ------------------------------------------------------------------------

// The states are large: two are allocated once and reused by every case.
struct Grid {
  // Owns nothing: it points into a pooled slot and is valid for as long as the static slots live.
  State* s;
  flow::CellVector& piv;
  flow::CellVector& zvec;
};

// The slots are built on the first call, and each later call with the same index returns the same
// State and vectors. Slot 0 holds the run under test and slot 1 the reference copy, so every case
// overwrites what the one before it left.
Grid pooled(int which) {
  struct Slot {
    std::unique_ptr<State> s = std::make_unique<State>();
    flow::CellVector piv, zvec;
  };
  static Slot slots[2];
  return Grid{slots[which].s.get(), slots[which].piv, slots[which].zvec};
}

// Compares the representations, which is stricter than ==: -0.0 differs from 0.0, and a NaN
// matches a NaN with the same bits.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Counts every cell that differs and reports the first one; with no difference, first stays 0 and
// the message is not shown.
template <class Fast, class Slow>
void expect_same(const State& s, Fast get_fast, Slow get_ref, const char* what) {
  int differing = 0, first = 0;
  for (int n = 1; n <= s.nnode; ++n) {
    if (!same_bits(get_fast(n), get_ref(n))) {
      if (differing++ == 0) first = n;
    }
  }
  EXPECT_EQ(differing, 0) << what << ": first at cell " << first << ", " << get_fast(first)
                          << " instead of " << get_ref(first);
}

// A confined model of nx by ny cells assembled by matrix(): random conductances, some
// inactive and fixed-head cells, storage over a step of one second, random heads.
Grid assembled(int nx, int ny, unsigned seed, int precond, const flow::CellTests& tests) {
  // Only one assembled grid exists at a time, since each call reuses slot 0.
  Grid g = pooled(0);
  State& s = *g.s;
  s.nx = nx, s.ny = ny, s.nnode = nx * ny;
  s.delt = 1;
  common::point(s.nbr, nx, ny);
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i <= nx + 1; ++i) s.delx(i) = 10;
  for (int j = 0; j <= ny + 1; ++j) s.dely(j) = 10;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      const double kind = unit(random);
      // Draws below 0.06 make a cell inactive and draws above 0.95 give storage 1e30, which
      // matrix() marks with the fixed-head diagonal. The last column and the last row get no
      // conductance toward a neighbour that does not exist.
      s.transm(i, j) = kind < 0.06 ? 0.0 : 1e-3;
      s.storage(i, j) = kind > 0.95 ? 1e30 : 1e-3 * unit(random);
      s.cond_x(i, j) = i == nx ? 0.0 : 1e-2 * unit(random);
      s.cond_y(i, j) = j == ny ? 0.0 : 1e-2 * unit(random);
      s.head(i, j) = s.head_start(i, j) = 100 + unit(random);
      s.source(i, j) = 1e-4 * (unit(random) - 0.5);
    }
  }
  flow::matrix(s, g.piv, g.zvec, precond, tests);
  return g;
}

// Runs the fast inner iterations and the reference from one starting state and compares the
// outcome, the iteration count, rz and max_dh, and then the heads, residuals and, for
// preconditioner 1, z of every cell, all bit for bit.
void run_both(int nx, int ny, unsigned seed, int precond, bool thresholds) {
  SCOPED_TRACE(testing::Message() << nx << " by " << ny << ", seed " << seed << ", precond "
                                  << precond << (thresholds ? ", threshold tests" : ""));
  const flow::CellTests tests{.thresholds = thresholds};
  const Reference ref{thresholds};
  Grid fast = assembled(nx, ny, seed, precond, tests);
  State& s = *fast.s;
  if (thresholds) {
    // Diagonals at the limits of the threshold tests, marked as matrix() marks them; the
    // factorisation would have left the pivot of a cell it skips at 0.
    std::mt19937_64 random(seed + 1);
    // Cells are drawn at random and may repeat, in which case the later value wins. Each diagonal
    // is marked again with cell_marks, so the fast code's flags agree with the new value.
    const double limits[] = {1e10, -2e10, 1e-16, -1e-16, 5e-17, 1e11, 0.0};
    for (double d : limits) {
      const int n = 1 + static_cast<int>(random() % s.nnode);
      s.coef(n, 0) = d;
      s.active(n) = flow::cell_marks(d, tests);
      if (!(s.active(n) & flow::in_forward)) fast.piv(n) = 0;
    }
  }
  Grid slow = pooled(1);
  *slow.s = s;
  slow.piv = fast.piv;
  slow.zvec = fast.zvec;
  s.max_inner = 6;
  // max_dh is never below 0, so it always exceeds -1 and the iterations stop only at the limit.
  s.head_crit = -1;  // every iteration runs up to the limit
  slow.s->max_inner = s.max_inner;
  slow.s->head_crit = s.head_crit;

  std::ostringstream out;
  common::Console console(out);
  const flow::InnerOptions options{.tests = tests, .panel = nullptr};
  const flow::Inner got = flow::inner_iterations(console, s, fast.piv, fast.zvec, precond, options);
  const flow::Inner want = ref.iterate(*slow.s, slow.piv, slow.zvec, precond);
  EXPECT_EQ(got, want);
  EXPECT_EQ(s.n_inner, slow.s->n_inner);
  EXPECT_TRUE(same_bits(s.rz, slow.s->rz)) << s.rz << " instead of " << slow.s->rz;
  EXPECT_TRUE(same_bits(s.max_dh, slow.s->max_dh)) << s.max_dh << " instead of " << slow.s->max_dh;
  // Maps a cell number back to its column and row, so heads can be compared in cell order like the
  // vectors.
  auto head_of = [nx](const State& st) {
    return [&st, nx](int n) { return st.head((n - 1) % nx + 1, (n - 1) / nx + 1); };
  };
  expect_same(s, head_of(s), head_of(*slow.s), "head");
  expect_same(s, [&](int n) { return s.resid(n); }, [&](int n) { return slow.s->resid(n); },
              "residual");
  if (precond == 1) {
    expect_same(s, [&](int n) { return fast.zvec(n); }, [&](int n) { return slow.zvec(n); },
                "preconditioned residual");
  }
}

// Each shape is run with both preconditioners and both kinds of tests, and each run gets its own
// seed.
const int shapes[][2] = {{1, 1},   {1, 9},   {9, 1},    {2, 2}, {3, 10},
                         {17, 13}, {40, 23}, {151, 9}, {6, 41}};

// Runs the cases with the wide loops switched off and on, and leaves them on.
class SolverKernels : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { flow::wide::enable(GetParam()); }
  // Leaves the wide loops on after each case, so tests that follow see them enabled.
  void TearDown() override { flow::wide::enable(true); }
};

INSTANTIATE_TEST_SUITE_P(Loops, SolverKernels, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Wide" : "Plain";
                         });

TEST_P(SolverKernels, InnerIterationsAsStated) {
  unsigned seed = 1;
  for (const auto& shape : shapes) {
    for (int precond = 0; precond <= 1; ++precond) {
      for (bool thresholds : {false, true}) {
        // Pre-incrementing gives every run a different seed, from 2 upwards.
        run_both(shape[0], shape[1], ++seed, precond, thresholds);
      }
    }
  }
}

// The substitutions alone, with pivots of 0, pivots just at and below the usable
// threshold, and left-out cells whose stale entries their neighbours see as they are.
TEST_P(SolverKernels, SubstitutionsAsStated) {
  unsigned seed = 100;
  for (const auto& shape : shapes) {
    for (bool thresholds : {false, true}) {
      const int nx = shape[0], ny = shape[1];
      SCOPED_TRACE(testing::Message() << nx << " by " << ny << (thresholds ? ", thresholds" : ""));
      const flow::CellTests tests{.thresholds = thresholds};
      Grid fast = assembled(nx, ny, ++seed, 1, tests);
      State& s = *fast.s;
      std::mt19937_64 random(seed);
      std::uniform_real_distribution<double> unit(-1, 1);
      for (int n = 1; n <= s.nnode; ++n) {
        s.resid(n) = unit(random);
        s.aprod(n) = unit(random);
        fast.zvec(n) = unit(random);
        const double kind = std::fabs(unit(random));
        // About 5% of the pivots are 0, 5% exactly 1e-16 (unusable with thresholds, usable
        // without), and 5% -2e-16 (usable with both).
        fast.piv(n) = kind < 0.05 ? 0.0 : kind < 0.1 ? 1e-16 : kind < 0.15 ? -2e-16 : 0.5 + kind;
      }
      Grid slow = pooled(1);
      *slow.s = s;
      slow.piv = fast.piv;
      slow.zvec = fast.zvec;
      const Reference ref{thresholds};
      ref.forward(*slow.s, slow.piv, false);
      ref.backward(*slow.s, slow.piv, slow.zvec);
      // The wide path needs at least 3 columns and keeps its forward results to itself, so only z
      // can be compared on it; the other path compares aprod after matwacmi without factorising,
      // and z after matsos.
      if (flow::wide::enabled() && nx >= 3) {
        // The inner loops' wide substitutions, which keep the forward results to themselves.
        const flow::MatrixRows a(s);
        const flow::wide::Matrix rows{{a.row[0], a.row[1], a.row[2], a.row[3], a.row[4]},
                                      thresholds};
        flow::wide::prepare_substitutions(rows, &fast.piv(0), nx, ny);
        flow::wide::substitute(&s.resid(0), &s.aprod(0), &fast.zvec(0));
      } else {
        flow::matwacmi(s, fast.piv, 0, tests);
        expect_same(s, [&](int n) { return s.aprod(n); },
                    [&](int n) { return slow.s->aprod(n); }, "forward substitution");
        flow::matsos(s, fast.piv, fast.zvec, tests);
      }
      expect_same(s, [&](int n) { return fast.zvec(n); }, [&](int n) { return slow.zvec(n); },
                  "backward substitution");
    }
  }
}

// The factorisation of an assembled matrix, pivots and forward substitution together.
TEST_P(SolverKernels, FactorisationAsStated) {
  unsigned seed = 200;
  for (const auto& shape : shapes) {
    for (bool thresholds : {false, true}) {
      SCOPED_TRACE(testing::Message() << shape[0] << " by " << shape[1]);
      const flow::CellTests tests{.thresholds = thresholds};
      Grid fast = assembled(shape[0], shape[1], ++seed, 1, tests);
      State& s = *fast.s;
      Grid slow = pooled(1);
      *slow.s = s;
      // Both pivot vectors start at 0, so a cell that either factorisation skips compares as 0 on
      // both sides.
      fast.piv.fill(0);
      slow.piv.fill(0);
      flow::matwacmi(s, fast.piv, 1, tests);
      Reference{thresholds}.forward(*slow.s, slow.piv, true);
      expect_same(s, [&](int n) { return fast.piv(n); }, [&](int n) { return slow.piv(n); },
                  "pivots");
      expect_same(s, [&](int n) { return s.aprod(n); }, [&](int n) { return slow.s->aprod(n); },
                  "forward substitution");
    }
  }
}

}  // namespace
