/*
 * Console screens: a cleared screen with a title, and the PCG solver panel that the model run's
 * inner iterations redraw.
 */
#include "paramfit/panel.h"

#include <string>

#include "common/textout.h"

namespace paramfit {

void frame(common::Console& console, std::string_view title) {
  common::cls(console);
  common::locate(console, 2, 27);
  // Titles longer than 36 characters are cut.
  console.record(title.substr(0, 36));
}

void proto(common::Console& console, const flow::State& f) {
  auto row = [&](int r, const std::string& text) {
    common::locate(console, r, 20);
    console.record(text);
  };
  // Five rows, 16 to 20, start at column 20, with each value in a ten-character field.
  row(16, "Information from the PCG solver:");
  row(17, "Outer iteration ................  " + common::fmt_int(f.n_outer, 10));
  row(18, "Inner iteration ................  " + common::fmt_int(f.n_inner, 10));
  row(19, "Max. head change.............[L]  " + common::fmt_exp(f.max_dh, 10, 4));
  row(20, "Head change criterion........[L]  " + common::fmt_exp(f.head_crit, 10, 4));
}

}  // namespace paramfit
