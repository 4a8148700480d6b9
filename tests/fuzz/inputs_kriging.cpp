#include <iostream>
#include <memory>
#include <sstream>

#include "common/textin.h"
#include "gridding/files.h"
#include "gridding/kriging/answers.h"
#include "tests/fuzz/program.h"

namespace fuzz {

// About 35 million units a second.
const double work_cap = 3.5e8;

bool holds_file_names(const Container&, const File&) { return false; }

// Every node looks at every point and solves a system of its neighbours, about nnb^3
// operations.
double work_of(const Container& input) {
  return read_work(input, [] {
    common::TextInput answers(std::cin, "console answer");
    const kriging::Answers a = kriging::read_answers(answers);
    const auto points = std::make_unique<gridding::Points>();
    const auto grid = std::make_unique<gridding::GridDefinition>();
    std::ostringstream discarded;
    gridding::read_points(a.files.points, *points, common::Warnings("kriging", discarded));
    gridding::read_grid_definition(a.files.grid_definition, gridding::max_axis, *grid);
    const double nnb = kriging::neighbour_count(a, points->npts, answers.name());
    return static_cast<double>(grid->nx) * grid->ny * (points->npts + nnb * nnb * nnb);
  });
}

}  // namespace fuzz
