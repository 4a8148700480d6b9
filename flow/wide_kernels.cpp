#include "flow/wide_kernels.h"

#include <vector>

#include "flow/state.h"

#if defined(__x86_64__) && defined(__GNUC__)
// The shuffle intrinsics of GCC 12 start from a deliberately undefined vector, which
// -Wmaybe-uninitialized reports at every use.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#define FLOW_WIDE 1
#endif

namespace flow::wide {

#if FLOW_WIDE

namespace {

// Only these functions use the 512-bit instructions; everything they call is inlined
// into them. The build keeps multiplications and additions apart (-ffp-contract=off),
// and the intrinsics below are the plain operations, so no fused multiply-add appears.
#define WIDE __attribute__((target("avx512f")))
#define WIDE_INLINE __attribute__((target("avx512f"), always_inline)) inline

bool supported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}

bool switched_on = true;

// Lanes of cells first + k, k = 0..7, that lie at or before last.
WIDE_INLINE __mmask8 lanes(int first, int last) {
  const int count = last - first + 1;
  return count >= 8 ? __mmask8(0xff) : __mmask8((1u << count) - 1);
}

// The cells in the solve, by the tests matrix assembly marks them with: a diagonal
// neither 0 nor the fixed-head code, or with the threshold tests 1e-16 < |d| < ... and
// d < 1e10. A diagonal that is not a number takes part in the first case and not in the
// second, as in the comparisons of the plain loops.
WIDE_INLINE __mmask8 in_solve(const Matrix& a, __m512d d, __mmask8 m) {
  if (a.thresholds) {
    const __mmask8 large = _mm512_mask_cmp_pd_mask(m, _mm512_abs_pd(d), _mm512_set1_pd(1e-16),
                                                   _CMP_GT_OQ);
    return _mm512_mask_cmp_pd_mask(large, d, _mm512_set1_pd(1e10), _CMP_LT_OQ);
  }
  const __mmask8 nonzero = _mm512_mask_cmp_pd_mask(m, d, _mm512_setzero_pd(), _CMP_NEQ_UQ);
  return _mm512_mask_cmp_pd_mask(nonzero, d, _mm512_set1_pd(fixed_head_diagonal), _CMP_NEQ_UQ);
}

// sum + t[0] + t[1] + ... + t[7], added one after the other.
WIDE_INLINE double add_in_order(double sum, __m512d t) {
  alignas(64) double lane[8];
  _mm512_store_pd(lane, t);
  for (int k = 0; k < 8; ++k) sum = sum + lane[k];
  return sum;
}

// ---- Wavefronts of the substitutions --------------------------------------------------
//
// The forward substitution of a cell needs the results of its west and north neighbours,
// the backward one those of its east and south neighbours. Bands of eight rows are swept
// with one row per lane, each row one column behind the row before it: at step s, lane k
// does column s - k of row top + k. The eight cells of a step lie on a diagonal and do not
// depend on one another; the west (east) neighbour of a lane's cell is the lane's cell of
// the step before (after), and the north (south) neighbour is the cell one lane before
// (after) of the step before (after). The first (last) lane's neighbour lies in the band
// before (after), done earlier. The backward sweep takes the bands and steps in reverse.
//
// What the sweeps need of the matrix and the pivots is arranged per step once per outer
// iteration; the residual comes in and the preconditioned residual goes out in cell
// order, through blocks of eight steps transposed.

// Columns c..c+7 of a row (row[col] the value of column col) that lie in 1..nx; zero in
// the other lanes, whose memory is not touched.
WIDE_INLINE __m512d load_columns(const double* row, int c, int nx) {
  if (c >= 1 && c + 7 <= nx) return _mm512_loadu_pd(row + c);
  const int first = c < 1 ? 1 : c, last = c + 7 > nx ? nx : c + 7;
  if (first > last) return _mm512_setzero_pd();
  const __mmask8 count = __mmask8((1u << (last - first + 1)) - 1);
  return _mm512_maskz_expand_pd(__mmask8(count << (first - c)),
                                _mm512_maskz_loadu_pd(count, row + first));
}

WIDE_INLINE void store_columns(double* row, int c, int nx, __m512d v) {
  if (c >= 1 && c + 7 <= nx) {
    _mm512_storeu_pd(row + c, v);
    return;
  }
  const int first = c < 1 ? 1 : c, last = c + 7 > nx ? nx : c + 7;
  if (first > last) return;
  const __mmask8 count = __mmask8((1u << (last - first + 1)) - 1);
  _mm512_mask_storeu_pd(row + first, count,
                        _mm512_maskz_compress_pd(__mmask8(count << (first - c)), v));
}

// Lanes of columns c..c+7 that are the first or the last column of the grid.
WIDE_INLINE __mmask8 edge_columns(int c, int nx) {
  unsigned bits = 0;
  if (c <= 1 && 1 <= c + 7) bits |= 1u << (1 - c);
  if (c <= nx && nx <= c + 7) bits |= 1u << (nx - c);
  return __mmask8(bits);
}

// v[k][e] becomes v[e][k].
WIDE_INLINE void transpose(__m512d v[8]) {
  __m512d t[8], u[8];
  for (int k = 0; k < 8; k += 2) {
    t[k] = _mm512_unpacklo_pd(v[k], v[k + 1]);
    t[k + 1] = _mm512_unpackhi_pd(v[k], v[k + 1]);
  }
  for (int h = 0; h < 8; h += 4) {
    u[h] = _mm512_shuffle_f64x2(t[h], t[h + 2], 0x88);
    u[h + 1] = _mm512_shuffle_f64x2(t[h + 1], t[h + 3], 0x88);
    u[h + 2] = _mm512_shuffle_f64x2(t[h], t[h + 2], 0xdd);
    u[h + 3] = _mm512_shuffle_f64x2(t[h + 1], t[h + 3], 0xdd);
  }
  for (int e = 0; e < 4; ++e) {
    v[e] = _mm512_shuffle_f64x2(u[e], u[e + 4], 0x88);
    v[e + 4] = _mm512_shuffle_f64x2(u[e], u[e + 4], 0xdd);
  }
}

// The lanes k = lo..hi of the eight.
WIDE_INLINE __mmask8 lane_range(int lo, int hi) {
  if (lo < 0) lo = 0;
  if (hi > 7) hi = 7;
  if (lo > hi) return 0;
  return __mmask8(((1u << (hi + 1)) - 1) & ~((1u << lo) - 1));
}

WIDE_INLINE __mmask8 lane(int k) { return k >= 0 && k < 8 ? __mmask8(1u << k) : __mmask8(0); }

// Lane k of the result is lane k - 1 of v, lane 0 is `first`.
WIDE_INLINE __m512d shift_in(__m512d v, double first) {
  return _mm512_castsi512_pd(_mm512_alignr_epi64(
      _mm512_castpd_si512(v), _mm512_castpd_si512(_mm512_set1_pd(first)), 7));
}

// Lane k of the result is lane k + 1 of v, lane 7 is `last`.
WIDE_INLINE __m512d shift_out(__m512d v, double last) {
  return _mm512_castsi512_pd(
      _mm512_alignr_epi64(_mm512_castpd_si512(_mm512_set1_pd(last)), _mm512_castpd_si512(v), 1));
}

// A pivot the terms divide by: not 0, or with the threshold tests larger than 1e-16 in
// magnitude (a pivot that is not a number passes the first test only).
WIDE_INLINE __mmask8 usable(const Matrix& a, __m512d pivot, __mmask8 m) {
  if (a.thresholds) {
    return _mm512_mask_cmp_pd_mask(m, _mm512_abs_pd(pivot), _mm512_set1_pd(1e-16), _CMP_GT_OQ);
  }
  return _mm512_mask_cmp_pd_mask(m, pivot, _mm512_setzero_pd(), _CMP_NEQ_UQ);
}

// The cells a substitution leaves out: diagonal 0 or the fixed-head code, or with the
// threshold tests |d| < 1e-16 or, forward, |d| > 1e10 and, backward, d > 1e10.
WIDE_INLINE __mmask8 left_out(const Matrix& a, __m512d d, __mmask8 m, bool forward) {
  if (a.thresholds) {
    const __m512d size = _mm512_abs_pd(d);
    return _mm512_mask_cmp_pd_mask(m, size, _mm512_set1_pd(1e-16), _CMP_LT_OQ) |
           _mm512_mask_cmp_pd_mask(m, forward ? size : d, _mm512_set1_pd(1e10), _CMP_GT_OQ);
  }
  return _mm512_mask_cmp_pd_mask(m, d, _mm512_setzero_pd(), _CMP_EQ_OQ) |
         _mm512_mask_cmp_pd_mask(m, d, _mm512_set1_pd(fixed_head_diagonal), _CMP_EQ_OQ);
}

}  // namespace

