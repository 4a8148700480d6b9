// The program-wide records of paramfit: the flow model it calibrates, the parameter groups
// with their zones and bounds, the observation points and the optimizer's state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/grid.h"
#include "flow/state.h"

namespace paramfit {

// Capacities: parameters in all, zones per group, observation points.
inline constexpr int max_par = 200;
inline constexpr int max_zones = 200;
inline constexpr int max_obs = flow::max_obs;
inline constexpr int n_groups = 4;

// Lengths of the name fields of "NAMEFILE.DAT"; a longer name is kept whole.
inline constexpr std::size_t short_name_len = 60;
inline constexpr std::size_t long_name_len = 80;

// Standard deviation given to every observed head.
inline constexpr double obs_sigma = 0.01;

// Vectors over parameters, zones or observations (index 0 unused), the optimizer's square
// matrices, and the zone grids (16-bit zone numbers per cell).
using Vector = common::Array1<double, 0, max_par>;
using Matrix = common::Array2<double, 1, max_par>;
using FitList = common::Array1<std::int16_t, 1, max_par>;
using ObsCells = common::Array1<std::int16_t, 0, max_obs>;
using ZoneGrid = common::Array2<std::int16_t, 0, flow::max_cols>;

// One parameter group (1 transmissivity or conductivity, 2 specified boundary flow,
// 3 recharge, 4 leakage) as the zone-parameter file gives it: nzone1..nzone4, pnum1..pnum4,
// pval1..pval4, lower1..lower4, upper1..upper4 and zone1..zone4 of the records.
struct ZoneGroup {
  int nzone = 0;
  Vector pnum;     // parameter number per zone, only printed
  Vector pval;     // initial value per zone
  Vector lower;    // bounds per zone
  Vector upper;
  ZoneGrid zone;   // zone number per cell
};

// Settings of the optimization-control file that the flow state does not hold
// (max_outer, max_inner and head_crit live in the flow state).
struct Settings {
  int precond = 0;          // 1 incomplete Cholesky, 0 diagonal
  double conv_crit = 0;     // criterion for the mean squared deviation
  int max_pass = 0;         // maximum number of optimization passes
  std::string time_unit = "    ";  // four characters, used only in protocol labels
};

struct State {
  // dcm1..dcm4, icm1, icm2, the solver scalars and limits, model_name and field_name.
  flow::State flow;

  // icm3: the model's features, which decide the groups that take part.
  int has_leakage = 0;
  int has_recharge = 0;
  int has_bflow = 0;

  // tolvin: the calibrated quantities as the model file gives them (recharge and leakance
  // per unit area); every model run takes the values of uncalibrated cells from here.
  flow::CellGrid transm_read;
  flow::CellGrid recharge_read;
  flow::CellGrid fixed_source_read;
  flow::CellGrid leakance_read;

  // tolvin2
  double resid_thick = 0;    // residual saturated thickness of the smoothing
  double lambda_factor = 0;  // divides lambda after an accepted step, multiplies after a rejected one
  double par_factor = 0;     // relative parameter perturbation of the derivatives

  // dcm8, icm5: per kept observation, the base cell of the interpolation, the signed
  // bilinear weights and the head of the last model run.
  Vector obs_w1, obs_w2, obs_w3, obs_w4;
  Vector obs_hcalc;
  ObsCells obs_col, obs_row;

  // icm6, icm7: group switches (1 when the group has zones), offsets of the groups in the
  // parameter vector (group_base[1] is 0), and the bounds switch.
  std::array<int, n_groups + 1> group_sw{};
  std::array<int, n_groups + 1> group_base{};
  int bounds_sw = 0;

  // Main program: title, file names, settings, groups and parameter vectors.
  std::string title;
  std::string name_file = "NAMEFILE.DAT";
  std::string control_file;   // 80 characters
  std::string obs_file;       // 80 characters
  std::string zone_file;      // 60 characters
  std::string result_file;    // 60 characters
  std::string model_stem;     // model_name up to its first blank
  Settings settings;
  std::array<ZoneGroup, n_groups + 1> group;  // 1..4
  int npar = 0;
  Vector par_start;   // initial values, fixed after assembly
  Vector par;         // best vector so far
  Vector par_try;     // trial vector of the last step
  Vector par_shown;   // vector shown in the pass's protocol block

  // Observation points, compacted to the kept ones after placement.
  std::array<std::string, max_obs + 1> obs_name;  // 10 characters each
  Vector obs_x, obs_y, obs_head;
  int nobs = 0;
  int nobs_read = 0;  // points read, before placement

  // Optimizer: fit list, work matrices, objective and statistics of the driver.
  Vector sigma;
  FitList lista;
  int nfit = 0;
  Matrix covar, alpha;
  double chisq = 0;
  double ssd = 0;
  double lambda = 0;
  int iter = 0, nbad = 0, nconv = 0;
  double msd = 0, dev_max = 0, dev_min = 0, dev_mean = 0;
  int dev_max_at = 0, dev_min_at = 0;  // points of the largest and the smallest residual

  // mrqmin's values kept from call to call.
  double best_chisq = 0;
  Vector beta;
  Vector step;

  // mrqcof's work arrays.
  Vector bound_lo, bound_hi;
  Vector par_pert;
  Vector calc_head;
  Matrix pert_head;   // (observation, parameter)
  Matrix deriv;       // (observation, parameter)

  // The model run's preconditioner vectors, and the zoned recharge and leakance per unit
  // area (the model run scales them by the cell area; the optimized model writes them).
  flow::CellVector piv, zvec;
  flow::CellGrid recharge_zoned, leakance_zoned;
};

// Offset of group g in the parameter vector (0 for group 1).
inline int group_offset(const State& s, int g) { return g == 1 ? 0 : s.group_base[g]; }

// True when the model has the quantity of group g: transmissivity always, recharge always,
// boundary flow and leakage when the model file gives them.
inline bool has_feature(const State& s, int g) {
  switch (g) {
    case 1: return true;
    case 2: return s.has_bflow == 1;
    case 3: return s.has_recharge == 1;
    default: return s.has_leakage == 1;
  }
}

// A group takes part in the calibration when it has zones and the model has its quantity.
inline bool takes_part(const State& s, int g) { return s.group_sw[g] == 1 && has_feature(s, g); }

}  // namespace paramfit
