// The check of the program targets on a finished run: a result file holds no value that is
// not finite unless the run itself announces it. Every real the programs read is finite
// (nan and inf are input errors), so any other such value is a fault. The check needs
// nothing of the fuzzing machinery; the normal test suite runs it on runs of the built
// programs (check_test.cpp).
#pragma once

#include <string>
#include <vector>

#include "tests/fuzz/container.h"

namespace fuzz {

// A finished run of a program, as the check sees it.
struct Run {
  std::string program;        // flowrun, paramfit, ...
  int status = 0;             // exit status
  std::string messages;       // what it wrote to standard error
  std::vector<File> written;  // the files it wrote (not the input files as given)
};

// Where a file of `run` holds a value that is not finite which nothing explains, as
// "file, line N: text"; empty when there is none. Every writer shows such a value as NaN,
// Infinity or -Infinity (Inf or -Inf in a fixed field too narrow for the word). What
// explains a value:
//
// - a warning line of the program itself, recognised by its whole form, explains what it
//   announces and nothing more: a count of values beyond single precision (paramfit) or
//   double precision (flowrun's flow-field files) the Infinity and -Infinity values it
//   counts in the file it names, a count of values that are not numbers that many NaN;
//   paramfit's word on its protocol every value from the pass block it names on, flowrun's
//   word on head changes the Infinity values of its protocol from the step it names on;
//   transrun's word on concentrations that are not finite the concentrations of the files
//   it names from the time step it names on, and its word on the simulated time beyond
//   single precision the times written as Infinity from the step it names on (and the
//   final time of the concentration file where it names that file too); paramfit's pause
//   "Singular Matrix" the parameter values of the pass blocks of its protocol, which show
//   the trial vector of a singular system. A count of time steps that did not converge,
//   or an exit status 1, explains nothing;
// - a name or title of the input where a result copies it: an observation name in the
//   observation results and in paramfit's protocol, the model file name and the time-unit
//   label in that protocol.
//
// A word of the input anywhere else explains nothing, nor does a message that merely holds
// such words (an echoed answer, a quoted value).
std::string unexplained_non_finite(const Run& run);

}  // namespace fuzz