bool enabled() {
  static const bool has = supported();
  return has && switched_on;
}

void enable(bool on) { switched_on = on; }

WIDE void update_direction(const Matrix& a, double* p, const double* source, double beta,
                           bool divide, int first, int last) {
  const __m512d b = _mm512_set1_pd(beta);
  for (int n = first; n <= last; n += 8) {
    const __mmask8 m = lanes(n, last);
    const __m512d d = _mm512_maskz_loadu_pd(m, a.slot[0] + n);
    const __mmask8 solved = in_solve(a, d, m);
    __m512d base = _mm512_maskz_loadu_pd(solved, source + n);
    if (divide) base = _mm512_maskz_div_pd(solved, base, d);
    const __m512d old = _mm512_maskz_loadu_pd(solved, p + n);
    _mm512_mask_storeu_pd(p + n, solved, _mm512_add_pd(base, _mm512_mul_pd(b, old)));
  }
}

WIDE double product(const Matrix& a, const double* p, double* q, int first, int last, int nx,
                    int north_slot, int south_slot, double qp) {
  for (int n = first; n <= last; n += 8) {
    const __mmask8 m = lanes(n, last);
    const __m512d d = _mm512_maskz_loadu_pd(m, a.slot[0] + n);
    const __mmask8 solved = in_solve(a, d, m);
    const __m512d own = _mm512_maskz_loadu_pd(m, p + n);
    __m512d sum = _mm512_mul_pd(d, own);
    sum = _mm512_add_pd(sum, _mm512_mul_pd(_mm512_maskz_loadu_pd(m, a.slot[1] + n),
                                           _mm512_maskz_loadu_pd(m, p + n - 1)));
    sum = _mm512_add_pd(sum, _mm512_mul_pd(_mm512_maskz_loadu_pd(m, a.slot[2] + n),
                                           _mm512_maskz_loadu_pd(m, p + n + 1)));
    if (north_slot != 0) {
      sum = _mm512_add_pd(sum, _mm512_mul_pd(_mm512_maskz_loadu_pd(m, a.slot[north_slot] + n),
                                             _mm512_maskz_loadu_pd(m, p + n - nx)));
    }
    if (south_slot != 0) {
      sum = _mm512_add_pd(sum, _mm512_mul_pd(_mm512_maskz_loadu_pd(m, a.slot[south_slot] + n),
                                             _mm512_maskz_loadu_pd(m, p + n + nx)));
    }
    _mm512_mask_storeu_pd(q + n, solved, sum);
    // Cells outside the solve add +0, which leaves a sum that started at +0 unchanged.
    qp = add_in_order(qp, _mm512_maskz_mul_pd(solved, sum, own));
  }
  return qp;
}

