#include "flow/wide_kernels.h"

#include "flow/state.h"

#if defined(__x86_64__) && defined(__GNUC__)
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

#endif

}  // namespace flow::wide
