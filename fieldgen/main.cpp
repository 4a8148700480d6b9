// fieldgen: writes a series of random-field realizations whose base-10 logarithm has a
// requested sample mean and standard deviation, with or without exponential correlation.
// Every realization is determined by its number and the eight console answers.
#include <unistd.h>

#include <iostream>
#include <string>

#include "common/console.h"
#include "common/program.h"
#include "fieldgen/routines.h"

int main() {
  common::Console console(std::cout, isatty(0));
  return common::run_program("fieldgen", console, std::cerr, [&] {
    fieldgen::State state;
    common::TextInput answers = common::console_answers();
    fieldgen::read_answers(answers, state);
    fieldgen::fill_coordinates(state.xcoord, state.nx);
    fieldgen::fill_coordinates(state.ycoord, state.ny);

    for (long long k = 1; k <= state.nreal; ++k) {
      const std::string name = fieldgen::realization_name(state.out_stem, k);
      // Replaced only once the realization is made: a field that cannot be rescaled leaves
      // the file of an earlier run as it was, and creates no empty one.
      common::check_creatable(name);
      common::locate(console, 9, 21);
      console.free("GENERATING OF REALIZATION NUMBER: ", k);
      fieldgen::make_realization(state, k);
      common::OutFile file(name);
      fieldgen::write_realization(file, state.field, state.nx, state.ny);
      file.close();
    }
  });
}
