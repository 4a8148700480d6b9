// The model target of a simulator: each fuzz input is turned into the answers and files of
// one run (make_input, model.h), which runs and is checked like an input of the whole-input
// target (target.h). With GWS_FUZZ_PACK=<file> the run's input is also written to that file
// in the form of container.h, for seeds.py unpack and the whole-input target.
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "tests/fuzz/model.h"
#include "tests/fuzz/program.h"
#include "tests/fuzz/target.h"

int gws_program_main();

namespace {

std::string packed(const fuzz::Container& input) {
  std::string data = input.answers;
  for (const fuzz::File& file : input.files) data += "@@@ " + file.name + "\n" + file.contents;
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Numbers numbers(data, size);
  const fuzz::Container input = fuzz::make_input(numbers);
  if (const char* pack = std::getenv("GWS_FUZZ_PACK")) {
    std::ofstream(pack, std::ios::binary) << packed(input);
  }
  // The models are small: a run that takes more than a twentieth of the whole-input
  // target's cap (half a second) explores nothing new.
  if (!fuzz::within_work_cap(input, fuzz::work_cap / 20)) return -1;
  fuzz::run_and_check(input, gws_program_main, GWS_FUZZ_PROGRAM);
  return 0;
}
