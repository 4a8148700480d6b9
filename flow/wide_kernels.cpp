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
// neither 0 nor the fixed-head code, or with the threshold tests |d| > 1e-16 and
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

// Lane k of the result is lane k - 1 of v, lane 0 is lane 7 of `before`.
WIDE_INLINE __m512d shift_in(__m512d v, __m512d before) {
  return _mm512_castsi512_pd(
      _mm512_alignr_epi64(_mm512_castpd_si512(v), _mm512_castpd_si512(before), 7));
}

// Lane k of the result is lane k + 1 of v, lane 7 is lane 0 of `after`.
WIDE_INLINE __m512d shift_out(__m512d v, __m512d after) {
  return _mm512_castsi512_pd(
      _mm512_alignr_epi64(_mm512_castpd_si512(after), _mm512_castpd_si512(v), 1));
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

// The lanes of a step that do a cell of the grid (valid); those whose cell a sweep leaves
// out, so that it keeps its entry (kept_*); those with a west, north, east or south term
// (a neighbour there and, forward, a pivot the term may divide by).
struct StepLanes {
  __mmask8 valid, kept_forward, kept_backward, west, north, east, south, unused;
};

struct Wavefronts {
  std::vector<Step> steps;  // band b, step s at b * stride + s - 1
  std::vector<StepLanes> lanes;
  int nx = 0, ny = 0, stride = 0;

  int at(int band, int s) const { return band * stride + s - 1; }
  Step* step(int band, int s) { return &steps[at(band, s)]; }
  const StepLanes* lanes_of(int band, int s) const { return &lanes[at(band, s)]; }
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
        l.kept_forward = left_out(a, dg[t], l.valid, true);
        l.kept_backward = left_out(a, dg[t], l.valid, false);
        l.west = usable(a, west_piv, l.valid & ~lane(s - 1));
        l.north = usable(a, shift_in(west_piv, _mm512_set1_pd(above)),
                         top == 1 ? l.valid & ~1u : l.valid);
        l.east = l.valid & ~lane(s - nx);
        l.south = l.valid & ~lane(ny - top);
        l.unused = 0;
        west_piv = pv[t];
      }
    }
  }
}

namespace {

// A band's place in a sweep: its rows, its steps 1..steps, and the lanes' values of the
// step done last, which are the next step's west (east) neighbours.
struct Band {
  int index, top, rows, steps, blocks;
  __m512d value, pivot;
};

WIDE_INLINE Band band(int index, int nx, int ny) {
  Band f;
  f.index = index;
  f.top = 1 + 8 * index;
  f.rows = ny - f.top + 1 < 8 ? ny - f.top + 1 : 8;
  f.steps = nx + f.rows - 1;  // lane k does column s - k at step s
  f.blocks = (f.steps + 7) / 8;
  f.value = f.pivot = _mm512_setzero_pd();
  return f;
}

// Row vectors of columns s0 - k .. s0 - k + 7 of the band's rows, transposed into the
// steps s0..s0+7.
WIDE_INLINE void load_block(const Band& f, const double* v, int s0, int nx, __m512d block[8]) {
  for (int k = 0; k < 8; ++k) {
    block[k] = k < f.rows ? load_columns(v + (f.top + k - 1) * nx, s0 - k, nx)
                          : _mm512_setzero_pd();
  }
  transpose(block);
}

// Steps s0..s0+7 (vector e for step s0 + e) back into the band's rows.
WIDE_INLINE void store_block(const Band& f, double* v, int s0, int nx, __m512d block[8]) {
  transpose(block);
  for (int k = 0; k < f.rows; ++k) store_columns(v + (f.top + k - 1) * nx, s0 - k, nx, block[k]);
}

// A cell a sweep leaves out keeps its entry (v[n] of cell n), and its neighbours see that.
// `first` points to the entry of the step's first lane.
WIDE_INLINE __m512d keep(__m512d value, __mmask8 kept, const double* first, __m256i offsets) {
  if (kept == 0) return value;
  return _mm512_mask_i32gather_pd(value, kept, offsets, first, 8);
}

// The forward result of one step of band f from its residual r. The lanes' north
// neighbours are the lanes before them of the step before; the first lane's is lane 7 of
// `above`, its pivot lane 7 of `above_piv`.
WIDE_INLINE void forward_step(Step* step, const StepLanes* l, Band& f, __m512d r,
                              __m512d above, __m512d above_piv, const double* entry,
                              __m256i offsets) {
  const __m512d west =
      _mm512_maskz_div_pd(l->west, _mm512_mul_pd(load(step->west), f.value), f.pivot);
  const __m512d north = _mm512_maskz_div_pd(
      l->north, _mm512_mul_pd(load(step->north), shift_in(f.value, above)),
      shift_in(f.pivot, above_piv));
  const __m512d value = keep(_mm512_sub_pd(_mm512_sub_pd(r, west), north), l->kept_forward,
                             entry, offsets);
  _mm512_store_pd(step->y, value);
  f.value = value;
  f.pivot = load(step->pivot);
}

// The backward result of one step of band f. The lanes' south neighbours are the lanes
// after them of the step after; the last lane's is lane 0 of `below`.
WIDE_INLINE __m512d backward_step(const Step* step, const StepLanes* l, Band& f,
                                  __m512d below, const double* entry, __m256i offsets) {
  const __m512d pivot = load(step->pivot);
  const __m512d own = _mm512_maskz_div_pd(l->valid, load(step->y), pivot);
  const __m512d east =
      _mm512_maskz_div_pd(l->east, _mm512_mul_pd(load(step->east), f.value), pivot);
  const __m512d south = _mm512_maskz_div_pd(
      l->south, _mm512_mul_pd(load(step->south), shift_out(f.value, below)), pivot);
  f.value = keep(_mm512_sub_pd(_mm512_sub_pd(own, east), south), l->kept_backward, entry,
                 offsets);
  return f.value;
}

// Column s of the band's row before it (band index - 1, lane 7, a block of steps on):
// result and pivot of the first lane's north neighbour. Past the last column that step
// lies beyond the band's own, in the next one's store; the first lane does no cell then
// and the values go unused.
WIDE_INLINE void above_of(Wavefronts& w, const Band& f, int s, __m512d& y, __m512d& pivot) {
  if (f.index == 0) {
    y = pivot = _mm512_setzero_pd();
    return;
  }
  const Step* step = w.step(f.index - 1, s + 7);
  y = _mm512_set1_pd(step->y[7]);
  pivot = _mm512_set1_pd(step->pivot[7]);
}

// Column s - 7 of the row after the band (done already): the last lane's south neighbour.
WIDE_INLINE __m512d below_of(const Wavefronts& w, const Band& f, int s, const double* z) {
  const int column = s - 7;
  if (f.rows < 8 || f.top + 8 > w.ny || column < 1 || column > w.nx) return _mm512_setzero_pd();
  return _mm512_set1_pd(z[(f.top + 7) * w.nx + column]);
}

}  // namespace

