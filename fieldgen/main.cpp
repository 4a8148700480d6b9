// fieldgen: writes a series of random-field realizations whose base-10 logarithm has a
// requested sample mean and standard deviation, with or without exponential correlation.
// Every realization is determined by its number and the eight console answers.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "common/console.h"
#include "common/error.h"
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
      common::OutFile file(fieldgen::realization_name(state.out_stem, k));
      common::locate(console, 9, 21);
      console.free("GENERATING OF REALIZATION NUMBER: ", k);
      try {
        fieldgen::make_realization(state, k);
      } catch (const common::InputError&) {
        // Leave no empty file behind that a reader could take for a realization.
        file.close();
        std::error_code ignored;
        std::filesystem::remove(file.name(), ignored);
        throw;
      }
      fieldgen::write_realization(file, state.field, state.nx, state.ny);
      file.close();
    }
  });
}
