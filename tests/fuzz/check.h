// What every program target checks after a run, and what it asks of an input before it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/container.h"

namespace fuzz {

// Runs `program_main` (of the program `program`) once on `input` in the scratch folder and
// aborts on a fault: an exit status other than 0, 1 or 2, an uncaught exception, and, with
// GWS_FUZZ_NAN set, a value that is not finite in a file that a run with status 0 or 1
// wrote, unless the run announced it (Announced).
void run_and_check(const Container& input, int (*program_main)(), const std::string& program);

// The values that are not finite which a run explains itself. Every real the programs read
// is finite, so any other such value in a result is a fault.
struct Announced {
  // paramfit paused with "Singular Matrix": the pass blocks of its optimization protocol
  // show the trial vector of a singular system, which has no finite values.
  bool singular_pause = false;
  // flowrun ended with status 1 or warned that time steps did not converge: its results
  // hold the heads of the solve that failed, whatever they are.
  bool failed_solve = false;
  // A warning named the file as holding values that are not finite or that lie beyond
  // single precision (written as Infinity).
  std::vector<std::string> files;
};

// What the messages and the exit status of a run of `program` announce.
Announced announced(const std::string& program, const std::string& messages, int status);

// Where a file written by the last run holds a value that is not finite, as "file, line N:
// text"; empty when there is none. Every writer shows such a value as NaN, Infinity or
// -Infinity (Inf or -Inf in a narrow fixed field). A word that the input itself holds (a
// name or title copied into a result) does not count, nor what `known` explains.
std::string non_finite_in_written_files(const Container& input, const Announced& known);

}  // namespace fuzz
