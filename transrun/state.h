// The data of one transport run: the transport model as read, the quantities derived from
// it before the time loop, and the concentrations of the loop. Values are stored in single
// precision; every expression is evaluated in double precision and rounded where it is
// stored.
#pragma once

#include <string>

#include "common/grid.h"
#include "common/run_files.h"

namespace transrun {

// Capacities: model cells 1..150 in both directions, with a border ring of index 0 and
// nx + 1 (ny + 1) around them.
inline constexpr int max_cols = 150;
inline constexpr int max_rows = 150;
inline constexpr int ring_hi = max_cols + 1;
inline constexpr int btc_cells = 3;

inline constexpr double seconds_per_day = 86400.0;
inline constexpr float missing_conc = -9999.0f;  // cells outside transport in the result file

// Cell grids (i, j), i = column, with the ring. An x-face value at column i belongs to the
// face between columns i and i + 1, a y-face value at row j to the face between rows j and
// j + 1.
using Grid = common::Array2<float, 0, ring_hi>;
using FlagGrid = common::Array2<int, 0, ring_hi>;
using Widths = common::Array1<float, 0, ring_hi>;
using DoubleGrid = common::Array2<double, 0, ring_hi>;
using ModeGrid = common::Array2<unsigned char, 0, ring_hi>;

// What a time step does with a cell, and which of its dispersion terms count.
enum CellMode : unsigned char {
  cell_cleared = 0,   // outside the updated cells: 0 after a step
  cell_fixed = 1,     // fixed concentration: keeps its value
  cell_updated = 2,   // updated by the explicit scheme
  cross_terms = 4,    // all eight neighbours in transport: cross dispersion counts
  closed_im = 8,      // faces closed to dispersion towards i - 1, i + 1, j - 1, j + 1
  closed_ip = 16,
  closed_jm = 32,
  closed_jp = 64,
};
inline constexpr unsigned char cell_kind = 3;  // the bits of cleared, fixed or updated

struct State {
  // Name file: transport model, breakthrough and concentration file names (fields of
  // 80 characters, longer names whole).
  std::string model_file;
  std::string btc_file;
  std::string conc_file;
  common::RunFiles files;  // what the run reads and writes; its outputs open from here

  // Transport model file: scalars.
  std::string trans_title;  // 30 characters, never used
  float alpha_l = 0;        // longitudinal dispersivity (length)
  float alpha_t = 0;        // transverse dispersivity (length)
  float diff_coef = 0;      // molecular diffusion (length^2 per day)
  float decay_rate = 0;     // first-order decay (per day)
  float retard = 0;         // retardation factor
  float total_time = 0;     // simulated period (days)
  float step_ctrl = 0;      // 0 stability limits, > 0 also at most this, < 0 fixed step (days)
  int weighting = 0;        // advection: 1 upstream, 2 central, otherwise both weights 0
  common::Array1<int, 1, btc_cells> btc_col;
  common::Array1<int, 1, btc_cells> btc_row;
  int nx = 0;
  int ny = 0;

  // Transport model file: widths and grids.
  Widths delx;
  Widths dely;
  FlagGrid boundary_flag;   // 1 active, negative fixed concentration, 0 inactive
  Grid conc;                // concentration: initial on input, current during the run
  Grid mass_in;             // mass added per day
  Grid thickness;           // saturated thickness
  Grid porosity;            // effective porosity
  Grid qx;                  // specific discharge per second as read; face flow per day later
  Grid qy;
  Grid src_conc;            // concentration of the water a source adds
  FlagGrid transport_flag;  // 1 the cell takes part in transport

  // Fixed for the run: face velocities, dispersion tensor at the faces, net outflows.
  Grid face_vx;
  Grid face_vy;
  Grid dxx;  // normal and cross terms at the x-faces
  Grid dxy;
  Grid dyy;  // normal and cross terms at the y-faces
  Grid dyx;
  Grid qnet;  // net water outflow of the cell (volume per day)
  float dt = 0;  // time step (days)
  int nsteps = 0;

  // Time loop.
  Grid w_im;  // advection weights of the faces towards i - 1, i + 1, j - 1, j + 1
  Grid w_ip;
  Grid w_jm;
  Grid w_jp;
  Grid conc_new;
  // Products of the step that stay fixed for the run, worked out once in double precision:
  // dispersive conductance of each face (dxx dely (m + m') / (delx + delx') at the x-face,
  // likewise at the y-face), cross conductance (dxy (m + m') / 8), the reciprocal of each
  // cell's volume factor, and the cell's mode.
  DoubleGrid disp_x;
  DoubleGrid disp_y;
  DoubleGrid cross_x;
  DoubleGrid cross_y;
  DoubleGrid inv_volume;
  ModeGrid mode;
  float sim_time = 0;  // days, a running single-precision sum of dt
  float time_sec = 0;

  // Concentration file.
  Grid conc_out;
};

// A result evaluated in double precision, rounded where it is stored.
inline float store(double value) { return static_cast<float>(value); }

// Water and solute held per unit concentration in cell (i, j): retardation slows every
// transport term of the cell but not its decay.
inline float volume_factor(const State& s, int i, int j) {
  return store(static_cast<double>(s.retard) * s.porosity(i, j) * s.delx(i) *
               s.thickness(i, j) * s.dely(j));
}

}  // namespace transrun
