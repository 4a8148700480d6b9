// kriging: estimates a value at every node of a rectilinear grid from scattered points by
// ordinary kriging with one of five variogram models.
//
// Answers on standard input, one per line: point file, grid definition file, grid value
// file, nsel, method, two unused reals, model, slope, expo, range, nugget. The only
// console output is the progress line.
#include <unistd.h>

#include <iostream>
#include <memory>

#include "common/console.h"
#include "common/program.h"
#include "common/warning.h"
#include "gridding/files.h"
#include "gridding/kriging/answers.h"
#include "gridding/kriging/exact_hit.h"
#include "gridding/kriging/node.h"
#include "gridding/nodes_left.h"

namespace {

void run(common::Console& console, common::TextInput& input, std::ostream& err) {
  const kriging::Answers answers = kriging::read_answers(input);

  const common::Warnings warn("kriging", err);
  const auto points = std::make_unique<gridding::Points>();
  gridding::read_points(answers.files.points, *points, warn);
  const auto grid = std::make_unique<gridding::GridDefinition>();
  gridding::read_grid_definition(answers.files.grid_definition, gridding::max_axis, *grid);

  // Fixed for the whole run: the size of every node's system and the sill.
  const int nnb = kriging::neighbour_count(answers, points->npts, input.name());
  kriging::Variogram variogram = answers.variogram;
  variogram.sill = kriging::cmean(points->npts, points->z).variance;

  const kriging::HitIndex hits(points->npts, points->x, points->y, grid->nx, grid->xg,
                               grid->ny, grid->yg);
  const auto order = std::make_unique<gridding::DistanceOrder>(*points);
  const auto work = std::make_unique<kriging::NodeWork>(*order, answers, nnb, variogram);
  const auto zg = std::make_unique<gridding::NodeValues>();
  long long singular = 0, not_finite = 0;
  gridding::estimate_grid(console, *grid, gridding::progress_width, *zg,
                          [&](int i, int j, float xp, float yp, float& zp) {
                            if (const int p = hits.hit(i, j)) {
                              zp = points->z(p);
                              return;
                            }
                            switch (work->estimate(xp, yp, zp)) {
                              case kriging::NodeWork::Outcome::estimated: break;
                              case kriging::NodeWork::Outcome::singular: ++singular; break;
                              case kriging::NodeWork::Outcome::not_finite: ++not_finite; break;
                            }
                          });
  const gridding::FileNames& names = answers.files;
  gridding::write_grid_values(names.run_files.open(names.grid_values), *grid, *zg);

  // A node without an estimate keeps 0.0.
  gridding::report_nodes_left(console, warn, singular, "for a singular kriging system");
  gridding::report_nodes_left(console, warn, not_finite,
                              "for a kriging system or estimate beyond single precision "
                              "(variogram values or data values extremely large)");
}

}  // namespace

int main() {
  common::Console console(std::cout, isatty(0));
  return common::run_program("kriging", console, std::cerr, [&] {
    common::TextInput input = common::console_answers();
    run(console, input, std::cerr);
  });
}
