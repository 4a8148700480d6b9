// The model file: switches, grid, stress periods, wells, hydrograph cells, ten grids of
// cell values and the recharge time series, read front to back in free format.
#pragma once

#include <string>
#include <string_view>

#include "common/textin.h"
#include "common/warning.h"
#include "flow/state.h"

namespace flow {

// How the calibration reads a model; the defaults are flowrun's reading.
struct ReaderOptions {
  bool steady = false;        // the simulation mode is read and then set to 0 (steady state)
  bool area_scaled = true;    // recharge and leakance multiplied by the cell area
};

// Reads the whole model file into the flow state: sizes and counts are checked against
// the capacities as they are read, storage is coded (0 steady, 1e30 fixed head, else
// times the cell area), recharge and leakance are multiplied by the cell area. Values that
// are accepted but make the run do less (a time-series switch other than 0 or 1) are told
// to `warn`; a reader without it (a re-read of a model already told) says nothing.
void inputm(common::TextInput& in, State& s, const ReaderOptions& options = {},
            const common::Warnings* warn = nullptr);

// Items up to and including the three hydrograph cells.
void read_model_header(common::TextInput& in, State& s, const ReaderOptions& options = {},
                       const common::Warnings* warn = nullptr);

// One grid of the model file: ny reads, top row first, each of the nx values of a row.
// `row_read`(j) follows the read of row j, while the input stands at its line.
template <class Grid, class RowRead>
void read_grid(common::TextInput& in, Grid& grid, int nx, int ny, std::string_view label,
               RowRead row_read) {
  for (int j = 1; j <= ny; ++j) {
    const std::string row_label = std::string(label) + ", row " + std::to_string(j);
    auto read = in.read();
    for (int i = 1; i <= nx; ++i) read.item(grid(i, j), row_label);
    row_read(j);
  }
}

template <class Grid>
void read_grid(common::TextInput& in, Grid& grid, int nx, int ny, std::string_view label) {
  read_grid(in, grid, nx, ny, label, [](int) {});
}

// An input error at the line just read when `value` lies outside lo..hi.
void check_range(const common::TextInput& in, int value, int lo, int hi,
                 std::string_view label);

}  // namespace flow
