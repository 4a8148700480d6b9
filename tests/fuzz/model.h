// A model target: the fuzzer's bytes choose the numbers of a small valid model of one
// program (numbers.h), so that nearly every input runs the program's numerical code.
// model_<program>.cpp defines make_input for each simulator.
#pragma once

#include "tests/fuzz/container.h"
#include "tests/fuzz/numbers.h"

namespace fuzz {

// The answers and files of one run, every number taken from `n`.
Container make_input(Numbers& n);

}  // namespace fuzz
