// The linear system of one outer iteration: five-point equations with leakage, storage
// over the time step, fixed-head and inactive cells; then the initial residual, the
// preconditioned residual and the first search direction.
#pragma once

#include "flow/preconditioner.h"
#include "flow/state.h"

namespace flow {

// Diagonal codes the solver relies on: fixed_head_diagonal (1e11) fixed head, 0 inactive
// or dry, anything else solved for.
inline bool is_active(double diagonal) {
  return diagonal != 0 && diagonal != fixed_head_diagonal;
}

// A storage amount per second over a step: value / delt, where nothing stored stays
// nothing over a step of no or of undefined length (0/0 and 0/NaN are taken as 0, as in
// a steady model whose period has length 0).
double per_step(double value, double delt);

// `precond` 0: diagonal preconditioning; 1: incomplete Cholesky (may throw
// CholeskyFailure).
// `tests` reach the preconditioner only: the residual and the first search direction keep
// the exact diagonal codes.
void matrix(State& s, CellVector& piv, CellVector& zvec, int precond,
            const CellTests& tests = {});

}  // namespace flow
