// Incomplete-Cholesky preconditioning of the five-point matrix: the preconditioned
// residual z solves (P + L) P^-1 (P + L^T) z = r, with P the pivots and L the west and
// north couplings.
#pragma once

#include <exception>

#include "flow/state.h"

namespace flow {

// A pivot of the other sign than the first non-zero pivot of the run, or of exactly 0:
// the matrix is not diagonally dominant and the factorisation cannot go on.
// It names the stress period and time step of the solve.
class CholeskyFailure : public std::exception {
 public:
  CholeskyFailure(int period, int step) : period_(period), step_(step) {}
  int period() const { return period_; }
  int step() const { return step_; }
  const char* what() const noexcept override { return "incomplete-Cholesky pivot"; }

 private:
  int period_, step_;
};

// How the solver recognises the cells it leaves out. flowrun (the default) uses the exact
// diagonal codes 0 (inactive or dry) and 1e11 (fixed head) and stops on a pivot of the
// wrong sign. The calibration's steady runs use thresholds instead: a cell is left out when
// |d| < 1e-16 or d > 1e10 (|d| > 1e10 in the forward sweep), a pivot counts only when
// |piv| > 1e-16, and pivots are used whatever their sign.
struct CellTests {
  bool thresholds = false;
};

// What matrix assembly marks in `active` for the sweeps: with flowrun's tests one mark for
// a cell solved for; with the threshold tests separate bits for the conjugate-gradient
// loops and for the forward and the backward substitution, which differ at the limits.
inline constexpr unsigned char in_solve = 1, in_forward = 2, in_backward = 4;
unsigned char cell_marks(double diagonal, const CellTests& tests);

// Forward substitution of the residual into aprod; with `factorise` non-zero it computes
// the pivots in the same sweep. Fixed-head and inactive cells are skipped.
void matwacmi(State& s, CellVector& piv, int factorise, const CellTests& tests = {});

// Backward substitution of aprod into zvec.
void matsos(State& s, const CellVector& piv, CellVector& zvec, const CellTests& tests = {});

}  // namespace flow