WIDE double step(const Matrix& a, const double* p, const double* q, double* r, double* head,
                 int first, int last, double alpha, double& largest, bool divide, double rho) {
  const __m512d al = _mm512_set1_pd(alpha);
  __m512d big = _mm512_set1_pd(largest);
  for (int n = first; n <= last; n += 8, head += 8) {
    const __mmask8 m = lanes(n, last);
    const __m512d d = _mm512_maskz_loadu_pd(m, a.slot[0] + n);
    const __mmask8 solved = in_solve(a, d, m);
    const __m512d change = _mm512_mul_pd(al, _mm512_maskz_loadu_pd(solved, p + n));
    _mm512_mask_storeu_pd(head, solved,
                          _mm512_add_pd(_mm512_maskz_loadu_pd(solved, head), change));
    const __m512d res = _mm512_sub_pd(_mm512_maskz_loadu_pd(solved, r + n),
                                      _mm512_mul_pd(al, _mm512_maskz_loadu_pd(solved, q + n)));
    _mm512_mask_storeu_pd(r + n, solved, res);
    // max(x, y) is x when x > y, else y: the plain loop's test, lane by lane.
    big = _mm512_mask_max_pd(big, solved, _mm512_abs_pd(change), big);
    if (divide) rho = add_in_order(rho, _mm512_maskz_div_pd(solved, _mm512_mul_pd(res, res), d));
  }
  // The largest of the lanes' largest changes; none of them is a NaN.
  alignas(64) double lane[8];
  _mm512_store_pd(lane, big);
  for (int k = 0; k < 8; ++k) {
    if (lane[k] > largest) largest = lane[k];
  }
  return rho;
}

