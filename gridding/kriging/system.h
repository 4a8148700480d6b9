// The ordinary-kriging system of one grid node, written with the variogram instead of
// covariances: rows 1..nnb hold the variogram between the neighbours and, on the right,
// between each neighbour and the node; row neq = nnb + 1 is the unbiasedness condition
// (the weights sum to 1) with its Lagrange multiplier.
#pragma once

#include "common/grid.h"
#include "gridding/search.h"

namespace kriging {

// At most 50 neighbours take part, so a system has at most 51 equations.
inline constexpr int max_neighbours = gridding::max_neighbours;
inline constexpr int max_equations = max_neighbours + 1;

using Vector = common::Array1<float, 1, max_equations>;       // b, w
using Neighbours = gridding::NeighbourArray;                  // xs, ys, zs

// The system matrix a(i, j), row i and column j. Each row lies contiguous in memory, as
// the elimination works along rows.
class Matrix {
 public:
  float& operator()(int i, int j) { return cells_(j, i); }
  const float& operator()(int i, int j) const { return cells_(j, i); }
  void fill(float value) { cells_.fill(value); }

 private:
  common::Array2<float, 1, max_equations> cells_;  // (column, row)
};

// Variogram models by their console number.
enum Model : int { power = 0, logarithmic = 1, spherical = 2, gaussian = 3, exponential = 4 };

// The parameters of a model as answered, with the sill taken from the data.
struct Variogram {
  float slope = 0;   // factor of the power and logarithmic models
  float expo = 0;    // exponent of the power model
  float range = 0;   // range of the spherical, gaussian and exponential models
  float nugget = 0;  // nugget of every model
  float sill = 0;    // sample variance of all data values
};

// Mean and sample variance of the data values z(1..npts). The variance of a single value
// is taken as 0 (no spread can be measured from one value, and the sill then only scales
// terms that the lone weight 1 does not use).
struct Moments {
  float mean = 0;
  float variance = 0;
};
template <class Values>
Moments cmean(int npts, const Values& z) {
  double sum = 0;
  for (int p = 1; p <= npts; ++p) sum += z(p);
  const double m = sum / npts;
  double squares = 0;
  for (int p = 1; p <= npts; ++p) squares += (z(p) - m) * (z(p) - m);
  Moments moments;
  moments.mean = static_cast<float>(m);
  moments.variance = npts == 1 ? 0.0f : static_cast<float>(squares / (npts - 1));
  return moments;
}

// The five model routines: each fills a and b of the system of nnb neighbours
// (xs, ys) around the node (xp, yp), and nothing else.
void pmodel(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
            const Variogram& v, Matrix& a, Vector& b);
void lmodel(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
            const Variogram& v, Matrix& a, Vector& b);
void smodel(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
            const Variogram& v, Matrix& a, Vector& b);
void gmodel(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
            const Variogram& v, Matrix& a, Vector& b);
void emodel(int nnb, float xp, float yp, const Neighbours& xs, const Neighbours& ys,
            const Variogram& v, Matrix& a, Vector& b);

// Calls the routine of `model` (0..4; the answers reject any other number).
void fill_system(int model, int nnb, float xp, float yp, const Neighbours& xs,
                 const Neighbours& ys, const Variogram& v, Matrix& a, Vector& b);

// γ of each model at the squared distance h2 between two distinct places (the diagonal is
// set apart), rounded to single precision as it is stored in the system.
float power_gamma(double h2, const Variogram& v);
float logarithmic_gamma(double h2, const Variogram& v);
float spherical_gamma(double h2, const Variogram& v);
float gaussian_gamma(double h2, const Variogram& v);
float exponential_gamma(double h2, const Variogram& v);

}  // namespace kriging
