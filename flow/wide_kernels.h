// The solver's inner loops for processors with 512-bit vector instructions: every cell gets
// exactly the operations, in the same order, that the plain loops give it, eight cells at
// a time; sums over cells are still added one cell after the other, in cell order. The
// programs choose these loops at run time where the processor has the instructions and
// the plain ones everywhere else, with the same results bit for bit.
//
// A cell takes part as matrix assembly marks it (flow/preconditioner.h): the wide loops
// apply the same tests to the diagonal directly.
#pragma once

namespace flow::wide {

// Whether the wide loops run: the processor has them and they are not switched off.
bool enabled();
// Switches the wide loops off (or on again, where the processor has them): the tests
// compare both with the plain loops.
void enable(bool on);

// The raw matrix: diagonal and coupling slots 1..4, indexed by cell number.
struct Matrix {
  const double* slot[5];
  bool thresholds;  // the calibration's cell tests instead of the exact diagonal codes
};

// p = r / d + beta p (diagonal preconditioning, `divide`) or p = z + beta p for the cells
// in the solve among first..last.
void update_direction(const Matrix& a, double* p, const double* source, double beta,
                      bool divide, int first, int last);

// q = A p for the cells first..last of a row, all with a west and an east neighbour in
// slots 1 and 2, and with a north and a south neighbour in the given slots (0: none);
// adds q p of each cell in the solve to qp in cell order and returns the sum.
double product(const Matrix& a, const double* p, double* q, int first, int last, int nx,
               int north_slot, int south_slot, double qp);

// The step alpha p of cells first..last (one row, head[0] the head of cell `first`):
// head += alpha p, r -= alpha q, the largest |alpha p| into `largest`, and with
// `divide` r r / d added to rho in cell order; returns rho.
double step(const Matrix& a, const double* p, const double* q, double* r, double* head,
            int first, int last, double alpha, double& largest, bool divide, double rho);

// rho + the sum of z r over the cells in the solve among first..last, in cell order.
double dot(const Matrix& a, const double* z, const double* r, int first, int last, double rho);

// The incomplete-Cholesky substitutions of an inner loop, for grids of at least three
// columns: the forward one (matwacmi without factorising) from the residual r and the
// backward one (matsos) into the preconditioned residual z. prepare_substitutions()
// arranges the matrix and the pivots along the sweeps' wavefronts, once per outer
// iteration, in a store of its own that the next call reuses; substitute() then runs both
// sweeps. The forward results stay in that store: `aprod` is only read, for the cells the
// forward sweep leaves out, whose entries their neighbours see; it is not written.
void prepare_substitutions(const Matrix& a, const double* piv, int nx, int ny);
void substitute(const double* r, const double* aprod, double* z);

}  // namespace flow::wide