WIDE double dot(const Matrix& a, const double* z, const double* r, int first, int last,
                double rho) {
  for (int n = first; n <= last; n += 8) {
    const __mmask8 m = lanes(n, last);
    const __mmask8 solved = in_solve(a, _mm512_maskz_loadu_pd(m, a.slot[0] + n), m);
    rho = add_in_order(rho, _mm512_maskz_mul_pd(solved, _mm512_maskz_loadu_pd(solved, z + n),
                                                _mm512_maskz_loadu_pd(solved, r + n)));
  }
  return rho;
}

namespace {

// One step of one band: lane k holds the values of the cell of row top + k that the step
// does. The couplings are those to the cell's west, north, east and south neighbours.
struct alignas(64) Step {
  double west[8], north[8], east[8], south[8], pivot[8];
  double y[8];  // forward results; for a cell the forward sweep leaves out, its entry
};

// The lanes of a step that do a cell of the grid; those the forward and the backward sweep
// do not leave out; those with a west and a north term (a neighbour there whose pivot the
// term may divide by).
struct StepLanes {
  __mmask8 valid, forward, backward, west, north;
};

struct Wavefronts {
  std::vector<Step> steps;  // band b, step s at b * stride + s - 1
  std::vector<StepLanes> lanes;
  int nx = 0, ny = 0, stride = 0;
  bool thresholds = false;

  int at(int band, int s) const { return band * stride + s - 1; }
};

Wavefronts& wavefronts() {
  static Wavefronts store;
  return store;
}

WIDE_INLINE __m512d load(const double* v) { return _mm512_load_pd(v); }

}  // namespace

