#include "flow/preconditioner.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/topology.h"
#include "flow/cell_sweep.h"

namespace flow {

namespace {

bool skipped(double diagonal) { return diagonal == 0 || diagonal == fixed_head_diagonal; }

// With the threshold tests (Thresholds) a cell is left out when |d| < 1e-16 or its
// diagonal exceeds 1e10, in magnitude in the forward sweep; a pivot counts when |piv| > 1e-16.
template <bool Thresholds, bool Forward>
bool skipped(double diagonal) {
  if constexpr (!Thresholds) return skipped(diagonal);
  const double large = Forward ? std::fabs(diagonal) : diagonal;
  return std::fabs(diagonal) < 1e-16 || large > 1e10;
}

}  // namespace

unsigned char cell_marks(double diagonal, const CellTests& tests) {
  if (!tests.thresholds) return skipped(diagonal) ? 0 : in_solve | in_forward | in_backward;
  unsigned char marks = 0;
  if (std::fabs(diagonal) > 1e-16 && diagonal < 1e10) marks |= in_solve;
  if (!skipped<true, true>(diagonal)) marks |= in_forward;
  if (!skipped<true, false>(diagonal)) marks |= in_backward;
  return marks;
}

namespace {

template <bool Thresholds>
bool usable_pivot(double pivot) {
  if constexpr (Thresholds) return std::fabs(pivot) > 1e-16;
  return pivot != 0;
}

// Forward substitution, and with Factorise the pivots in the same sweep. Terms that would
// divide by a skipped neighbour's pivot (0) drop out.
template <bool Factorise, bool Thresholds>
struct ForwardSweep {
  State& s;
  MatrixRows a;
  double* aprod;
  const double* resid;
  double* piv;
  int nx, ny;

  template <bool W, bool E, bool N, bool S>
  void cell(int n, int i, int j) {
    const double d = a.row[0][n];
    if (skipped<Thresholds, true>(d)) return;
    using Slot = Slots<W, E, N, S>;
    const double c_w = W ? a.row[Slot::west][n] : 0.0;
    const double c_n = N ? a.row[Slot::north][n] : 0.0;
    const double west =
        W && usable_pivot<Thresholds>(piv[n - 1]) ? c_w * aprod[n - 1] / piv[n - 1] : 0.0;
    const double north =
        N && usable_pivot<Thresholds>(piv[n - nx]) ? c_n * aprod[n - nx] / piv[n - nx] : 0.0;
    aprod[n] = resid[n] - west - north;
    if constexpr (Factorise) {
      const double c_e = E ? a.row[Slot::east][n] : 0.0;
      const double c_s = S ? a.row[Slot::south][n] : 0.0;
      const bool west_pivot = n > 1 && usable_pivot<Thresholds>(piv[n - 1]);
      const bool north_pivot = n > nx && usable_pivot<Thresholds>(piv[n - nx]);
      // Cross terms: the slot that the west cell's south neighbour and the north cell's
      // east neighbour have in their own rows, applied to this row.
      int s3 = 0, s4 = 0;
      common::suchpos(common::south, i - 1, j, nx, ny, s3);
      common::suchpos(common::east, i, j - 1, nx, ny, s4);
      const double t1 = west_pivot ? c_w * c_w / piv[n - 1] : 0.0;
      const double t2 = north_pivot ? c_n * c_n / piv[n - nx] : 0.0;
      const double t3 = west_pivot && s3 != 0 ? c_w * a.row[s3][n] / piv[n - 1] : 0.0;
      const double t4 = north_pivot && s4 != 0 ? c_n * a.row[s4][n] / piv[n - nx] : 0.0;
      piv[n] = d - (c_w + c_e + c_n + c_s) - (t1 + t2 + t3 + t4);
      if constexpr (Thresholds) return;  // pivots of either sign are used
      if (s.piv_ref == 0 && piv[n] != 0) s.piv_ref = piv[n];
      if (piv[n] * s.piv_ref < 0 || piv[n] == 0) throw CholeskyFailure(s.kper, s.kstep);
    }
  }
};

// The substitutions run in bands of rows, each row of a band one column behind the row
// before it (towards the sweep's start). Every cell still sees its west and north (forward)
// or east and south (backward) neighbours done before it, so the results are those of the
// plain cell order, but the cells of one step of the band do not depend on one another and
// their divisions overlap instead of waiting for each other.
constexpr int band_rows = 4;

// a / d and b / d in one instruction: the backward substitution divides three times per
// cell and waits on the divider; a packed division rounds each quotient exactly as a
// single one does.
inline void divide_pair(double a, double b, double d, double& qa, double& qb) {
#if defined(__SSE2__)
  const __m128d q = _mm_div_pd(_mm_set_pd(b, a), _mm_set1_pd(d));
  qa = _mm_cvtsd_f64(q);
  qb = _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
#else
  qa = a / d;
  qb = b / d;
#endif
}

// The sweeps skip the cells that matrix assembly did not mark for them.
template <bool Thresholds>
struct Substitution {
  MatrixRows a;
  const unsigned char* active;
  double* aprod;
  const double* resid;
  const double* piv;
  double* z;
  int nx, ny;

