#include <iostream>
#include <optional>

#include "common/textin.h"
#include "tests/fuzz/model_header.h"
#include "tests/fuzz/program.h"

namespace fuzz {

// About 7 million cell updates of the solver a second.
const double work_cap = 7e7;

bool holds_file_names(const Container& input, const File& file) {
  return named_in_answers(input, file.name);
}

// Every time step solves with at most max_outer outer iterations of max_inner + 1 inner
// ones, each a few sweeps over the cells.
double work_of(const Container& input) {
  return read_work(input, [] {
    common::TextInput answers(std::cin, "console answer");
    std::optional<common::TextInput> names;
    while (!names) names = common::TextInput::open(answers.read_file_name(80, "name file"));
    const std::string model_name = names->read_file_name(80, "model file");
    const std::string solver_name = names->read_file_name(80, "solver-control file");
    int max_outer = 0, max_inner = 0;
    if (auto solver = common::TextInput::open(solver_name)) {
      solver->read_one(max_outer, "maximum outer iterations");
      solver->read_one(max_inner, "maximum inner iterations");
    }
    auto model = common::TextInput::open(model_name);
    if (!model) return 0.0;
    const ModelHeader h = read_model_header(*model);
    const double steps = h.nper > 0 && h.nstep > 0 ? static_cast<double>(h.nper) * h.nstep : 0;
    return steps * solve_work(static_cast<double>(h.nx) * h.ny, max_outer, max_inner);
  });
}

}  // namespace fuzz
