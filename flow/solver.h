// The heads at the end of one time step: outer iterations (conductances, drying and
// re-wetting, matrix assembly) around inner preconditioned conjugate-gradient iterations.
#pragma once

#include <string>

#include "common/console.h"
#include "common/textout.h"
#include "flow/preconditioner.h"
#include "flow/proto.h"
#include "flow/state.h"

namespace flow {

// How a run of inner iterations ended.
enum class Inner { converged_at_once, converged, limit_reached, breakdown };

// The inner iterations as the calibration's steady runs use them; the defaults are
// flowrun's: exact diagonal codes and its panel.
struct InnerOptions {
  CellTests tests;
  void (*panel)(common::Console&, const State&) = proto;
};

// Conjugate-gradient iterations on the system that matrix() set up, updating `head`
// until the largest change is at most head_crit or max_inner + 1 iterations are done.
Inner inner_iterations(common::Console& console, State& s, CellVector& piv, CellVector& zvec,
                       int precond, const InnerOptions& options = {});

// Whether every head of the grid is a number: heads that are not pass every convergence
// test (a change that is not a number compares false, and one without any number leaves
// the largest change at its start value), so a solve that leaves them has failed.
bool heads_finite(const State& s);

// How the solve of a time step ended.
enum class Solve { converged, not_converged, broke_down, heads_not_finite };

// Solves the current time step into `head`, logging to the protocol file and showing the
// panel when panel_on. When the step does not converge it says so on the console: a model
// of several stress periods goes on with the last heads, a model of one period stops (the
// driver writes its flow field and ends the run with status 1). Heads that are not finite
// after an inner loop end the solve at once: every later step would start from them, so
// the console shows the stop. `precond` 0 diagonal, 1 incomplete Cholesky (may throw
// CholeskyFailure).
Solve pcg(common::Console& console, common::OutFile& protocol, State& s, CellVector& piv,
          CellVector& zvec, int precond);

// "stress period 2, time step 3", for the messages of a failed step.
std::string step_name(int period, int step);

// What went wrong in a solve that did not converge, for the error stream: "the solve did
// not converge within 25 outer iterations", or for heads that are not finite the likely
// cause that the conductances, the matrix and the sources of the last outer iteration show.
std::string failure(const State& s, Solve solve);

}  // namespace flow