// The bands go in pairs, the second one block of steps behind the first, so that the two
// chains of steps overlap: the second band's first lane needs the first band's last lane
// of the step before, which is at hand. Steps past a band's last do nothing.
WIDE void substitute(const double* r, const double* aprod, double* z) {
  Wavefronts& w = wavefronts();
  const int nx = w.nx, ny = w.ny, bands = (ny + 7) / 8;
  // Cell numbers of a step's lanes relative to its first lane's: one row on, one column back.
  const __m256i offsets =
      _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(nx - 1));
  auto entry = [nx](const double* v, const Band& f, int s) { return v + s + (f.top - 1) * nx; };

  // Forward: y of each step into the store.
  for (int b = 0; b < bands; b += 2) {
    Band first = band(b, nx, ny), second = band(b + 1 < bands ? b + 1 : b, nx, ny);
    const bool pair = b + 1 < bands;
    for (int q = 0; q <= first.blocks; ++q) {
      const bool do_first = q < first.blocks, do_second = pair && q >= 1 && q <= second.blocks;
      const int s1 = 8 * q + 1, s2 = s1 - 8;
      __m512d res1[8], res2[8];
      if (do_first) load_block(first, r, s1, nx, res1);
      if (do_second) load_block(second, r, s2, nx, res2);
#pragma GCC unroll 8
      for (int t = 0; t < 8; ++t) {
        const __m512d before = first.value, before_piv = first.pivot;
        if (do_first) {
          __m512d above, above_piv;
          above_of(w, first, s1 + t, above, above_piv);
          forward_step(w.step(b, s1 + t), w.lanes_of(b, s1 + t), first, res1[t], above,
                       above_piv, entry(aprod, first, s1 + t), offsets);
        }
        if (do_second) {
          forward_step(w.step(b + 1, s2 + t), w.lanes_of(b + 1, s2 + t), second, res2[t],
                       before, before_piv, entry(aprod, second, s2 + t), offsets);
        }
      }
    }
  }

  // Backward: z of each block of steps out in cell order; the lower band of a pair leads,
  // the upper one a block behind.
  for (int b = (bands - 1) / 2 * 2; b >= 0; b -= 2) {
    const bool pair = b + 1 < bands;
    Band upper = band(b, nx, ny), lower = band(pair ? b + 1 : b, nx, ny);
    const int last = pair ? (lower.blocks > upper.blocks - 1 ? lower.blocks : upper.blocks - 1)
                          : upper.blocks - 1;
    for (int q = last; q >= (pair ? -1 : 0); --q) {
      // Lower band block q (or the band alone), upper band block q + 1.
      const bool do_lower = pair && q >= 0 && q < lower.blocks;
      const int u = pair ? q + 1 : q;
      const bool do_upper = u >= 0 && u < upper.blocks;
      const int s1 = 8 * q + 1, s2 = 8 * u + 1;
      __m512d out1[8], out2[8];
#pragma GCC unroll 8
      for (int t = 7; t >= 0; --t) {
        const __m512d after = lower.value;
        if (do_lower) {
          out1[t] = backward_step(w.step(b + 1, s1 + t), w.lanes_of(b + 1, s1 + t), lower,
                                  below_of(w, lower, s1 + t, z), entry(z, lower, s1 + t),
                                  offsets);
        }
        if (do_upper) {
          const __m512d below = pair ? after : below_of(w, upper, s2 + t, z);
          out2[t] = backward_step(w.step(b, s2 + t), w.lanes_of(b, s2 + t), upper, below,
                                  entry(z, upper, s2 + t), offsets);
        }
      }
      if (do_lower) store_block(lower, z, s1, nx, out1);
      if (do_upper) store_block(upper, z, s2, nx, out2);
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
