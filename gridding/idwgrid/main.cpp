// idwgrid: inverse-distance weighting of scattered points onto a rectilinear grid.
//
// Console answers, one a line: point file, grid definition file, grid value file, the
// number of points nsel, the selection method (1 or 4 nearest points, 2 quadrants,
// 3 octants; 0 counts as 1) and the power of the inverse distances.
#include <unistd.h>

#include <iostream>

#include "common/error.h"
#include "common/program.h"
#include "common/warning.h"
#include "gridding/distance_order.h"
#include "gridding/files.h"
#include "gridding/idwgrid/idwnode.h"
#include "gridding/nodes_left.h"
#include "gridding/sectors.h"

namespace {

// Why nodes got no estimate.
std::string no_estimate_reason(int nsel, int method, int npts) {
  if (method < gridding::method_nearest || method > gridding::method_nearest_uncapped) {
    return "for selection method " + std::to_string(method) + ", which is not 1 to 4";
  }
  if (nsel <= 0) return "for nsel " + std::to_string(nsel) + ", which takes no point";
  if (npts == 0) return "for a point file without points";
  return "for want of a selected point with a finite weight";
}

void idwgrid(common::Console& console, std::ostream& err) {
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
                        "expected a power of 0 or more, found " + common::shortest(power)));
  }
  if (method == 0) method = gridding::method_nearest;

  const common::Warnings warn("idwgrid", err);
  gridding::Points points;
  gridding::read_points(names.points, points, warn);
  gridding::GridDefinition grid;
  gridding::read_grid_definition(names.grid_definition, gridding::max_axis_idwgrid, grid);

  gridding::NodeValues zg;
  gridding::DistanceOrder order(points);
  long long left = 0;
  gridding::estimate_grid(console, grid, gridding::progress_width_idwgrid, zg,
                          [&](int, int, float xp, float yp, float& zp) {
                            if (!gridding::idwnode(order, nsel, xp, yp, zp, power, method)) {
                              ++left;
                            }
                          });
  gridding::write_grid_values(names.run_files.open(names.grid_values), grid, zg);
  gridding::report_nodes_left(console, warn, left,
                              no_estimate_reason(nsel, method, points.npts));
}

}  // namespace

int main() {
  common::Console console(std::cout, isatty(0));
  return common::run_program("idwgrid", console, std::cerr,
                             [&] { idwgrid(console, std::cerr); });
}
