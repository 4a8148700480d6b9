// The records of fieldgen: its eight console answers, the normalised grid coordinates and
// the field of the realization being made.
#pragma once

#include <string>

#include "common/grid.h"

namespace fieldgen {

// Capacity of the grid in columns and in rows.
inline constexpr int max_grid = 150;
// Length of the output name stem field.
inline constexpr std::size_t stem_length = 80;

using Coordinates = common::Array1<double, 1, max_grid>;
// field(i, j): column i, row j; a row's values lie next to each other.
using Field = common::Array2<double, 1, max_grid>;

struct State {
  // Console answers, in the order they are read.
  std::string out_stem = std::string(stem_length, ' ');
  int nreal = 0;
  double log_mean = 0.0;  // requested mean of the base-10 logarithm
  double log_std = 0.0;   // requested standard deviation of the base-10 logarithm
  double corr_x = 0.0;    // correlation lengths as fractions of the grid's extent
  double corr_y = 0.0;
  int nx = 0;
  int ny = 0;

  // Grid coordinates scaled to run from 0 to 1 across the grid in each direction.
  Coordinates xcoord;
  Coordinates ycoord;

  // The realization being made: the generated field, then its rescaled powers of ten.
  Field field;
};

}  // namespace fieldgen
