#include "gridding/kriging/solver.h"

#include <utility>

namespace kriging {

bool gausey(int neq, Matrix& a, Vector& w, Vector& b) {
  // A zero pivot brings a lower row up and the same column is taken again with it; the
  // last column is tested too, although its elimination has no rows to work on.
  int k = 0;
  do {
    ++k;
    if (a(k, k) == 0) {
      if (!crows(neq, k, a, b)) return false;
      --k;
    } else {
      elimi(neq, k, a, b);
    }
  } while (k != neq);

  for (int i = neq; i >= 1; --i) {
    double s = 0;
    for (int j = i + 1; j <= neq; ++j) s += double(w(j)) * a(i, j);
    w(i) = static_cast<float>((b(i) - s) / a(i, i));
  }
  return true;
}

bool crows(int neq, int k, Matrix& a, Vector& b) {
  for (int l = k + 1; l <= neq; ++l) {
    if (a(l, k) != 0) {
      for (int j = 1; j <= neq; ++j) std::swap(a(k, j), a(l, j));
      std::swap(b(k), b(l));
      return true;
    }
  }
  return false;
}

void elimi(int neq, int k, Matrix& a, Vector& b) {
  // Row k does not change while column k is eliminated, so its quotients a(k, j)/a(k, k)
  // are the same for every lower row and are formed once. The columns run from the last
  // to the first: every column right of k uses the unchanged a(i, k), column k itself
  // becomes exactly 0, and the columns left of k, where row k holds zeros, take that
  // new a(i, k).
  double quotient[max_equations + 1];
  const double pivot = a(k, k);
  for (int j = neq; j >= 1; --j) quotient[j] = a(k, j) / pivot;
  for (int i = k + 1; i <= neq; ++i) {
    b(i) = static_cast<float>(b(i) - (double(a(i, k)) * b(k)) / pivot);
    const double factor = a(i, k);
    for (int j = neq; j > k; --j) a(i, j) = static_cast<float>(a(i, j) - quotient[j] * factor);
    a(i, k) = static_cast<float>(factor - quotient[k] * factor);
    const double eliminated = a(i, k);
    for (int j = k - 1; j >= 1; --j) {
      a(i, j) = static_cast<float>(a(i, j) - quotient[j] * eliminated);
    }
  }
}

float ksave(int nnb, const Neighbours& zs, const Vector& w) {
  double sum = 0;
  for (int i = 1; i <= nnb; ++i) sum += double(w(i)) * zs(i);
  return static_cast<float>(sum);
}

}  // namespace kriging
