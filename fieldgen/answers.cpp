#include <cmath>
#include <limits>
#include <sstream>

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

// Base-10 logarithm of the largest single-precision value, as the messages show it.
double largest_single_log() { return std::log10(std::numeric_limits<float>::max()); }

std::string shown(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// The logarithms of a realization have the mean log_mean and the sample standard
// deviation |log_std| over n cells, so the largest lies at least |log_std| / sqrt(n) above
// the mean (just that far when n - 1 cells are equal and one lies below them). Where 10 to
// that power exceeds single precision, no realization can be written: an input error
// naming the standard deviation.
void check_spread(const common::TextInput& answers, int std_line, const State& state) {
  const double cells = static_cast<double>(state.nx) * state.ny;
  const double least_largest_log = state.log_mean + std::fabs(state.log_std) / std::sqrt(cells);
  if (power_fits_single(least_largest_log)) return;
  const double bound = (largest_single_log() - state.log_mean) * std::sqrt(cells);
  throw common::InputError(
      common::InputError::Kind::invalid,
      common::located(answers.name(), std_line,
                      "standard deviation of the base-10 logarithm must be at most " +
                          shown(bound) + " in magnitude with a mean of " +
                          shown(state.log_mean) + " on " + std::to_string(state.nx) + " by " +
                          std::to_string(state.ny) +
                          " cells (beyond it some value exceeds single precision), found " +
                          shown(state.log_std)));
}

}  // namespace

bool power_fits_single(double log) {
  return std::isfinite(static_cast<float>(std::pow(10.0, log)));
}

void read_answers(common::TextInput& answers, State& state) {
  answers.read().name(state.out_stem, stem_length, "output name stem");
  common::check_file_name(state.out_stem, answers.name(), answers.line_number(),
                          "output name stem");
  answers.read_one(state.nreal, "number of realizations");
  // Every realization has a value at or above 10^log_mean.
  answers.read_one(state.log_mean, "mean of the base-10 logarithm");
  common::check_value(answers, power_fits_single(state.log_mean), state.log_mean,
                      "mean of the base-10 logarithm",
                      "a number at most " + shown(largest_single_log()) +
                          " (the logarithm of the largest single-precision value)");
  answers.read_one(state.log_std, "standard deviation of the base-10 logarithm");
  common::check_value(answers, std::isfinite(state.log_std), state.log_std,
                      "standard deviation of the base-10 logarithm", "a finite number");
  const int std_line = answers.line_number();
  answers.read_one(state.corr_x, "correlation length along x");
  answers.read_one(state.corr_y, "correlation length along y");
  read_grid_count(answers, state.nx, "number of columns");
  read_grid_count(answers, state.ny, "number of rows");
  check_spread(answers, std_line, state);
}

void fill_coordinates(Coordinates& coordinate, int n) {
  const double step = 1.0 / (n - 1);
  for (int i = 1; i <= n; ++i) coordinate(i) = static_cast<double>(i - 1) * step;
}

}  // namespace fieldgen
