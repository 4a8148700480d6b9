// The index sort of the gridding programs. It orders point numbers by a single-precision
// key (a distance) without moving the keys. Which of several points at the same distance
// a program takes depends on the order this sort leaves equal keys in, so it is kept
// step by step as it is: a quicksort with a wandering pivot fraction, an explicit segment
// stack and straight insertion for short segments. Any other sort gives other neighbours.
#pragma once

#include <stdexcept>

namespace gridding {

// Sorts perm(1..n) so that keys(perm(1)) <= ... <= keys(perm(n)); perm starts as 1..n.
// Keys and perm are indexed from 1 (keys(p) is the key of point p). n <= 0 leaves perm
// as it is.
//
// `limit`: only positions 1..limit need their final content. A segment that lies wholly
// beyond `limit` is dropped instead of sorted; this changes nothing in positions
// 1..limit, because segments never share a position and the pivot fraction only moves
// while segments that start at position 1 are split. With limit >= n it is the full sort.
template <class Keys, class Perm>
void qsort(int n, const Keys& keys, Perm& perm, int limit) {
  if (n <= 0) return;
  // Every segment that waits on the stack is the larger part of a split, so the depth
  // stays below log2(n) + 2; 21 entries hold any n up to 2^20.
  constexpr int stack_size = 21;
  if (n > (1 << 20)) throw std::length_error("qsort: more keys than its stack can sort");
  int lower[stack_size + 1];
  int upper[stack_size + 1];

  for (int p = 1; p <= n; ++p) perm(p) = p;
  float r = 0.375f;
  int m = 1;
  int i = 1, j = n;
  int k, l, ij, t, tt;
  float v;

segment_start:
  if (i >= j) goto pop;
  if (r <= 0.5898437f) {
    r += 0.0390625f;
  } else {
    r -= 0.21875f;
  }

partition:
  k = i;
  ij = i + static_cast<int>(static_cast<double>(r) * (j - i));
  t = perm(ij);
  v = keys(t);
  // Order the first, middle and last positions; the middle one is the pivot.
  if (keys(perm(i)) > v) {
    perm(ij) = perm(i);
    perm(i) = t;
    t = perm(ij);
    v = keys(t);
  }
  l = j;
  if (keys(perm(j)) < v) {
    perm(ij) = perm(j);
    perm(j) = t;
    t = perm(ij);
    v = keys(t);
    if (keys(perm(i)) > v) {
      perm(ij) = perm(i);
      perm(i) = t;
      v = keys(perm(ij));
    }
  }
  // Both scans stop at keys equal to the pivot, and such points are exchanged.
  for (;;) {
    do {
      --l;
    } while (keys(perm(l)) > v);
    tt = perm(l);
    do {
      ++k;
    } while (keys(perm(k)) < v);
    if (k > l) break;
    perm(l) = perm(k);
    perm(k) = tt;
  }
  // The larger part waits on the stack; the smaller one is sorted next.
  if (l - i > j - k) {
    lower[m] = i;
    upper[m] = l;
    i = k;
  } else {
    lower[m] = k;
    upper[m] = j;
    j = l;
  }
  ++m;
  goto size_test;

pop:
  --m;
  if (m == 0) return;
  i = lower[m];
  j = upper[m];

size_test:
  if (i > limit) goto pop;
  if (j - i >= 11) goto partition;
  if (i == 1) goto segment_start;
  // Straight insertion. The point just before the segment is not greater than any key of
  // the segment (every partition leaves it so), so it ends the shifting; the bound on q
  // only keeps keys that compare false with everything (not-a-numbers) inside the segment.
  for (int p = i; p < j; ++p) {
    const int point = perm(p + 1);
    const float key = keys(point);
    if (keys(perm(p)) > key) {
      int q = p;
      do {
        perm(q + 1) = perm(q);
        --q;
      } while (q >= i && key < keys(perm(q)));
      perm(q + 1) = point;
    }
  }
  goto pop;
}

template <class Keys, class Perm>
void qsort(int n, const Keys& keys, Perm& perm) {
  qsort(n, keys, perm, n);
}

}  // namespace gridding
