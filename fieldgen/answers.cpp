#include "common/error.h"
#include "fieldgen/routines.h"

namespace fieldgen {

namespace {

// A column or row count: the coordinate step divides by count - 1 and the field holds
// 150 columns and rows.
void read_grid_count(common::TextInput& answers, int& count, const std::string& label) {
  answers.read_one(count, label);
  if (count < 2 || count > max_grid) {
    throw common::InputError(
        common::InputError::Kind::invalid,
        common::located(answers.name(), answers.line_number(),
                        "expected an integer from 2 to " + std::to_string(max_grid) + " (" +
                            label + "), found \"" + std::to_string(count) + "\""));
  }
}

}  // namespace

void read_answers(common::TextInput& answers, State& state) {
  answers.read().name(state.out_stem, stem_length, "output name stem");
  common::check_file_name(state.out_stem, answers.name(), answers.line_number(),
                          "output name stem");
  answers.read_one(state.nreal, "number of realizations");
  answers.read_one(state.log_mean, "mean of the base-10 logarithm");
  answers.read_one(state.log_std, "standard deviation of the base-10 logarithm");
  answers.read_one(state.corr_x, "correlation length along x");
  answers.read_one(state.corr_y, "correlation length along y");
  read_grid_count(answers, state.nx, "number of columns");
  read_grid_count(answers, state.ny, "number of rows");
}

void fill_coordinates(Coordinates& coordinate, int n) {
  const double step = 1.0 / (n - 1);
  for (int i = 1; i <= n; ++i) coordinate(i) = static_cast<double>(i - 1) * step;
}

}  // namespace fieldgen
