// Runs fuzz inputs the way the programs run: the files of an input are written into a scratch
// folder of their own, and the run takes place in that folder with the answers on standard
// input.
//
// The harness also defines LLVMFuzzerInitialize for every target. It extends libFuzzer's
// command line: a crash is saved while the failing run is still in the scratch folder, so
// crash files get the absolute path of the folder the fuzzer was started in. And it caps the
// size of every file a run writes, so that no input can fill the disk.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/container.h"

namespace fuzz {

// Empties the scratch folder, writes the files of `input` into it and calls `run` there,
// with std::cin reading the answers and std::cout discarded (shown when the environment
// variable GWS_FUZZ_VERBOSE is set). Returns what the run wrote to std::cerr.
std::string run_in_scratch(const Container& input, const std::function<void()>& run);

// The files that the last run wrote: every file of the scratch folder but the input files
// as given, in name order.
std::vector<File> written_files(const Container& input);

}  // namespace fuzz
