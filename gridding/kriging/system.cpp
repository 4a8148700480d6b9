#include "gridding/kriging/system.h"

#include <cmath>

namespace kriging {

namespace {

// Distance of two distinct places, rounded to single precision as every model except the
// gaussian uses it.
float distance(double h2) { return static_cast<float>(std::sqrt(h2)); }

// Models with a sill reach nugget + sill at and beyond their range, and everywhere when
// the range is 0.
float sill_gamma(const Variogram& v) { return static_cast<float>(double(v.nugget) + v.sill); }

// Fills the system with `gamma` of the squared distances. The matrix is symmetric, so
// each pair of neighbours is evaluated once; the diagonal is exactly 0 while every other
// pair, even two neighbours at one place, gets the model's value at its distance.
template <class Gamma>
void fill(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
          const Gamma& gamma, Matrix& a, Vector& b) {
  const int neq = nnb + 1;
  for (int i = 1; i <= nnb; ++i) {
    a(i, i) = 0;
    for (int j = i + 1; j <= nnb; ++j) {
      const double dx = double(xs(i)) - xs(j);
      const double dy = double(ys(i)) - ys(j);
      const float value = gamma(dx * dx + dy * dy);
      a(i, j) = value;
      a(j, i) = value;
    }
  }
  a(neq, neq) = 0;
  for (int i = 1; i <= nnb; ++i) {
    a(neq, i) = 1;
    a(i, neq) = 1;
    const double dx = double(xp) - xs(i);
    const double dy = double(yp) - ys(i);
    b(i) = gamma(dx * dx + dy * dy);
  }
  b(neq) = 1;
}

}  // namespace

float power_gamma(double h2, const Variogram& v) {
  const float p = static_cast<float>(std::pow(double(distance(h2)), double(v.expo)));
  return static_cast<float>(v.nugget + double(v.slope) * p);
}

float logarithmic_gamma(double h2, const Variogram& v) {
  const float h = distance(h2);
  // Two neighbours at one place: ln 0 is not finite, so the pair takes the value the
  // other models give at distance 0 off the diagonal, the nugget alone.
  if (h == 0) return v.nugget;
  const float ln_h = static_cast<float>(std::log(double(h)));
  return static_cast<float>(v.nugget + 3.0 * v.slope * ln_h);
}

float spherical_gamma(double h2, const Variogram& v) {
  const float h = distance(h2);
  if (!(h < v.range)) return sill_gamma(v);
  const double t = double(h) / v.range;
  return static_cast<float>(v.nugget + v.sill * (1.5 * h / v.range - 0.5 * (t * t * t)));
}

float gaussian_gamma(double h2, const Variogram& v) {
  if (v.range == 0) return sill_gamma(v);
  const float e = static_cast<float>(std::exp(-h2 / (double(v.range) * v.range)));
  return static_cast<float>(v.nugget + v.sill * (1.0 - e));
}

float exponential_gamma(double h2, const Variogram& v) {
  if (v.range == 0) return sill_gamma(v);
  const float e = static_cast<float>(std::exp(-double(distance(h2)) / v.range));
  return static_cast<float>(v.nugget + v.sill * (1.0 - e));
}

void pmodel(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
            const Variogram& v, Matrix& a, Vector& b) {
  fill(nnb, xp, yp, xs, ys, [&v](double h2) { return power_gamma(h2, v); }, a, b);
}

void lmodel(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
            const Variogram& v, Matrix& a, Vector& b) {
  fill(nnb, xp, yp, xs, ys, [&v](double h2) { return logarithmic_gamma(h2, v); }, a, b);
}

void smodel(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
            const Variogram& v, Matrix& a, Vector& b) {
  fill(nnb, xp, yp, xs, ys, [&v](double h2) { return spherical_gamma(h2, v); }, a, b);
}

void gmodel(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
            const Variogram& v, Matrix& a, Vector& b) {
  fill(nnb, xp, yp, xs, ys, [&v](double h2) { return gaussian_gamma(h2, v); }, a, b);
}

void emodel(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
            const Variogram& v, Matrix& a, Vector& b) {
  fill(nnb, xp, yp, xs, ys, [&v](double h2) { return exponential_gamma(h2, v); }, a, b);
}

void fill_system(int model, int nnb, float xp, float yp, const Neighbours& xs,
                 const Neighbours& ys, const Variogram& v, Matrix& a, Vector& b) {
  switch (model) {
    case power: pmodel(nnb, xp, yp, xs, ys, v, a, b); break;
    case logarithmic: lmodel(nnb, xp, yp, xs, ys, v, a, b); break;
    case spherical: smodel(nnb, xp, yp, xs, ys, v, a, b); break;
    case gaussian: gmodel(nnb, xp, yp, xs, ys, v, a, b); break;
    case exponential: emodel(nnb, xp, yp, xs, ys, v, a, b); break;
    default: break;
  }
}

}  // namespace kriging
