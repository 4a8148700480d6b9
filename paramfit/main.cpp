// paramfit: calibration of a steady flow model against observed heads by the
// Levenberg-Marquardt method.
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>

#include "common/console.h"
#include "common/program.h"
#include "paramfit/driver.h"

int main() {
  common::Console console(std::cout, isatty(0));
  // The solver panel changes after every inner iteration; a few updates a second suffice.
  console.set_flush_interval(std::chrono::milliseconds(200));
  return common::run_program("paramfit", console, std::cerr, [&] {
    auto state = std::make_unique<paramfit::State>();
    auto answers = common::console_answers(std::cin);
    paramfit::Terminal terminal{console, answers, std::cerr, std::cin,
                                common::pause_is_interactive()};
    auto protocol = paramfit::prepare(terminal, *state);
    paramfit::calibrate(terminal, *state, *protocol);
  });
}
