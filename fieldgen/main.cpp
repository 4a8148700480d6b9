// fieldgen: writes a series of random-field realizations whose base-10 logarithm has a
// requested sample mean and standard deviation, with or without exponential correlation.
// Every realization is determined by its number and the eight console answers.
#include <unistd.h>

#include <iostream>
#include <string>

#include "common/console.h"
#include "common/program.h"
#include "common/run_files.h"
#include "common/textout.h"
#include "common/warning.h"
#include "fieldgen/routines.h"

int main() {
  common::Console console(std::cout, isatty(0));
  // Values written as 0.0 because single precision holds nothing that small, over the
  // realizations written.
  long long zero_values = 0, zero_realizations = 0;
  std::string first_with_zeros;
  const int status = common::run_program("fieldgen", console, std::cerr, [&] {
    fieldgen::State state;
    common::TextInput answers = common::console_answers();
    fieldgen::read_answers(answers, state);
    fieldgen::fill_coordinates(state.xcoord, state.nx);
    fieldgen::fill_coordinates(state.ycoord, state.ny);
    // The answers are the run's only input, which no realization may replace; the folder of
    // the realizations must take them. The first goes out at once, whatever their count.
    common::RunFiles files;
    files.writes_numbered(
        "realization file",
        [&state](long long k) { return fieldgen::realization_name(state.out_stem, k); },
        state.nreal);
    files.check();

    for (long long k = 1; k <= state.nreal; ++k) {
      const std::string name = fieldgen::realization_name(state.out_stem, k);
      // Replaced only once the realization is made: a field that cannot be rescaled, or whose
      // values leave single precision, leaves the file of an earlier run as it was and
      // creates no empty one.
      common::locate(console, 9, 21);
      console.free("GENERATING OF REALIZATION NUMBER: ", k);
      fieldgen::make_realization(state, k);
      const long long zeros =
          fieldgen::check_single_precision(state.field, state.nx, state.ny, k, name);
      common::OutFile file = files.open(name);
      fieldgen::write_realization(file, state.field, state.nx, state.ny);
      file.close();
      if (zeros > 0) {
        if (zero_realizations++ == 0) first_with_zeros = name;
        zero_values += zeros;
      }
    }
  });
  if (zero_values > 0) {
    common::Warnings("fieldgen", std::cerr)(
        "values below single precision written as 0.0: " + std::to_string(zero_values) +
        " in " + common::counted(zero_realizations, "realization") + ", the first " +
        first_with_zeros);
  }
  return status;
}
