// transrun's model target: a transport model of up to 6 by 6 cells, every number chosen
// by the fuzzer's bytes. The empty input gives a plume of 5 by 4 cells from a column of
// fixed concentration, with the time step from the stability limits.
#include "tests/fuzz/model.h"

namespace fuzz {

namespace {

std::string line(double value, const char* comment) {
  return text(value) + "   " + comment + "\n";
}

// Flags of a grid: `usual` everywhere, `first` in column 1, or a flag per cell.
std::string flag_grid(Numbers& n, int nx, int ny, int usual, int first,
                      std::initializer_list<int> options) {
  const int pattern = n.below(3);
  return GridText(nx, ny)([&](int i, int) {
    if (pattern == 0) return text(i == 1 ? first : usual);
    if (pattern == 1) return text(n.choose(options));
    return text(usual);
  });
}

}  // namespace

Container make_input(Numbers& n) {
  constexpr bool single = true;
  std::string out = "'fuzz plume'\n";
  out += line(n.real(10.0, Sign::any, single), "longitudinal dispersivity");
  out += line(n.real(1.0, Sign::any, single), "transverse dispersivity");
  out += line(n.real(1e-4, Sign::non_negative, single), "diffusion coefficient");
  // A negative decay rate gives a negative decay limit, which the whole-input target
  // reaches; here it would only end most runs with that input error.
  out += line(n.real(1e-3, Sign::non_negative, single), "decay rate");
  out += line(n.real(1.0, Sign::positive, single), "retardation factor");
  // Time-step control: 0 the stability limits, above 0 a largest step, below 0 a fixed step.
  // A chosen step comes with a simulated time of a few such steps; with the limits, whose
  // step the values decide, the time is chosen on its own.
  const int step_mode = n.below(3);
  const double step = n.real(1.0, Sign::positive, single);
  const double time = step_mode == 0 ? n.real(30.0, Sign::positive, single)
                                     : step * (1 + n.below(40));
  out += line(time, "simulated days");
  out += line(step_mode == 0 ? 0.0 : step_mode == 1 ? step : -step, "time-step control");
  out += line(n.choose({2, 1, 1, 2, 0, 3}), "advection weighting");
  const int nx = n.choose({5, 1, 2, 3, 4, 6}), ny = n.choose({4, 1, 2, 3, 5, 6});
  for (int k = 1; k <= 3; ++k) {
    out += line((1 + k + n.below(nx + 2)) % (nx + 2), "breakthrough column");
    out += line((1 + n.below(ny + 2)) % (ny + 2), "breakthrough row");
  }
  out += line(nx, "columns");
  out += line(ny, "rows");
  for (int i = 1; i <= nx; ++i) out += line(n.real(10.0, Sign::positive, single), "width");
  for (int j = 1; j <= ny; ++j) out += line(n.real(10.0, Sign::positive, single), "height");
  // Flow boundary flags: 1 active, below 0 a fixed concentration, 0 inactive.
  out += flag_grid(n, nx, ny, 1, -1, {1, 1, 1, -1, 0, 2});
  const int start = n.below(3);
  out += GridText(nx, ny)([&](int i, int) {
    if (start == 0) return std::string(i == 1 ? "100" : "0");
    if (start == 1) return text(n.real(1.0, Sign::non_negative, single));
    return std::string("0");
  });
  out += sparse_grid(n, nx, ny, 10.0, Sign::any, single);              // mass inflow
  out += real_grid(n, nx, ny, 10.0, Sign::positive, single);           // thickness
  out += real_grid(n, nx, ny, 0.3, Sign::positive, single);            // porosity
  out += real_grid(n, nx, ny, 1e-6, Sign::any, single);                // qx per second
  out += real_grid(n, nx, ny, 1e-7, Sign::any, single);                // qy per second
  out += sparse_grid(n, nx, ny, 1.0, Sign::non_negative, single);      // source concentration
  out += flag_grid(n, nx, ny, 1, 1, {1, 1, 1, 0});                     // transport flags
  return {"names.txt\n",
          {{"names.txt", "model.dat\nmodel.btc\nmodel.con\n"}, {"model.dat", out}}};
}

}  // namespace fuzz
