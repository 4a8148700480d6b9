#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

#include "common/console.h"
#include "common/error.h"
#include "common/textin.h"
#include "common/warning.h"
#include "transrun/coefficients.h"
#include "transrun/model.h"
#include "transrun/state.h"
#include "tests/fuzz/program.h"
#include "tests/fuzz/transport_steps.h"

namespace fuzz {

// About a million cell updates a second.
const double work_cap = 1e7;

bool holds_file_names(const Container& input, const File& file) {
  return named_in_answers(input, file.name);
}

TransportSteps transport_steps(const Container& input) {
  TransportSteps steps;
  read_work(input, [&steps] {
    std::ostringstream discarded;
    common::Console console(discarded);
    common::TextInput answers(std::cin, "console answer");
    const common::Warnings warn("transrun", discarded);
    const auto s = std::make_unique<transrun::State>();
    transrun::read_name_file(console, answers, *s, warn);
    transrun::read_model(*s, warn);
    transrun::prepare_border(*s);
    steps.cells = s->nx * s->ny;
    try {
      transrun::prepare_transport(*s, warn);
      steps.runs = true;
      steps.nsteps = s->nsteps;
    } catch (const common::InputError&) {
      // no run; the step is known all the same unless it is not a positive number
    }
    if (s->dt > 0 && std::isfinite(s->dt)) steps.dt = s->dt;
    return 0.0;
  });
  return steps;
}

// Every time step updates every cell once and writes its breakthrough line and panel line,
// which cost about as much as 20 cells.
double work_of(const Container& input) {
  const TransportSteps steps = transport_steps(input);
  return steps.runs ? static_cast<double>(steps.nsteps) * (steps.cells + 20) : 0;
}

}  // namespace fuzz
