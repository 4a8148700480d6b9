#include <iostream>
#include <sstream>

#include "common/console.h"
#include "common/textin.h"
#include "common/warning.h"
#include "transrun/coefficients.h"
#include "transrun/model.h"
#include "transrun/state.h"
#include "tests/fuzz/program.h"

namespace fuzz {

// About a million cell updates a second.
const double work_cap = 1e7;

bool holds_file_names(const Container& input, const File& file) {
  return named_in_answers(input, file.name);
}

// Every time step updates every cell once and writes its breakthrough line and panel line,
// which cost about as much as 20 cells; the number of steps follows from the limits of
// the time step, which need the whole model.
double work_of(const Container& input) {
  return read_work(input, [] {
    std::ostringstream discarded;
    common::Console console(discarded);
    common::TextInput answers(std::cin, "console answer");
    const auto s = std::make_unique<transrun::State>();
    transrun::read_name_file(console, answers, *s);
    transrun::read_model(*s);
    transrun::prepare_border(*s);
    transrun::prepare_transport(*s, common::Warnings("transrun", discarded));
    return static_cast<double>(s->nsteps) * (s->nx * s->ny + 20);
  });
}

}  // namespace fuzz
