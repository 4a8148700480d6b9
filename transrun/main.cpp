// transrun: transport of one dissolved substance in a given, fixed flow field by explicit
// finite differences.
#include <unistd.h>

#include <iostream>

#include "common/console.h"
#include "common/program.h"
#include "common/textout.h"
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
  transrun::read_model(state);
  transrun::prepare_border(state);
  transrun::prepare_transport(state, warn);
  transrun::show_time_step(console, state);
  transrun::advection_weights(state);
  transrun::loop_coefficients(state);

  common::OutFile btc(state.btc_file);
  transrun::write_breakthrough_header(btc, state);
  state.sim_time = 0;
  for (int step = 1; step <= state.nsteps; ++step) {
    transrun::transport_step(console, state);
    btc.record(transrun::breakthrough_line(state));
  }
  btc.close();
  transrun::write_concentration_file(state);
}

}  // namespace

int main() {
  common::Console console(std::cout, isatty(0));
  return common::run_program("transrun", console, std::cerr, [&] { run(console); });
}
