// The Levenberg-Marquardt optimizer: one damped step (mrqmin), the objective with its
// forward-difference Jacobian (mrqcof) and Gauss-Jordan elimination (gaussj).
#pragma once

#include <functional>
#include <string_view>

#include "paramfit/state.h"

namespace paramfit {

// Runs the flow model for a parameter vector and stores the heads it calculates at the
// kept observation points in heads(1..nobs).
using ModelRun = std::function<void(const Vector& par, Vector& heads)>;

// A numerical warning that lets the run go on ("Singular Matrix").
using Warn = std::function<void(std::string_view)>;

// Solves a x = b for n equations in place with full pivoting: a becomes the inverse, b the
// solution.
void gaussj(Matrix& a, int n, Vector& b, const Warn& warn);

// Evaluates `par` (changed in place by the bounds or positivity rules): npar perturbed
// model runs and one unperturbed, giving the curvature matrix, the gradient vector, the
// chi-square and the plain sum of squared deviations.
void mrqcof(State& s, Vector& par, Matrix& alpha, Vector& beta, double& chisq, double& ssd,
            const ModelRun& run);

// One Levenberg-Marquardt step on s.par with s.lambda; a negative lambda initialises.
void mrqmin(State& s, const ModelRun& run, const Warn& warn);

// Residual statistics of the last evaluation: msd, dev_max, dev_min, dev_mean.
void statistics(State& s);

}  // namespace paramfit
