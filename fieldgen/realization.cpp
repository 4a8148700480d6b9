/*
 * Turns realization number k into a rescaled field, checks that it fits single precision and
 * writes it to the file named after k. make_realization fills state.field either row by row from
 * the uniform generator seeded with k or through coeft, and passes it to correct in both cases.
 * check_single_precision has to run before write_realization, because it is the step that refuses
 * a field with values that round to infinity.
 */
#include <cmath>

#include "common/error.h"
#include "fieldgen/routines.h"

namespace fieldgen {

std::string realization_name(std::string_view out_stem, long long k) {
  const std::string number = std::to_string(k);
  // Blanks beyond the stem, so that the dot and the number always fit.
  std::string name =
      common::name_field(out_stem, stem_length) + std::string(1 + number.size(), ' ');
  // The first blank ends the stem, or lies inside it when the stem holds one. For stem "run" and k
  // = 12, the dot goes at the first blank and "12" at the next one, giving "run.12" after
  // trimming.
  const std::size_t dot = name.find(' ');
  name[dot] = '.';
  name.replace(name.find(' ', dot + 1), number.size(), number);
  return common::trim_right(name);
}

void make_realization(State& state, long long k) {
  if (state.corr_x == 0.0 || state.corr_y == 0.0) {
    // Uncorrelated: one uniform value per cell, drawn row by row.
    double seed = static_cast<double>(k);
    for (int j = 1; j <= state.ny; ++j) {
      random(seed, std::span<double>(&state.field(1, j), static_cast<std::size_t>(state.nx)));
    }
  } else {
    coeft(k, state.nx + k, state.xcoord, state.ycoord, 1.0 / state.corr_x,
          1.0 / state.corr_y, state.field, state.nx, state.ny);
  }
  correct(state.field, state.nx, state.ny, state.log_std, state.log_mean);
}

long long check_single_precision(const Field& field, int nx, int ny, long long k,
                                 const std::string& name) {
  long long beyond = 0, zero = 0;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      // A value too large for float becomes infinite here; one too small becomes 0 and is only
      // counted.
      const float value = static_cast<float>(field(i, j));
      if (!std::isfinite(value)) ++beyond;
      if (value == 0.0f) ++zero;
    }
  }
  if (beyond > 0) {
    throw common::InputError(
        common::InputError::Kind::invalid,
        common::located(name, 0,
                        std::to_string(beyond) + " of the " +
                            std::to_string(static_cast<long long>(nx) * ny) +
                            " values of realization " + std::to_string(k) +
                            " lie beyond single precision (above 3.40282347E+38), so the file "
                            "is not written; a lower mean or standard deviation of the base-10 "
                            "logarithm keeps them within it"));
  }
  return zero;
}

void write_realization(common::OutFile& file, const Field& field, int nx, int ny) {
  file.record(common::fmt_int(nx, 4) + common::fmt_int(ny, 4));
  for (int j = 1; j <= ny; ++j) {
    common::FreeRecord row;
    for (int i = 1; i <= nx; ++i) row << static_cast<float>(field(i, j));
    file.record(row.str());
  }
}

}  // namespace fieldgen
