#include "tests/fuzz/target.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "common/error.h"
#include "tests/fuzz/check.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/program.h"

namespace fuzz {

double read_work(const Container& input, const std::function<double()>& read) {
  double work = 0;
  run_in_scratch(input, [&] {
    try {
      work = read();
    } catch (const common::InputError&) {
    }
  });
  return work;
}

bool within_work_cap(const Container& input, double cap) {
  const double work = work_of(input);
  const char* cap_set = std::getenv("GWS_FUZZ_WORK_CAP");
  const bool within = work <= (cap_set ? std::atof(cap_set) : cap);
  if (std::getenv("GWS_FUZZ_VERBOSE")) {
    std::fprintf(stderr, "gws fuzz: the run asks for %.3g cell or node updates%s\n", work,
                 within ? "" : ", beyond the cap: skipped");
  }
  return within;
}

void run_and_check(const Container& input, int (*program_main)(), const std::string& program) {
  Run run{program, -1, {}, {}};
  try {
    run.messages = run_in_scratch(input, [&] { run.status = program_main(); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gws fuzz: the run ended through an uncaught exception: %s\n", e.what());
    std::abort();
  }
  if (run.status < 0 || run.status > 2) {
    std::fprintf(stderr, "gws fuzz: the run ended with exit status %d\n", run.status);
    std::abort();
  }
  // Every real read is finite, so a value that is not finite in a result is a fault unless
  // the run explains it. The check is switched on by the environment, as it costs a read of
  // every file written.
  if (run.status != 2 && std::getenv("GWS_FUZZ_NAN")) {
    run.written = written_files(input);
    const std::string where = unexplained_non_finite(run);
    if (!where.empty()) {
      std::fprintf(stderr,
                   "gws fuzz: a run with exit status %d wrote a value that is not finite: %s\n",
                   run.status, where.c_str());
      std::abort();
    }
  }
}

}  // namespace fuzz
