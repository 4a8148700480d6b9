// One run of a program target (program_target.cpp, model_target.cpp) and what it must meet.
#pragma once

#include <string>

#include "tests/fuzz/container.h"

namespace fuzz {

// Runs `program_main` (of the program `program`) once on `input` in the scratch folder and
// aborts on a fault: an exit status other than 0, 1 or 2, an uncaught exception, and, with
// GWS_FUZZ_NAN set, a value that is not finite in a file that a run with status 0 or 1
// wrote, unless the run explains it (check.h).
void run_and_check(const Container& input, int (*program_main)(), const std::string& program);

}  // namespace fuzz
