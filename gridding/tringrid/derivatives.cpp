// Partial derivatives at the data points: the upward normals of the planes through a data
// point and pairs of its neighbours are summed, first over the values (giving zx, zy),
// then over the first derivatives of the neighbours (giving the second derivatives).
#include "gridding/tringrid/akima.h"

namespace tringrid {

void idpdrv(int ndp, Coords xd, Coords yd, Coords zd, int ncp, Slice<const int> near_pts,
            Slice<float> pdrv) {
  for (int p = 1; p <= ndp; ++p) {
    const double x0 = xd(p), y0 = yd(p), z0 = zd(p);
    double nx = 0, ny = 0, nz = 0;
    const int list = (p - 1) * ncp;
    for (int ii = 1; ii <= ncp - 1; ++ii) {
      const int i = near_pts(list + ii);
      const double dx1 = xd(i) - x0, dy1 = yd(i) - y0, dz1 = zd(i) - z0;
      for (int jj = ii + 1; jj <= ncp; ++jj) {
        const int j = near_pts(list + jj);
        const double dx2 = xd(j) - x0, dy2 = yd(j) - y0, dz2 = zd(j) - z0;
        double cz = dx1 * dy2 - dy1 * dx2;
        if (cz == 0) continue;
        double cx = dy1 * dz2 - dz1 * dy2;
        double cy = dz1 * dx2 - dx1 * dz2;
        if (cz < 0) {
          cx = -cx;
          cy = -cy;
          cz = -cz;
        }
        nx += cx;
        ny += cy;
        nz += cz;
      }
    }
    pdrv(5 * p - 4) = float(-nx / nz);
    pdrv(5 * p - 3) = float(-ny / nz);
  }

  for (int p = 1; p <= ndp; ++p) {
    const double x0 = xd(p), y0 = yd(p);
    const double zx0 = pdrv(5 * p - 4), zy0 = pdrv(5 * p - 3);
    double nxx = 0, nxy = 0, nyx = 0, nyy = 0, nz = 0;
    const int list = (p - 1) * ncp;
    for (int ii = 1; ii <= ncp - 1; ++ii) {
      const int i = near_pts(list + ii);
      const double dx1 = xd(i) - x0, dy1 = yd(i) - y0;
      const double dzx1 = pdrv(5 * i - 4) - zx0, dzy1 = pdrv(5 * i - 3) - zy0;
      for (int jj = ii + 1; jj <= ncp; ++jj) {
        const int j = near_pts(list + jj);
        const double dx2 = xd(j) - x0, dy2 = yd(j) - y0;
        double cz = dx1 * dy2 - dy1 * dx2;
        if (cz == 0) continue;
        const double dzx2 = pdrv(5 * j - 4) - zx0, dzy2 = pdrv(5 * j - 3) - zy0;
        double cxx = dy1 * dzx2 - dzx1 * dy2;
        double cxy = dzx1 * dx2 - dx1 * dzx2;
        double cyx = dy1 * dzy2 - dzy1 * dy2;
        double cyy = dzy1 * dx2 - dx1 * dzy2;
        if (cz < 0) {
          cxx = -cxx;
          cxy = -cxy;
          cyx = -cyx;
          cyy = -cyy;
          cz = -cz;
        }
        nxx += cxx;
        nxy += cxy;
        nyx += cyx;
        nyy += cyy;
        nz += cz;
      }
    }
    pdrv(5 * p - 2) = float(-nxx / nz);
    pdrv(5 * p - 1) = float(-(nxy + nyx) / (2 * nz));
    pdrv(5 * p) = float(-nyy / nz);
  }
}

}  // namespace tringrid
