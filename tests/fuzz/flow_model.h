// The model file of the flow model targets (flowrun and paramfit read the same layout): a
// small grid with wells, fixed heads, recharge, leakage, a fixed source and a time series,
// every number chosen by the fuzzer's bytes (numbers.h). The empty input gives a steady,
// confined model of 5 by 3 cells with a fixed-head column and a pumping well.
#pragma once

#include <string>

#include "tests/fuzz/numbers.h"

namespace fuzz {

struct FlowModel {
  std::string text;              // the model file
  int nx = 0, ny = 0;
  double width = 0, height = 0;  // extent of the grid along x and y
};

// `min_cells`: the fewest columns and rows (the calibration places its observations
// between four cell centres and needs at least 2).
FlowModel flow_model(Numbers& n, int min_cells);

// An observation file of up to `max_points` points (at least one), mostly inside the
// grid, with observed heads near those of the model.
std::string observation_file(Numbers& n, const FlowModel& model, int max_points);

}  // namespace fuzz
