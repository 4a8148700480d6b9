#include "gridding/files.h"

#include "common/error.h"
#include "common/textout.h"

namespace gridding {

namespace {

constexpr int values_per_line = 500;

[[noreturn]] void beyond_capacity(const common::TextInput& in, const std::string& what) {
  throw common::InputError(common::InputError::Kind::invalid,
                           common::located(in.name(), in.line_number(), what));
}

// A count read from a file: not negative and within its capacity.
void check_count(const common::TextInput& in, int count, int capacity, const char* what) {
  if (count < 0) {
    beyond_capacity(in, std::string(what) + " " + std::to_string(count) + " is negative");
  }
  if (count > capacity) {
    beyond_capacity(in, std::string(what) + " " + std::to_string(count) +
                            " exceeds the capacity of " + std::to_string(capacity));
  }
}

}  // namespace

FileNames read_file_names(common::TextInput& answers) {
  FileNames names;
  names.points = answers.read_file_name(file_name_length, "point file name");
  names.grid_definition = answers.read_file_name(file_name_length, "grid definition file name");
  names.grid_values = answers.read_file_name(file_name_length, "grid value file name");
  return names;
}

void read_points(std::string_view file_name, Points& points) {
  common::TextInput in = common::TextInput::open_required(file_name);
  int npts = 0;
  in.read_one(npts, "number of points");
  check_count(in, npts, max_points, "number of points");
  for (int p = 1; p <= npts; ++p) {
    in.read().item(points.x(p), "x").item(points.y(p), "y").item(points.z(p), "z");
  }
  points.npts = npts;
}

void read_grid_definition(std::string_view file_name, int axis_capacity, GridDefinition& grid) {
  common::TextInput in = common::TextInput::open_required(file_name);
  int nx = 0, ny = 0;
  in.read().item(nx, "number of grid x coordinates").item(ny, "number of grid y coordinates");
  check_count(in, nx, axis_capacity, "number of grid x coordinates");
  check_count(in, ny, axis_capacity, "number of grid y coordinates");
  if (static_cast<long long>(nx) * ny > max_nodes) {
    beyond_capacity(in, "grid of " + std::to_string(nx) + " by " + std::to_string(ny) +
                            " nodes exceeds the capacity of " + std::to_string(max_nodes) +
                            " nodes");
  }
  for (int i = 1; i <= nx; ++i) in.read_one(grid.xg(i), "grid x coordinate");
  for (int j = 1; j <= ny; ++j) in.read_one(grid.yg(j), "grid y coordinate");
  grid.nx = nx;
  grid.ny = ny;
}

void write_grid_values(std::string_view file_name, const GridDefinition& grid,
                       const NodeValues& zg) {
  common::OutFile out(file_name);
  out.free(grid.nx, grid.ny);
  std::string line;
  for (int j = 1; j <= grid.ny; ++j) {
    line.clear();
    for (int i = 1; i <= grid.nx; ++i) {
      line += ' ';
      line += common::fmt_exp(zg(node_position(i, j, grid.nx)), 15, 7);
      if (i % values_per_line == 0 && i < grid.nx) {
        out.record(line);
        line.clear();
      }
    }
    out.record(line);
  }
  out.close();
}

std::string progress_record(int j, int ny, int width) {
  return "+Gridding..." + common::fmt_int(100LL * j / ny, width) + "%";
}

}  // namespace gridding
