// The whole-input target of one program: the program's own main.cpp is compiled in with main
// renamed to gws_program_main, and every fuzz input (container.h) is one run of it in the
// scratch folder, checked by run_and_check (target.h). Inputs whose file names could lead out
// of the scratch folder, and inputs that ask for more work than work_cap, are skipped.
#include <cstdint>

#include "tests/fuzz/program.h"
#include "tests/fuzz/target.h"

int gws_program_main();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::unpack({reinterpret_cast<const char*>(data), size});
  if (!input || !fuzz::names_stay_in_folder(input->answers)) return -1;
  for (const fuzz::File& file : input->files) {
    if (fuzz::holds_file_names(*input, file) && !fuzz::names_stay_in_folder(file.contents)) {
      return -1;
    }
  }
  if (!fuzz::within_work_cap(*input)) return -1;
  fuzz::run_and_check(*input, gws_program_main, GWS_FUZZ_PROGRAM);
  return 0;
}
