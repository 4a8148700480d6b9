// transrun: transport of one dissolved substance in a given, fixed flow field by explicit
// finite differences.
#include <unistd.h>

#include <cmath>
#include <iostream>
#include <string>

#include "common/console.h"
#include "common/grid.h"
#include "common/program.h"
#include "common/textout.h"
#include "common/warning.h"
#include "transrun/coefficients.h"
#include "transrun/model.h"
#include "transrun/results.h"
#include "transrun/state.h"
#include "transrun/step.h"

namespace {

void run(common::Console& console) {
  const common::Warnings warn("transrun", std::cerr);
  transrun::State state;
  common::TextInput answers = common::console_answers();
  transrun::read_name_file(console, answers, state, warn);
  transrun::read_model(state, warn);
  transrun::prepare_border(state);
  transrun::prepare_transport(state, warn);
  transrun::show_time_step(console, state);
  transrun::advection_weights(state);
  transrun::loop_coefficients(state);

  common::OutFile btc =
      state.files.open(state.btc_file, common::OutFile::Delivery::within_a_second);
  transrun::write_breakthrough_header(btc, state);
  state.sim_time = 0;
  int unstable_from = 0;
  float unstable_day = 0;
  int time_beyond_from = 0;
  for (int step = 1; step <= state.nsteps; ++step) {
    transrun::transport_step(console, state);
    // An explicit step too long for the model makes the concentrations grow without bound
    // from one step to the next, until they are infinite and then not numbers.
    if (unstable_from == 0 && !common::all_finite(state.conc, state.nx, state.ny)) {
      unstable_from = step;
      unstable_day = state.sim_time;
    }
    // The breakthrough times are seconds in single precision: beyond about 3.9e33 days they
    // are infinite.
    if (time_beyond_from == 0 && !std::isfinite(state.time_sec)) time_beyond_from = step;
    btc.record(transrun::breakthrough_line(state));
  }
  btc.close();
  transrun::write_concentration_file(state);
  if (unstable_from > 0) {
    warn("from time step " + std::to_string(unstable_from) + " (day " +
         common::shortest(unstable_day) + ") on, concentrations are not finite (beyond "
         "single precision or not a number) in " + common::shown_file_name(state.btc_file) +
         " and " + common::shown_file_name(state.conc_file) +
         "; a shorter time step may keep the explicit steps stable");
  }
  if (time_beyond_from > 0) {
    std::string what = "from time step " + std::to_string(time_beyond_from) +
                       " on, the simulated time lies beyond single precision in seconds, "
                       "written as Infinity in " + common::shown_file_name(state.btc_file);
    // Whole steps of the rounded count can take the simulated time itself past the largest
    // single-precision number of days.
    if (!std::isfinite(state.sim_time)) {
      what += ", and at the end in days, written as Infinity in " +
              common::shown_file_name(state.conc_file);
    }
    warn(what + "; a shorter simulated period keeps it within");
  }
  transrun::tell_end_time(state, warn);
}

}  // namespace

int main() {
  common::Console console(std::cout, isatty(0));
  return common::run_program("transrun", console, std::cerr, [&] { run(console); });
}
