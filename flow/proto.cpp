/*
 * Writes the solver's progress panel to the console: each row is placed at column 18 of a fixed
 * screen row, 10 to 16, and recorded as its label followed by a value formatted twelve wide.
 */
#include "flow/proto.h"

#include "common/textout.h"

namespace flow {

namespace {
void panel_row(common::Console& console, int row, const char* label, const std::string& value) {
  common::locate(console, row, 18);
  console.record(std::string(label) + value);
}
}  // namespace

void proto(common::Console& console, const State& s) {
  using common::fmt_exp;
  using common::fmt_fixed;
  using common::fmt_int;
  panel_row(console, 10, "  PERIOD .......................  ", fmt_int(s.kper, 12));
  panel_row(console, 11, "  TIME STEP ....................  ", fmt_int(s.kstep, 12));
  panel_row(console, 12, "  OUTER ITERATION ..............  ", fmt_int(s.n_outer, 12));
  panel_row(console, 13, "  INNER ITERATION ..............  ", fmt_int(s.n_inner, 12));
  panel_row(console, 14, "  MAX. HEAD CHANGE...........[L]  ", fmt_exp(s.max_dh, 12, 4));
  panel_row(console, 15, "  HEAD CHANGE CRITERION......[L]  ", fmt_exp(s.head_crit, 12, 4));
  // The time row appears only in mode 1, with elapsed seconds turned into days, so 129600 s shows
  // as 1.500.
  if (s.mode == 1) {
    panel_row(console, 16, "  SIMULATION TIME ...........[D]  ",
              fmt_fixed(s.elapsed * days_per_second, 12, 3));
  }
}

}  // namespace flow
