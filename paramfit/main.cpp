// paramfit: calibration of a steady flow model against observed heads by the
// Levenberg-Marquardt method.
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>

#include "common/console.h"
#include "common/program.h"
#include "common/warning.h"
#include "paramfit/driver.h"

int main() {
  common::Console console(std::cout, isatty(0));
  // The solver panel changes after every inner iteration; a few updates a second suffice.
  console.set_flush_interval(std::chrono::milliseconds(200));
  // Warnings wait for the end of the run: the panel's clearing of the screen would wipe
  // earlier ones from a terminal.
  std::ostringstream warnings;
  const int status = common::run_program("paramfit", console, std::cerr, [&] {
    auto state = std::make_unique<paramfit::State>();
    auto answers = common::console_answers(std::cin);
    paramfit::Terminal terminal{console, answers, std::cerr, std::cin,
                                common::pause_is_interactive()};
    const common::Warnings warn("paramfit", warnings);
    auto protocol = paramfit::prepare(terminal, *state, warn);
    paramfit::calibrate(terminal, *state, *protocol, warn);
  });
  std::cerr << warnings.str() << std::flush;
  return status;
}