WIDE void prepare_substitutions(const Matrix& a, const double* piv, int nx, int ny) {
  Wavefronts& w = wavefronts();
  const int bands = (ny + 7) / 8;
  w.nx = nx;
  w.ny = ny;
  w.stride = (nx + 7 + 7) / 8 * 8;  // steps 1..nx + 7 in whole blocks of eight
  w.thresholds = a.thresholds;
  const std::size_t size = static_cast<std::size_t>(bands) * w.stride;
  if (w.steps.size() < size) {
    w.steps.resize(size);
    w.lanes.resize(size);
  }
  const __m512d zero = _mm512_setzero_pd();
  for (int b = 0; b < bands; ++b) {
    const int top = 1 + 8 * b, rows = ny - top + 1 < 8 ? ny - top + 1 : 8;
    __m512d west_piv = zero;  // pivots of the step before: the lanes' west neighbours
    for (int s0 = 1; s0 <= w.stride; s0 += 8) {
      // Row vectors of columns s0 - k .. s0 - k + 7, transposed into the steps s0..s0+7.
      __m512d cw[8], cn[8], ce[8], cs[8], pv[8], dg[8];
      for (int k = 0; k < 8; ++k) {
        if (k >= rows) {
          cw[k] = cn[k] = ce[k] = cs[k] = pv[k] = dg[k] = zero;
          continue;
        }
        const int row = (top + k - 1) * nx, c = s0 - k, north = top + k != 1;
        const __mmask8 edges = edge_columns(c, nx);
        // Slots: west 1; east 1 in the first column, 2 elsewhere; north 2 in the first
        // and last column, 3 between; south after the west, east and north ones there are.
        cw[k] = load_columns(a.slot[1] + row, c, nx);
        ce[k] = _mm512_mask_blend_pd(lane(1 - c), load_columns(a.slot[2] + row, c, nx),
                                     load_columns(a.slot[1] + row, c, nx));
        cn[k] = _mm512_mask_blend_pd(edges, load_columns(a.slot[3] + row, c, nx),
                                     load_columns(a.slot[2] + row, c, nx));
        cs[k] = _mm512_mask_blend_pd(edges, load_columns(a.slot[3 + north] + row, c, nx),
                                     load_columns(a.slot[2 + north] + row, c, nx));
        pv[k] = load_columns(piv + row, c, nx);
        dg[k] = load_columns(a.slot[0] + row, c, nx);
      }
      transpose(cw);
      transpose(cn);
      transpose(ce);
      transpose(cs);
      transpose(pv);
      transpose(dg);
      for (int t = 0; t < 8; ++t) {
        const int s = s0 + t;
        Step& step = w.steps[w.at(b, s)];
        _mm512_store_pd(step.west, cw[t]);
        _mm512_store_pd(step.north, cn[t]);
        _mm512_store_pd(step.east, ce[t]);
        _mm512_store_pd(step.south, cs[t]);
        _mm512_store_pd(step.pivot, pv[t]);
        const double above = top > 1 && s <= nx ? piv[(top - 2) * nx + s] : 0.0;
        StepLanes& l = w.lanes[w.at(b, s)];
        l.valid = lane_range(s - nx, s - 1) & lane_range(0, rows - 1);
        l.forward = l.valid & ~left_out(a, dg[t], l.valid, true);
        l.backward = l.valid & ~left_out(a, dg[t], l.valid, false);
        l.west = usable(a, west_piv, l.valid & ~lane(s - 1));
        l.north = usable(a, shift_in(west_piv, above), top == 1 ? l.valid & ~1u : l.valid);
        west_piv = pv[t];
      }
    }
  }
}

