// The interpolating surface at one point: the quintic polynomial of its triangle, the
// strip polynomial outside a border segment (quintic along it, quadratic across) or the
// second-order Taylor polynomial of a border corner.
#include "gridding/tringrid/estimator.h"

namespace tringrid {

namespace {

// Value and derivatives at a data point, in the local coordinates u, v given by
// x - x1 = a u + b v and y - y1 = c u + d v.
struct Local {
  double z, zu, zv, zuu, zuv, zvv;
};

Local local(Coords zd, Slice<const float> pdrv, int p, double a, double b, double c,
            double d) {
  const double zx = pdrv(5 * p - 4), zy = pdrv(5 * p - 3);
  const double zxx = pdrv(5 * p - 2), zxy = pdrv(5 * p - 1), zyy = pdrv(5 * p);
  return {zd(p),
          a * zx + c * zy,
          b * zx + d * zy,
          a * a * zxx + 2 * a * c * zxy + c * c * zyy,
          a * b * zxx + (a * d + b * c) * zxy + c * d * zyy,
          b * b * zxx + 2 * b * d * zxy + d * d * zyy};
}

using Coefficients = std::array<std::array<float, 6>, 6>;

// The transformation to u, v from the edge vectors (a, c) and (b, d).
void set_transform(Polynomial& ip, double x0, double y0, double a, double b, double c,
                   double d) {
  const double dlt = a * d - b * c;
  ip.x0 = float(x0);
  ip.y0 = float(y0);
  ip.ap = float(d / dlt);
  ip.bp = float(-b / dlt);
  ip.cp = float(-c / dlt);
  ip.dp = float(a / dlt);
}

// The second-order Taylor terms at P1, where u = v = 0.
void taylor_terms(Coefficients& p, const Local& v1) {
  p = {};
  p[0][0] = float(v1.z);
  p[1][0] = float(v1.zu);
  p[0][1] = float(v1.zv);
  p[2][0] = float(v1.zuu / 2);
  p[1][1] = float(v1.zuv);
  p[0][2] = float(v1.zvv / 2);
}

// The cubic to quintic terms along an edge from P1 (t = 0) to the other end (t = 1) that
// give the value, slope and curvature there; h1, h2, h3 are what the terms up to the
// second degree leave of them.
void edge_terms(double h1, double h2, double h3, float& p3, float& p4, float& p5) {
  p3 = float(10 * h1 - 4 * h2 + h3 / 2);
  p4 = float(-15 * h1 + 7 * h2 - h3);
  p5 = float(6 * h1 - 3 * h2 + h3 / 2);
}

void triangle_coefficients(Polynomial& ip, Coords xd, Coords yd, Coords zd,
                           Slice<const int> tri_vtx, Slice<const float> pdrv, int t) {
  const int i1 = tri_vtx(3 * t - 2), i2 = tri_vtx(3 * t - 1), i3 = tri_vtx(3 * t);
  const double x1 = xd(i1), y1 = yd(i1);
  const double a = xd(i2) - x1, b = xd(i3) - x1, c = yd(i2) - y1, d = yd(i3) - y1;
  set_transform(ip, x1, y1, a, b, c, d);
  const Local v1 = local(zd, pdrv, i1, a, b, c, d);
  const Local v2 = local(zd, pdrv, i2, a, b, c, d);
  const Local v3 = local(zd, pdrv, i3, a, b, c, d);

  Coefficients& p = ip.p;
  taylor_terms(p, v1);
  // Along the edge P1 P2 (v = 0) to P2, along P1 P3 (u = 0) to P3.
  edge_terms(v2.z - p[0][0] - p[1][0] - p[2][0], v2.zu - p[1][0] - v1.zuu, v2.zuu - v1.zuu,
             p[3][0], p[4][0], p[5][0]);
  edge_terms(v3.z - p[0][0] - p[0][1] - p[0][2], v3.zv - p[0][1] - v1.zvv, v3.zvv - v1.zvv,
             p[0][3], p[0][4], p[0][5]);

  // The cross-boundary derivative varies at most cubically along each edge.
  const double g = a * b + c * d;
  p[4][1] = float(5 * g / (a * a + c * c) * p[5][0]);
  p[1][4] = float(5 * g / (b * b + d * d) * p[0][5]);

  double h1 = v2.zv - p[0][1] - p[1][1] - p[4][1];
  double h2 = v2.zuv - p[1][1] - 4 * double(p[4][1]);
  p[2][1] = float(3 * h1 - h2);
  p[3][1] = float(-2 * h1 + h2);

  h1 = v3.zu - p[1][0] - p[1][1] - p[1][4];
  h2 = v3.zuv - p[1][1] - 4 * double(p[1][4]);
  p[1][2] = float(3 * h1 - h2);
  p[1][3] = float(-2 * h1 + h2);

  const double e = (b * b + d * d) - g;
  const double f = (a * a + c * c) - g;
  const double r = e / (f + e);
  h2 = v2.zvv / 2 - p[0][2] - p[1][2];
  const double h3 = v3.zuu / 2 - p[2][0] - p[2][1];
  const double p22 = (3 - 5 * r) * h3 + (5 * r - 2) * h2 + p[4][1] + p[1][4] +
                     5 * ((1 - r) * (double(p[0][5]) - p[1][4]) + r * (double(p[5][0]) - p[4][1]));
  p[2][2] = float(p22);
  p[3][2] = float(h2 - p[2][2]);
  p[2][3] = float(h3 - p[2][2]);
}

// Fast path of triangle_coefficients with the same coefficients: they depend on the
// triangle, the values and the derivative table alone, so each triangle's are computed
// once and kept until forget().
void kept_triangle_coefficients(Interpolator& ip, Coords xd, Coords yd, Coords zd,
                                Slice<const int> tri_vtx, Slice<const float> pdrv, int t) {
  if (ip.triangle.size() < static_cast<std::size_t>(t)) {
    ip.triangle.resize(static_cast<std::size_t>(tri_vtx.size() / 3));
    ip.triangle_known.resize(ip.triangle.size(), false);
  }
  if (!ip.triangle_known[t - 1]) {
    triangle_coefficients(ip.triangle[t - 1], xd, yd, zd, tri_vtx, pdrv, t);
    ip.triangle_known[t - 1] = true;
  }
  ip.held = ip.triangle[t - 1];
}

void strip_coefficients(Polynomial& ip, Coords xd, Coords yd, Coords zd,
                        Slice<const int> brd_seg, Slice<const float> pdrv, int il) {
  const int i1 = brd_seg(3 * il - 2), i2 = brd_seg(3 * il - 1);
  const double x1 = xd(i1), y1 = yd(i1);
  // v along the segment, u across it towards the outside, both in segment lengths.
  const double a = yd(i2) - y1, b = xd(i2) - x1, c = -b, d = a;
  set_transform(ip, x1, y1, a, b, c, d);
  const Local v1 = local(zd, pdrv, i1, a, b, c, d);
  const Local v2 = local(zd, pdrv, i2, a, b, c, d);

  Coefficients& p = ip.p;
  taylor_terms(p, v1);
  // Along the segment (u = 0) to P2.
  edge_terms(v2.z - p[0][0] - p[0][1] - p[0][2], v2.zv - p[0][1] - v1.zvv, v2.zvv - v1.zvv,
             p[0][3], p[0][4], p[0][5]);

  const double h1 = v2.zu - p[1][0] - p[1][1];
  const double h2 = v2.zuv - v1.zuv;
  p[1][2] = float(3 * h1 - h2);
  p[1][3] = float(-2 * h1 + h2);
  p[2][1] = 0;
  p[2][3] = float(v1.zuu - v2.zuu);
  p[2][2] = float(-1.5 * p[2][3]);
}

void wedge_coefficients(Polynomial& ip, Coords xd, Coords yd, Coords zd,
                        Slice<const float> pdrv, int p0) {
  ip.x0 = xd(p0);
  ip.y0 = yd(p0);
  Coefficients& p = ip.p;
  p = {};
  p[0][0] = zd(p0);
  p[1][0] = pdrv(5 * p0 - 4);
  p[0][1] = pdrv(5 * p0 - 3);
  p[2][0] = float(double(pdrv(5 * p0 - 2)) / 2);
  p[1][1] = pdrv(5 * p0 - 1);
  p[0][2] = float(double(pdrv(5 * p0)) / 2);
}

// Local coordinates of (x, y) for the kept transformation.
void local_uv(const Polynomial& ip, float x, float y, double& u, double& v) {
  const double dx = double(x) - ip.x0, dy = double(y) - ip.y0;
  u = ip.ap * dx + ip.bp * dy;
  v = ip.cp * dx + ip.dp * dy;
}

// The terms without u: the quintic along the edge or segment from P1 at u = 0.
double along_v(const Coefficients& p, double v) {
  return p[0][0] + v * (p[0][1] + v * (p[0][2] + v * (p[0][3] + v * (p[0][4] + v * p[0][5]))));
}

}  // namespace

namespace {

// Makes the coefficients of loc_code the held ones; out of line, as most points share the
// code of the point before.
[[gnu::noinline]] void hold(Interpolator& ip, const Mesh& m, int loc_code, Path path) {
  if (loc_code <= m.ntri + m.nbrd) {
    if (path == Path::fast && loc_code <= m.ntri) {
      kept_triangle_coefficients(ip, m.xd, m.yd, m.zd, m.tri_vtx, m.pdrv, loc_code);
    } else {
      triangle_coefficients(ip.held, m.xd, m.yd, m.zd, m.tri_vtx, m.pdrv, loc_code);
    }
  } else {
    const int il1 = loc_code / (m.ntri + m.nbrd), il2 = loc_code % (m.ntri + m.nbrd);
    if (il1 == il2) {
      strip_coefficients(ip.held, m.xd, m.yd, m.zd, m.brd_seg, m.pdrv, il1);
    } else {
      wedge_coefficients(ip.held, m.xd, m.yd, m.zd, m.pdrv, m.brd_seg(3 * il2 - 2));
    }
  }
  ip.idpi = loc_code;
}

}  // namespace

float interpolate(Interpolator& ip, const Mesh& m, int loc_code, float x, float y, Path path) {
  if (loc_code != ip.idpi) hold(ip, m, loc_code, path);
  const Coefficients& p = ip.held.p;
  if (loc_code <= m.ntri + m.nbrd) {
    double u, v;
    local_uv(ip.held, x, y, u, v);
    const double q0 = along_v(p, v);
    const double q1 = p[1][0] + v * (p[1][1] + v * (p[1][2] + v * (p[1][3] + v * p[1][4])));
    const double q2 = p[2][0] + v * (p[2][1] + v * (p[2][2] + v * p[2][3]));
    const double q3 = p[3][0] + v * (p[3][1] + v * p[3][2]);
    const double q4 = p[4][0] + v * p[4][1];
    return float(q0 + u * (q1 + u * (q2 + u * (q3 + u * (q4 + u * p[5][0])))));
  }
  if (loc_code / (m.ntri + m.nbrd) == loc_code % (m.ntri + m.nbrd)) {
    double u, v;
    local_uv(ip.held, x, y, u, v);
    const double q0 = along_v(p, v);
    const double q1 = p[1][0] + v * (p[1][1] + v * (p[1][2] + v * p[1][3]));
    const double q2 = p[2][0] + v * (p[2][1] + v * (p[2][2] + v * p[2][3]));
    return float(q0 + u * (q1 + u * q2));
  }
  const double u = double(x) - ip.held.x0, v = double(y) - ip.held.y0;
  return float(p[0][0] + v * (p[0][1] + v * p[0][2]) + u * (p[1][0] + v * p[1][1] + u * p[2][0]));
}

void idptip(Interpolator& ip, Coords xd, Coords yd, Coords zd, int ntri,
            Slice<const int> tri_vtx, int nbrd, Slice<const int> brd_seg,
            Slice<const float> pdrv, int loc_code, float x, float y, float& z, Path path) {
  z = interpolate(ip, Mesh{0, xd, yd, zd, ntri, tri_vtx, nbrd, brd_seg, pdrv}, loc_code, x, y,
                  path);
}

}  // namespace tringrid