  template <bool Forward>
  bool left_out(int n) const {
    if constexpr (Thresholds) return !(active[n] & (Forward ? in_forward : in_backward));
    return !active[n];
  }

  void forward_cell(int i, int j) {
    const int n = i + (j - 1) * nx;
    if (left_out<true>(n)) return;
    double west = 0, north = 0;
    if (i != 1 && usable_pivot<Thresholds>(piv[n - 1])) {
      west = a.row[1][n] * aprod[n - 1] / piv[n - 1];
    }
    if (j != 1 && usable_pivot<Thresholds>(piv[n - nx])) {
      const int slot = 1 + (i != 1) + (i != nx);
      north = a.row[slot][n] * aprod[n - nx] / piv[n - nx];
    }
    aprod[n] = resid[n] - west - north;
  }

  void backward_cell(int i, int j) {
    const int n = i + (j - 1) * nx;
    if (left_out<false>(n)) return;
    const int east_slot = 1 + (i != 1);
    double value;
    if (i != nx) {
      double own, east;
      divide_pair(aprod[n], a.row[east_slot][n] * z[n + 1], piv[n], own, east);
      value = own - east;
    } else {
      value = aprod[n] / piv[n];
    }
    if (j != ny) {
      const int south_slot = east_slot + (i != nx) + (j != 1);
      value = value - a.row[south_slot][n] * z[n + nx] / piv[n];
    }
    z[n] = value;
  }

  void forward() {
    for (int top = 1; top <= ny; top += band_rows) {
      const int rows = ny - top + 1 < band_rows ? ny - top + 1 : band_rows;
      for (int step = 1; step <= nx + rows - 1; ++step) {
#pragma GCC unroll 4
        for (int k = 0; k < band_rows; ++k) {
          const int i = step - k;
          if (k < rows && i >= 1 && i <= nx) forward_cell(i, top + k);
        }
      }
    }
  }

  void backward() {
    for (int bottom = ny; bottom >= 1; bottom -= band_rows) {
      const int rows = bottom < band_rows ? bottom : band_rows;
      for (int step = 1; step <= nx + rows - 1; ++step) {
#pragma GCC unroll 4
        for (int k = 0; k < band_rows; ++k) {
          const int i = nx + 1 - step + k;
          if (k < rows && i >= 1 && i <= nx) backward_cell(i, bottom - k);
        }
      }
    }
  }
};

}  // namespace

namespace {

template <bool Thresholds>
void forward(State& s, CellVector& piv, int factorise) {
  if (factorise != 0) {
    ForwardSweep<true, Thresholds> sweep{s,        MatrixRows(s), &s.aprod(0), &s.resid(0),
                                         &piv(0), s.nx,          s.ny};
    sweep_forward(s.nx, s.ny, sweep);
  } else {
    Substitution<Thresholds>{MatrixRows(s), &s.active(0), &s.aprod(0), &s.resid(0), &piv(0),
                             nullptr,       s.nx,         s.ny}
        .forward();
  }
}

template <bool Thresholds>
void backward(State& s, const CellVector& piv, CellVector& zvec) {
  Substitution<Thresholds>{MatrixRows(s), &s.active(0), &s.aprod(0), &s.resid(0), &piv(0),
                           &zvec(0),      s.nx,         s.ny}
      .backward();
}

}  // namespace

void matwacmi(State& s, CellVector& piv, int factorise, const CellTests& tests) {
  if (tests.thresholds) {
    forward<true>(s, piv, factorise);
  } else {
    forward<false>(s, piv, factorise);
  }
}

void matsos(State& s, const CellVector& piv, CellVector& zvec, const CellTests& tests) {
  if (tests.thresholds) {
    backward<true>(s, piv, zvec);
  } else {
    backward<false>(s, piv, zvec);
  }
}

}  // namespace flow
