#include <iostream>
#include <memory>

#include "common/textin.h"
#include "fieldgen/routines.h"
#include "fieldgen/state.h"
#include "tests/fuzz/program.h"

namespace fuzz {

// About 45 million cell updates (modes included) a second.
const double work_cap = 5e8;

bool holds_file_names(const Container&, const File&) { return false; }

// A correlated realization sums 500 Fourier modes at every cell, an uncorrelated one draws
// one number per cell; its file costs about as much as 2000 cells more.
double work_of(const Container& input) {
  return read_work(input, [] {
    common::TextInput answers(std::cin, "console answer");
    const auto s = std::make_unique<fieldgen::State>();
    fieldgen::read_answers(answers, *s);
    const bool correlated = s->corr_x != 0 && s->corr_y != 0;
    return static_cast<double>(s->nreal > 0 ? s->nreal : 0) *
           (static_cast<double>(s->nx) * s->ny * (correlated ? 500 : 1) + 2000);
  });
}

}  // namespace fuzz
