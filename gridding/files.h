// What the three gridding programs share around their estimators: the console answers
// with the file names, the point file, the grid definition file, the grid value file,
// the progress line and the capacities.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/grid.h"
#include "common/run_files.h"
#include "common/textin.h"
#include "common/warning.h"

namespace gridding {

// Capacities. The counts read from the files are checked against them before anything is
// stored, so a large file ends the run with an input error instead of overrunning them.
constexpr int max_points = 2000;
constexpr int max_nodes = 250000;
constexpr int max_axis = 2001;          // grid coordinates per axis: tringrid and kriging
constexpr int max_axis_idwgrid = 2000;  // grid coordinates per axis: idwgrid

// Data points (x, y, z) in point-file order; the order matters wherever distances tie.
using PointArray = common::Array1<float, 1, max_points>;
struct Points {
  int npts = 0;
  PointArray x, y, z;
};

// The rectilinear grid: node (i, j) is the point (xg(i), yg(j)), in file order; the
// coordinates need not be sorted or evenly spaced.
using AxisArray = common::Array1<float, 1, max_axis>;
struct GridDefinition {
  int nx = 0, ny = 0;
  AxisArray xg, yg;
};

// Node values: node (i, j) at position (j - 1)·nx + i; a node without an estimate keeps 0.0.
using NodeValues = common::Array1<float, 1, max_nodes>;
inline int node_position(int i, int j, int nx) { return (j - 1) * nx + i; }

// The first three console answers, one whole line each, in fields of 80 characters
// (longer names whole), and the files of the run, checked as soon as they are known (a
// grid value file that is one of the two input files is an input error).
constexpr std::size_t file_name_length = 80;
struct FileNames {
  std::string points;
  std::string grid_definition;
  std::string grid_values;
  common::RunFiles run_files;
};
FileNames read_file_names(common::TextInput& answers);

// Point file: npts, then one record x, y, z per point, each record a read of its own.
// Further records after the counted ones (reads of three reals, up to the end of the file
// or the first read that is none) are not used; their number is told to `warn`.
void read_points(std::string_view file_name, Points& points, const common::Warnings& warn);

// Grid definition file: nx and ny, then nx records of one x and ny records of one y.
// `axis_capacity` is the program's number of grid coordinates per axis.
void read_grid_definition(std::string_view file_name, int axis_capacity, GridDefinition& grid);

// Grid value file: " nx ny", then every row j = 1..ny on a new line, each value in a
// 16-character field (one blank and 1.2345678E+02 right-aligned in 15), 500 to a line.
void write_grid_values(common::OutFile out, const GridDefinition& grid, const NodeValues& zg);
// One value of a grid value file in field[0..15]: a blank and common::fmt_exp(value, 15, 7).
void grid_value_field(float value, char* field);

// Progress line: "Gridding...", 100·j/ny in `width` characters and "%", overwriting the
// line before it. tringrid and kriging show 3 characters, idwgrid 5.
constexpr int progress_width = 3;
constexpr int progress_width_idwgrid = 5;
std::string progress_record(int j, int ny, int width);

// Estimates every node row by row, showing the progress line at the start of each row:
// `estimate(i, j, xp, yp, zp)` with xp = xg(i), yp = yg(j) and zp the node's value.
template <class Estimator>
void estimate_grid(common::Console& console, const GridDefinition& grid, int width,
                   NodeValues& zg, Estimator&& estimate) {
  for (int j = 1; j <= grid.ny; ++j) {
    console.record(progress_record(j, grid.ny, width));
    for (int i = 1; i <= grid.nx; ++i) {
      estimate(i, j, grid.xg(i), grid.yg(j), zg(node_position(i, j, grid.nx)));
    }
  }
}

}  // namespace gridding