WIDE void substitute(const double* r, const double* aprod, double* z) {
  Wavefronts& w = wavefronts();
  const int nx = w.nx, ny = w.ny, bands = (ny + 7) / 8;
  const __m512d zero = _mm512_setzero_pd();
  // Cell numbers of a step's lanes relative to its first lane's: one row on, one column back.
  const __m256i lane_offsets =
      _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(nx - 1));

  // Forward: y of each step into the store.
  for (int b = 0; b < bands; ++b) {
    const int top = 1 + 8 * b, rows = ny - top + 1 < 8 ? ny - top + 1 : 8;
    __m512d west_y = zero, west_piv = zero;  // the lanes' cells of the step before
    for (int s0 = 1; s0 <= w.stride; s0 += 8) {
      if (s0 > nx + rows - 1) break;  // no cell in this block or after it
      __m512d res[8];
      for (int k = 0; k < 8; ++k) {
        res[k] = k < rows ? load_columns(r + (top + k - 1) * nx, s0 - k, nx) : zero;
      }
      transpose(res);
      for (int t = 0; t < 8; ++t) {
        const int s = s0 + t;
        Step& step = w.steps[w.at(b, s)];
        const StepLanes& l = w.lanes[w.at(b, s)];
        // The first lane's north neighbour: the last lane of the band before, a block on.
        double above_y = 0, above_piv = 0;
        if (b > 0 && s <= nx) {
          const Step& above = w.steps[w.at(b - 1, s + 7)];
          above_y = above.y[7];
          above_piv = above.pivot[7];
        }
        const __m512d west = _mm512_maskz_div_pd(
            l.west, _mm512_mul_pd(load(step.west), west_y), west_piv);
        const __m512d north = _mm512_maskz_div_pd(
            l.north, _mm512_mul_pd(load(step.north), shift_in(west_y, above_y)),
            shift_in(west_piv, above_piv));
        __m512d value = _mm512_sub_pd(_mm512_sub_pd(res[t], west), north);
        // A cell the sweep leaves out keeps its entry, and its neighbours see that.
        const __mmask8 kept = l.valid & ~l.forward;
        if (kept != 0) {
          value = _mm512_mask_i32gather_pd(value, kept, lane_offsets,
                                           aprod + s + (top - 1) * nx, 8);
        }
        _mm512_store_pd(step.y, value);
        west_y = value;
        west_piv = load(step.pivot);
      }
    }
  }

  // Backward: z of each block of steps out in cell order.
  for (int b = bands - 1; b >= 0; --b) {
    const int top = 1 + 8 * b, rows = ny - top + 1 < 8 ? ny - top + 1 : 8;
    const __mmask8 no_south = lane(ny - top);
    __m512d east_z = zero;  // the lanes' cells of the step after
    for (int s0 = w.stride - 7; s0 >= 1; s0 -= 8) {
      if (s0 > nx + rows - 1) continue;  // no cell in this block
      __m512d out[8];
      for (int t = 7; t >= 0; --t) {
        const int s = s0 + t;
        const Step& step = w.steps[w.at(b, s)];
        const StepLanes& l = w.lanes[w.at(b, s)];
        // The last lane's south neighbour: the first lane of the band after, a block back.
        double below = 0;
        if (rows == 8 && top + 8 <= ny && s - 7 >= 1 && s - 7 <= nx) {
          below = z[(top + 7) * nx + s - 7];
        }
        const __m512d pivot = load(step.pivot);
        const __m512d own = _mm512_maskz_div_pd(l.valid, load(step.y), pivot);
        const __m512d east = _mm512_maskz_div_pd(l.valid & ~lane(s - nx),
                                                 _mm512_mul_pd(load(step.east), east_z), pivot);
        const __m512d south = _mm512_maskz_div_pd(
            l.valid & ~no_south, _mm512_mul_pd(load(step.south), shift_out(east_z, below)),
            pivot);
        __m512d value = _mm512_sub_pd(_mm512_sub_pd(own, east), south);
        const __mmask8 kept = l.valid & ~l.backward;
        if (kept != 0) {
          value = _mm512_mask_i32gather_pd(value, kept, lane_offsets,
                                           z + s + (top - 1) * nx, 8);
        }
        east_z = value;
        out[t] = value;
      }
      transpose(out);
      for (int k = 0; k < rows; ++k) store_columns(z + (top + k - 1) * nx, s0 - k, nx, out[k]);
    }
  }
}

#else  // no wide instructions in this build: the plain loops always run

bool enabled() { return false; }
void enable(bool) {}
void update_direction(const Matrix&, double*, const double*, double, bool, int, int) {}
double product(const Matrix&, const double*, double*, int, int, int, int, int, double qp) {
  return qp;
}
double step(const Matrix&, const double*, const double*, double*, double*, int, int, double,
            double&, bool, double rho) {
  return rho;
}
double dot(const Matrix&, const double*, const double*, int, int, double rho) { return rho; }
void prepare_substitutions(const Matrix&, const double*, int, int) {}
void substitute(const double*, const double*, double*) {}

#endif

}  // namespace flow::wide
