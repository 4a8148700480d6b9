#include <iostream>
#include <memory>
#include <sstream>

#include "common/textin.h"
#include "gridding/files.h"
#include "tests/fuzz/program.h"

namespace fuzz {

// About 45 million node-point pairs a second; no grid and point file of the capacities
// ask for more.
const double work_cap = 6e8;

bool holds_file_names(const Container&, const File&) { return false; }

// Every node looks at every point (distances, sectors); the triangulation of tringrid
// compares the points pairwise.
double work_of(const Container& input) {
  return read_work(input, [] {
    common::TextInput answers(std::cin, "console answer");
    const gridding::FileNames names = gridding::read_file_names(answers);
    const auto points = std::make_unique<gridding::Points>();
    const auto grid = std::make_unique<gridding::GridDefinition>();
    std::ostringstream discarded;
    gridding::read_points(names.points, *points, common::Warnings("idwgrid", discarded));
    gridding::read_grid_definition(names.grid_definition, gridding::max_axis, *grid);
    const double npts = points->npts;
    return static_cast<double>(grid->nx) * grid->ny * npts + npts * npts;
  });
}

}  // namespace fuzz
