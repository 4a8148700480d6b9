// idwgrid: inverse-distance weighting of scattered points onto a rectilinear grid.
//
// Console answers, one a line: point file, grid definition file, grid value file, the
// number of points nsel, the selection method (1 or 4 nearest points, 2 quadrants,
// 3 octants; 0 counts as 1) and the power of the inverse distances.
#include <unistd.h>

#include <charconv>
#include <iostream>

#include "common/error.h"
#include "common/program.h"
#include "gridding/distance_order.h"
#include "gridding/files.h"
#include "gridding/idwgrid/idwnode.h"
#include "gridding/sectors.h"

namespace {

std::string shortest(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

void idwgrid(common::Console& console) {
  common::TextInput answers = common::console_answers();
  const gridding::FileNames names = gridding::read_file_names(answers);
  int nsel = 0, method = 0;
  float power = 0;
  answers.read_one(nsel, "number of points nsel");
  answers.read_one(method, "selection method");
  answers.read_one(power, "power of the inverse distances");
  // A weight d^power with a negative power would grow with the distance.
  if (!(power >= 0)) {
    throw common::InputError(
        common::InputError::Kind::invalid,
        common::located(answers.name(), answers.line_number(),
                        "expected a power of 0 or more, found " + shortest(power)));
  }
  if (method == 0) method = gridding::method_nearest;

  gridding::Points points;
  gridding::read_points(names.points, points);
  gridding::GridDefinition grid;
  gridding::read_grid_definition(names.grid_definition, gridding::max_axis_idwgrid, grid);

  gridding::NodeValues zg;
  gridding::DistanceOrder order(points);
  gridding::estimate_grid(console, grid, gridding::progress_width_idwgrid, zg,
                          [&](int, int, float xp, float yp, float& zp) {
                            gridding::idwnode(order, nsel, xp, yp, zp, power, method);
                          });
  gridding::write_grid_values(names.grid_values, grid, zg);
}

}  // namespace

int main() {
  common::Console console(std::cout, isatty(0));
  return common::run_program("idwgrid", console, std::cerr, [&] { idwgrid(console); });
}
