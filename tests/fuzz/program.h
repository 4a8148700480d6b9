// What a program target knows of its program's inputs. inputs_<program>.cpp defines these
// for each program; the whole-input target and the model target of a program share them.
#pragma once

#include <functional>

#include "tests/fuzz/container.h"

namespace fuzz {

// Whether the program takes the lines of `file` as file names: a name file.
bool holds_file_names(const Container& input, const File& file);

// An upper bound of the work a run of `input` asks for, in cell or node updates, read with
// the program's own readers; 0 when the run stops before it computes anything.
double work_of(const Container& input);

// Runs `read` in the scratch folder with the answers on std::cin and returns what it
// returns: 0 when the program's readers stop the run with an input error first.
double read_work(const Container& input, const std::function<double()>& read);

// An input that asks for more work than this is skipped: its run is slow, not hung, and
// would only end in a timeout. Each program's cap keeps a run within about 10 seconds of
// the fuzz build on one core, so a timeout of 60 seconds means a hang.
extern const double work_cap;

// Whether work_of(input) is within `cap` (or within the environment variable
// GWS_FUZZ_WORK_CAP, where set); shown on the error stream when GWS_FUZZ_VERBOSE is set.
bool within_work_cap(const Container& input, double cap = work_cap);

}  // namespace fuzz
