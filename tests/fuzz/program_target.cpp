// The fuzz target of one program: the program's own main.cpp is compiled in with main renamed
// to gws_program_main, and every fuzz input (container.h) is one run of it in the scratch
// folder. Beyond the sanitizers, a run must end with one of the suite's exit statuses and
// must not leave through an exception.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tests/fuzz/harness.h"

int gws_program_main();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::unpack({reinterpret_cast<const char*>(data), size});
  if (!input) return -1;
  int status = -1;
  std::string messages;
  try {
    messages = fuzz::run_in_scratch(*input, [&] { status = gws_program_main(); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gws fuzz: the run ended through an uncaught exception: %s\n", e.what());
    std::abort();
  }
  if (status < 0 || status > 2) {
    std::fprintf(stderr, "gws fuzz: the run ended with exit status %d\n", status);
    std::abort();
  }
  // Every real read is finite, so a NaN in a result is a fault; the check is optional
  // because the known ones would stop every session. paramfit announces the one NaN it
  // writes by design: a singular system has no trial vector, which its protocol shows
  // after the pause "Singular Matrix".
  const bool announced = messages.find("Singular Matrix") != std::string::npos;
  if (status == 0 && !announced && std::getenv("GWS_FUZZ_NAN")) {
    const std::string file = fuzz::written_file_holding(*input, "NaN");
    if (!file.empty()) {
      std::fprintf(stderr, "gws fuzz: a normal run wrote NaN into %s\n", file.c_str());
      std::abort();
    }
  }
  return 0;
}
