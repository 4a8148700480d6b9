// Times paramfit's model run on the benchmark model: one cold run from the initial heads,
// then runs that each start from the heads the run before left, with one zone changed by
// 1% as in the forward differences of the optimizer.
// Usage: model_run_bench <folder with model.dat, zones.dat> [runs per block] [precond]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/console.h"
#include "common/topology.h"
#include "paramfit/inputs.h"
#include "paramfit/model_reader.h"
#include "paramfit/model_run.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: model_run_bench <folder> [runs]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int runs = argc > 2 ? std::stoi(argv[2]) : 40;
  auto state = std::make_unique<paramfit::State>();
  paramfit::State& s = *state;
  s.flow.big_val = flow::big_value;
  const common::Warnings warn("model_run_bench", std::cerr);
  auto model = common::TextInput::open_required(folder + "/model.dat");
  paramfit::inputm(model, s, 0, &warn);
  auto zones = common::TextInput::open_required(folder + "/zones.dat");
  paramfit::read_zone_file(s, zones, warn);
  paramfit::build_start_vector(s);
  s.flow.max_outer = 30;
  s.flow.max_inner = 0;
  s.flow.head_crit = 1e-5;
  s.settings.precond = argc > 3 ? std::stoi(argv[3]) : 1;
  s.resid_thick = 1;
  paramfit::apply_setting_defaults(s);
  common::point(s.flow.nbr, s.flow.nx, s.flow.ny);

  std::ofstream null_out("/dev/null");
  common::Console console(null_out);
  console.set_flush_interval(std::chrono::milliseconds(200));
  std::istringstream no_answers;
  common::TextInput answers(no_answers, "console answer");
  paramfit::Terminal terminal{console, answers, std::cerr, no_answers, false};

  paramfit::Vector par, heads;
  for (int k = 1; k <= s.npar; ++k) par(k) = s.par_start(k);
  using clock = std::chrono::steady_clock;
  auto t0 = clock::now();
  paramfit::result(terminal, s, par, heads, warn);
  const double cold = std::chrono::duration<double, std::milli>(clock::now() - t0).count();

  // The machine is shared: the best of five blocks of runs is the figure.
  double best = 1e30;
  for (int block = 0; block < 5; ++block) {
    t0 = clock::now();
    for (int r = 1; r <= runs; ++r) {
      paramfit::Vector perturbed = par;
      const int j = (r - 1) % s.npar + 1;
      perturbed(j) = par(j) * 1.01;
      paramfit::result(terminal, s, perturbed, heads, warn);
    }
    const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    if (ms / runs < best) best = ms / runs;
  }
  std::printf("%-30s %10.2f ms\n", "cold run from initial heads", cold);
  std::printf("%-30s %10.2f ms  (best of 5 blocks of %d runs)\n", "warm-started run", best, runs);
  return 0;
}
