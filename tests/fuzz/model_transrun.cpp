// transrun's model target: a transport model of up to 6 by 6 cells, every number chosen
// by the fuzzer's bytes, and a simulated time of up to 40 of the time steps that the model
// gives. The empty input gives a plume of 5 by 4 cells from a column of fixed
// concentration, with the time step from the stability limits.
#include "tests/fuzz/model.h"
#include "tests/fuzz/transport_steps.h"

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
  std::string head = "'fuzz plume'\n";
  head += line(n.real(10.0, Sign::any, single), "longitudinal dispersivity");
  head += line(n.real(1.0, Sign::any, single), "transverse dispersivity");
  head += line(n.real(1e-4, Sign::non_negative, single), "diffusion coefficient");
  // A negative decay rate gives a negative decay limit, which the whole-input target
  // reaches; here it would only end most runs with that input error.
  head += line(n.real(1e-3, Sign::non_negative, single), "decay rate");
  head += line(n.real(1.0, Sign::positive, single), "retardation factor");
  // Time-step control: 0 the stability limits, above 0 a largest step, below 0 a fixed step.
  const int step_mode = n.below(3);
  const double step = n.real(1.0, Sign::positive, single);
  const int steps = 1 + n.below(40);
  std::string tail;
  tail += line(step_mode == 0 ? 0.0 : step_mode == 1 ? step : -step, "time-step control");
  tail += line(n.choose({2, 1, 1, 2, 0, 3}), "advection weighting");
  const int nx = n.choose({5, 1, 2, 3, 4, 6}), ny = n.choose({4, 1, 2, 3, 5, 6});
  for (int k = 1; k <= 3; ++k) {
    tail += line((1 + k + n.below(nx + 2)) % (nx + 2), "breakthrough column");
    tail += line((1 + n.below(ny + 2)) % (ny + 2), "breakthrough row");
  }
  tail += line(nx, "columns");
  tail += line(ny, "rows");
  for (int i = 1; i <= nx; ++i) tail += line(n.real(10.0, Sign::positive, single), "width");
  for (int j = 1; j <= ny; ++j) tail += line(n.real(10.0, Sign::positive, single), "height");
  // Flow boundary flags: 1 active, below 0 a fixed concentration, 0 inactive.
  tail += flag_grid(n, nx, ny, 1, -1, {1, 1, 1, -1, 0, 2});
  const int start = n.below(3);
  tail += GridText(nx, ny)([&](int i, int) {
    if (start == 0) return std::string(i == 1 ? "100" : "0");
    if (start == 1) return text(n.real(1.0, Sign::non_negative, single));
    return std::string("0");
  });
  tail += sparse_grid(n, nx, ny, 10.0, Sign::any, single);              // mass inflow
  tail += real_grid(n, nx, ny, 10.0, Sign::positive, single);           // thickness
  tail += real_grid(n, nx, ny, 0.3, Sign::positive, single);            // porosity
  tail += real_grid(n, nx, ny, 1e-6, Sign::any, single);                // qx per second
  tail += real_grid(n, nx, ny, 1e-7, Sign::any, single);                // qy per second
  tail += sparse_grid(n, nx, ny, 1.0, Sign::non_negative, single);      // source concentration
  tail += flag_grid(n, nx, ny, 1, 1, {1, 1, 1, 0});                     // transport flags

  // The simulated time spans the chosen number of steps of the time step that the model
  // gives; a model without one keeps a time of that many chosen steps.
  Container input{"names.txt\n",
                  {{"names.txt", "model.dat\nmodel.btc\nmodel.con\n"},
                   {"model.dat", head + line(1.0, "simulated days") + tail}}};
  const float dt = transport_steps(input).dt;
  input.files[1].contents =
      head + line(inside_type((dt > 0 ? dt : step) * steps, true), "simulated days") + tail;
  return input;
}

}  // namespace fuzz
