/*
 * Writes the two result files: main writes the breakthrough header before the time loop, one
 * breakthrough line after each step, and the concentration file once after the loop.
 */
#include "transrun/results.h"

namespace transrun {

namespace {

// A value of a breakthrough line: 0.ddddddddddE+dd in 18 characters and two blanks.
std::string btc_field(float value) { return common::fmt_frac_exp(value, 18, 10) + "  "; }

}  // namespace

void write_breakthrough_header(common::OutFile& file, const State& s) {
  file.free("ZEBDATA-3");
  for (int k = 1; k <= btc_cells; ++k) file.free(s.btc_col(k), s.btc_row(k));
}

std::string breakthrough_line(const State& s) {
  std::string line = btc_field(s.time_sec);
  // read_model allows breakthrough cells on the ring (0..nx+1), whose concentration the time loop
  // never writes.
  for (int k = 1; k <= btc_cells; ++k) line += btc_field(s.conc(s.btc_col(k), s.btc_row(k)));
  return line;
}

void write_concentration_file(State& s) {
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      // Any transport flag other than 1 gives missing_conc, whatever conc holds.
      s.conc_out(i, j) = s.transport_flag(i, j) == 1 ? s.conc(i, j) : missing_conc;
    }
  }
  common::OutFile file = s.files.open(s.conc_file);
  file.free("ZEBDATA-4");
  file.free(s.sim_time);
  file.free(s.nx);
  file.free(s.ny);
  for (int i = 1; i <= s.nx; ++i) file.free(s.delx(i));
  for (int j = 1; j <= s.ny; ++j) file.free(s.dely(j));
  // One free record per row, usable for float and int grids alike.
  auto write_rows = [&](const auto& grid) {
    for (int j = 1; j <= s.ny; ++j) {
      common::FreeRecord row;
      for (int i = 1; i <= s.nx; ++i) row << grid(i, j);
      file.record(row.str());
    }
  };
  write_rows(s.conc_out);
  write_rows(s.boundary_flag);
  write_rows(s.mass_in);
  file.close();
}

}  // namespace transrun
