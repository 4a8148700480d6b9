// Partial derivatives at the data points: the upward normals of the planes through a data
// point and pairs of its neighbours are summed, first over the values (giving zx, zy),
// then over the first derivatives of the neighbours (giving the second derivatives).
#include "gridding/tringrid/estimator.h"

namespace tringrid {

namespace {

struct Normal {
  double nx = 0, ny = 0, nz = 0;
};

// Sum of the upward normals of the planes through (x, y, w) of data point p and of every
// pair of its neighbours, i before j in its list; w is the value or a first derivative.
// A pair on one line through p spans no plane and is skipped.
template <class Value>
Normal normal_sum(int p, Coords xd, Coords yd, int ncp, Slice<const int> near_pts,
                  const Value& w) {
  const double x0 = xd(p), y0 = yd(p), w0 = w(p);
  const int list = (p - 1) * ncp;
  Normal n;
  for (int ii = 1; ii <= ncp - 1; ++ii) {
    const int i = near_pts(list + ii);
    const double dx1 = xd(i) - x0, dy1 = yd(i) - y0, dw1 = w(i) - w0;
    for (int jj = ii + 1; jj <= ncp; ++jj) {
      const int j = near_pts(list + jj);
      const double dx2 = xd(j) - x0, dy2 = yd(j) - y0, dw2 = w(j) - w0;
      double cz = dx1 * dy2 - dy1 * dx2;
      if (cz == 0) continue;
      double cx = dy1 * dw2 - dw1 * dy2;
      double cy = dw1 * dx2 - dx1 * dw2;
      if (cz < 0) {
        cx = -cx;
        cy = -cy;
        cz = -cz;
      }
      n.nx += cx;
      n.ny += cy;
      n.nz += cz;
    }
  }
  return n;
}

}  // namespace

void idpdrv(int ndp, Coords xd, Coords yd, Coords zd, int ncp, Slice<const int> near_pts,
            Slice<float> pdrv) {
  const auto z = [&](int p) { return double(zd(p)); };
  for (int p = 1; p <= ndp; ++p) {
    const Normal n = normal_sum(p, xd, yd, ncp, near_pts, z);
    pdrv(5 * p - 4) = float(-n.nx / n.nz);
    pdrv(5 * p - 3) = float(-n.ny / n.nz);
  }

  // The second derivatives are the slopes of the first ones, once all of those exist.
  const auto zx = [&](int p) { return double(pdrv(5 * p - 4)); };
  const auto zy = [&](int p) { return double(pdrv(5 * p - 3)); };
  for (int p = 1; p <= ndp; ++p) {
    const Normal nx = normal_sum(p, xd, yd, ncp, near_pts, zx);
    const Normal ny = normal_sum(p, xd, yd, ncp, near_pts, zy);
    pdrv(5 * p - 2) = float(-nx.nx / nx.nz);
    pdrv(5 * p - 1) = float(-(nx.ny + ny.nx) / (2 * nx.nz));
    pdrv(5 * p) = float(-ny.ny / nx.nz);
  }
}

}  // namespace tringrid
