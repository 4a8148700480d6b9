// Partial derivatives at the data points: the upward normals of the planes through a data
// point and pairs of its neighbours are summed, first over the values (giving zx, zy),
// then over the first derivatives of the neighbours (giving the second derivatives).
#include <vector>

#include "gridding/tringrid/estimator.h"

namespace tringrid {

namespace {

struct Normal {
  double nx = 0, ny = 0, nz = 0;
};

// The neighbours of a data point as offsets from it: in x and y, and in up to two sets of
// values w, each the values or a first derivative.
struct Offsets {
  std::vector<double> dx, dy, dw[2];
  explicit Offsets(int ncp)
      : dx(ncp), dy(ncp), dw{std::vector<double>(ncp), std::vector<double>(ncp)} {}

  void positions(int p, Coords xd, Coords yd, int ncp, Slice<const int> near_pts) {
    const double x0 = xd(p), y0 = yd(p);
    for (int ii = 0; ii < ncp; ++ii) {
      const int i = near_pts((p - 1) * ncp + ii + 1);
      dx[ii] = xd(i) - x0;
      dy[ii] = yd(i) - y0;
    }
  }
  template <class Value>
  void values(int set, int p, int ncp, Slice<const int> near_pts, const Value& w) {
    const double w0 = w(p);
    for (int ii = 0; ii < ncp; ++ii) dw[set][ii] = w(near_pts((p - 1) * ncp + ii + 1)) - w0;
  }
};

// Adds the upward normal of the plane through the data point and the neighbours ii and jj
// in the values of set `set`, with cz its z component before the turn upwards.
void add_normal(Normal& n, const Offsets& o, int set, int ii, int jj, double cz) {
  const std::vector<double>& dw = o.dw[set];
  const double cx = o.dy[ii] * dw[jj] - dw[ii] * o.dy[jj];
  const double cy = dw[ii] * o.dx[jj] - o.dx[ii] * dw[jj];
  // Turned upwards; a selection, not a branch: the sign of cz follows no pattern.
  const bool down = cz < 0;
  n.nx += down ? -cx : cx;
  n.ny += down ? -cy : cy;
  n.nz += down ? -cz : cz;
}

// Sums of the normals over every pair of neighbours, i before j in the list, for each of
// the `sets` sets of values. A pair on one line through the data point spans no plane and
// is skipped.
void normal_sums(const Offsets& o, int ncp, int sets, Normal* sums) {
  for (int ii = 0; ii < ncp - 1; ++ii) {
    for (int jj = ii + 1; jj < ncp; ++jj) {
      const double cz = o.dx[ii] * o.dy[jj] - o.dy[ii] * o.dx[jj];
      if (cz == 0) continue;
      for (int set = 0; set < sets; ++set) add_normal(sums[set], o, set, ii, jj, cz);
    }
  }
}

}  // namespace

void idpdrv(int ndp, Coords xd, Coords yd, Coords zd, int ncp, Slice<const int> near_pts,
            Slice<float> pdrv) {
  Offsets o(ncp);
  const auto z = [&](int p) { return double(zd(p)); };
  for (int p = 1; p <= ndp; ++p) {
    o.positions(p, xd, yd, ncp, near_pts);
    o.values(0, p, ncp, near_pts, z);
    Normal n;
    normal_sums(o, ncp, 1, &n);
    pdrv(5 * p - 4) = float(-n.nx / n.nz);
    pdrv(5 * p - 3) = float(-n.ny / n.nz);
  }

  // The second derivatives are the slopes of the first ones, once all of those exist.
  const auto zx = [&](int p) { return double(pdrv(5 * p - 4)); };
  const auto zy = [&](int p) { return double(pdrv(5 * p - 3)); };
  for (int p = 1; p <= ndp; ++p) {
    o.positions(p, xd, yd, ncp, near_pts);
    o.values(0, p, ncp, near_pts, zx);
    o.values(1, p, ncp, near_pts, zy);
    Normal n[2];
    normal_sums(o, ncp, 2, n);
    const Normal& nx = n[0];
    const Normal& ny = n[1];
    pdrv(5 * p - 2) = float(-nx.nx / nx.nz);
    pdrv(5 * p - 1) = float(-(nx.ny + ny.nx) / (2 * nx.nz));
    pdrv(5 * p) = float(-ny.ny / nx.nz);
  }
}

}  // namespace tringrid
