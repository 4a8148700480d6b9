#include <array>
#include <cmath>
#include <utility>

#include "paramfit/optimizer.h"

namespace paramfit {

void gaussj(Matrix& a, int n, Vector& b, const Warn& warn) {
  std::array<int, max_par + 1> ipiv{}, indxr{}, indxc{};
  bool singular = false;  // a pause has said so
  for (int pass = 1; pass <= n; ++pass) {
    // Full pivot search over the rows and columns not yet used; among equal magnitudes the
    // last one found wins.
    double big = 0;
    int irow = 0, icol = 0;
    for (int j = 1; j <= n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        if (ipiv[k] == 0) {
          if (std::fabs(a(j, k)) >= big) {
            big = std::fabs(a(j, k));
            irow = j;
            icol = k;
          }
        } else if (ipiv[k] > 1) {
          warn("Singular Matrix");
          singular = true;
        }
      }
    }
    if (icol == 0) {
      // Only not-a-number candidates are left: the system has no solution. Unless a pivot
      // of 0 has made them so, and the pause has said so already, it says so now. Take the
      // first free row and column; the solution is not finite anyway.
      if (!singular) warn("Singular Matrix");
      singular = true;
      for (irow = 1; ipiv[irow] == 1; ++irow) {
      }
      for (icol = 1; ipiv[icol] != 0; ++icol) {
      }
    }
    ++ipiv[icol];
    if (irow != icol) {
      for (int l = 1; l <= n; ++l) std::swap(a(irow, l), a(icol, l));
      std::swap(b(irow), b(icol));
    }
    indxr[pass] = irow;
    indxc[pass] = icol;
    if (a(icol, icol) == 0) {
      warn("Singular Matrix");
      singular = true;
    }
    const double pivinv = 1 / a(icol, icol);
    a(icol, icol) = 1;
    for (int l = 1; l <= n; ++l) a(icol, l) *= pivinv;
    b(icol) *= pivinv;
    for (int ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      const double dum = a(ll, icol);
      a(ll, icol) = 0;
      for (int l = 1; l <= n; ++l) a(ll, l) -= a(icol, l) * dum;
      b(ll) -= b(icol) * dum;
    }
  }
  // Undo the column interchanges of the inverse, last pass first.
  for (int l = n; l >= 1; --l) {
    if (indxr[l] == indxc[l]) continue;
    for (int k = 1; k <= n; ++k) std::swap(a(k, indxr[l]), a(k, indxc[l]));
  }
}

}  // namespace paramfit
