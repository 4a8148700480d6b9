// The program-wide records of the flow model, shared by the routines of flowrun.
#pragma once

#include <string>

#include "common/grid.h"
#include "common/run_files.h"
#include "common/topology.h"

namespace flow {

// Capacities.
inline constexpr int max_cols = 151;
inline constexpr int max_rows = 151;
inline constexpr int max_cells = common::max_cells;  // 22,801
inline constexpr int max_wells = 100;
inline constexpr int max_periods = 24;
inline constexpr int max_ts_points = 45;
inline constexpr int hydrograph_cells = 3;
inline constexpr int max_obs = 200;
inline constexpr std::size_t obs_name_length = 10;  // longer point names are cut

// Markers.
inline constexpr double big_value = 1e30;
inline constexpr double dry_head = -1.0000000200408773e+20;  // single-precision -1e20, widened
inline constexpr double missing_value = -9999.0;
inline constexpr double fixed_head_diagonal = 1e11;
inline constexpr double seconds_per_day = 86400.0;
inline constexpr double days_per_second = 1.1574074074074073e-05;
// Start of every search for a largest head change: single-precision -1e25, widened.
inline constexpr double no_change = -9.999999562023526e+24;

// Node grid: indices 0..152 with a ghost ring around the model; cell grid: 0..151;
// cell vector: 0..22801 by cell number.
using NodeGrid = common::Array2<double, 0, max_cols + 1>;
using CellGrid = common::Array2<double, 0, max_cols>;
using IntNodeGrid = common::Array2<int, 0, max_cols + 1>;
using CellVector = common::Array1<double, 0, max_cells>;

// Observation points of the observation file and their interpolation squares.
struct ObservationTable {
  common::Array1<std::string, 1, max_obs> obs_name;  // obs_name_length characters
  common::Array1<double, 1, max_obs> obs_x, obs_y;   // from the left and the lower edge
  common::Array1<double, 1, max_obs> obs_head;       // observed head (not used by flowrun)
  common::Array1<int, 1, max_obs> obs_col, obs_row;  // upper-left cell of the square; 0 none
  common::Array2<double, 1, max_obs, 1, 4> obs_w;    // weights of (i,j), (i+1,j), (i,j+1), (i+1,j+1)
  common::Array1<double, 1, max_obs> obs_hcalc;      // interpolated head
  int nobs = 0;
  bool obs_read_ok = false;  // the file opened and every record read was good
};
using common::NeighbourTable;

struct State {
  // dcm1
  NodeGrid bottom;         // aquifer bottom elevation
  CellGrid leak_bottom;    // bottom of the semi-pervious leakage layer
  NodeGrid head;           // current hydraulic head
  NodeGrid head_start;     // head at the start of the time step (initial heads after reading)
  CellGrid leak_stage;     // water level of the leakage source
  CellGrid leakance;       // leakage coefficient times cell area
  NodeGrid thickness;      // aquifer thickness as read

  // dcm2
  NodeGrid transm;         // transmissivity (confined) or conductivity (unconfined); 0 inactive
  NodeGrid cond_x;         // conductance between (i, j) and (i + 1, j)
  NodeGrid cond_y;         // conductance between (i, j) and (i, j + 1)
  common::Array1<double, 0, max_cols + 1> delx;  // column widths
  common::Array1<double, 0, max_rows + 1> dely;  // row heights

  // dcm3
  CellGrid source;         // total source of the time step (volume per second)
  CellGrid recharge;       // recharge rate times cell area
  CellGrid fixed_source;   // constant source per cell
  CellGrid storage;        // storage coefficient times area; 0 steady; 1e30 fixed head
  common::Array2<double, 0, max_wells, 0, max_periods> well_rate;  // (well, period)
  common::Array1<double, 1, max_periods> period_len;    // seconds
  common::Array1<double, 1, max_ts_points> ts_time;     // days
  common::Array1<double, 1, max_ts_points> ts_factor;
  common::Array2<double, 0, max_cells, 0, 4> coef;      // slot 0 diagonal, 1..4 by nbr

  // dcm4
  CellVector rhs;
  CellVector resid;
  CellVector sdir;
  CellVector aprod;
  CellGrid flux_x;         // specific discharge across the face (i, j) - (i + 1, j)
  CellGrid flux_y;         // specific discharge across the face (i, j) - (i, j + 1)
  CellGrid out_grid;       // grid of the flow-field file being assembled

  // dcm5
  double rz = 0;           // residual times preconditioned residual
  double delt = 0;         // length of the current time step, seconds
  double solver_tmp = 0;

  // dcm6
  double aniso = 0;        // anisotropy factor on the y conductances
  double tmult = 0;        // time-step multiplier
  double ts_fac = 0;       // current time-series factor
  double big_val = 0;      // 1e30, stored by the driver

  // dcm7
  double head_crit = 0;    // head-change criterion
  double elapsed = 0;      // simulation time at the end of the step, seconds

  // icm1
  NeighbourTable nbr;
  common::Array1<int, 1, hydrograph_cells> hyd_col, hyd_row;
  common::Array1<int, 1, max_wells> well_col, well_row;

  // icm2
  int nx = 0, ny = 0, nnode = 0;
  int cur_cell = 0, cur_col = 0, cur_row = 0;

  // icm3
  int mode = 0;            // 0 steady, other transient
  int aq_type = 0;         // 0 confined, other unconfined
  int nper = 0, nstep = 0, nwel = 0;
  int ts_switch = 0;       // 1 time series, 0 factor 1
  int leak_flag = 0;
  int nts = 0;
  int kper = 0, kstep = 0;
  int ts_outside_told = 0;  // a step outside the time series has been warned of

  // icm4
  int n_inner = 0, max_inner = 0, max_outer = 0;
  int panel_on = 0;
  int n_outer = 0;

  // ccm1: names in fields of 80 characters, longer ones whole (common::name_field)
  std::string model_name, hvt_name, field_name;
  // What the run reads and writes; its outputs are opened from here.
  common::RunFiles files;

  // tolvin, tolvin2, tolvin3
  double max_dh = 0;       // largest head change of the last inner iteration
  double rewet_thresh = 0; // re-wetting threshold
  NodeGrid transm_read;    // transm as read, for re-wetting

  // Solver state kept for the whole run
  NodeGrid head_prev;      // heads at the start of the current outer iteration
  IntNodeGrid dry_flag;    // 0 wet, 1 dry, 2 wetted in this iteration
  int dh_col = 0, dh_row = 0;  // cell of the largest head change of the last test
  // The first step whose head-change test wrote a change or a sum of changes beyond double
  // precision (heads near its limits); period 0 for none.
  int change_beyond_period = 0, change_beyond_step = 0;
  double piv_ref = 0;      // first non-zero incomplete-Cholesky pivot of the run
  // Cells solved for (diagonal neither 0 nor 1e11), marked by matrix assembly for the
  // solver's sweeps.
  common::Array1<unsigned char, 0, max_cells> active;

  // Driver: observation points and the heads of the current hydrograph line
  ObservationTable obs;
  common::Array1<double, 1, hydrograph_cells> hyd_head;
};

}  // namespace flow
