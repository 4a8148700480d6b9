/*
 * Writes the optimization protocol as text records into an OutFile, one public routine per block.
 * The header takes a Timestamp from local_time_now. group_lines is shared by the parameter list,
 * each pass block and the results block; they differ in where the zone values come from and in the
 * label spacing. comparison_table and statistics_lines serve both the pass and the results blocks.
 * The routines print the State's statistics as they stand, so those must already be filled in when
 * the blocks are written. not_finite_shown walks the same quantities, in the same order, and names
 * those that are not finite.
 */
#include "paramfit/protocol.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "common/textin.h"

namespace paramfit {

namespace {

using common::OutFile;
using common::fmt_exp;
using common::fmt_fixed;
using common::fmt_frac_exp;
using common::fmt_int;

const std::string dash_line(51, '-');
const std::string equals_line(51, '=');

// A record with no text yields a blank line in the file.
void empty(OutFile& prf) { prf.record(""); }

// Values below 10 get one leading zero, so 7 becomes "07" and 12 stays "12".
std::string two_digits(int value) {
  std::string text(value < 10 ? 1 : 0, '0');
  text += std::to_string(value);
  return text;
}

// Where the group lines stand: the values shown and the layout of their zone lines differ.
enum class GroupLines { parameter_list, pass_block, results };

// The parameter number is a real read from the zone-parameter file, shown as an integer.
std::string parameter_number(double pnum) {
  // The negated test also catches NaN, because any comparison with NaN is false. NaN and
  // magnitudes of 1e9 or more print as "***" instead of going through the cast.
  if (!(std::fabs(pnum) < 1e9)) return std::string(3, '*');
  // The cast truncates toward zero, so 4.7 prints as 4 and -4.7 as -4.
  return fmt_int(static_cast<long long>(pnum), 3);
}

// The layout of a zone's bounds depends on the group. Group 2 drops the "=", group 3 uses width 24
// with 6 digits, group 1 uses fmt_exp, and group 4 uses fmt_frac_exp with 12/5.
void bounds_lines(OutFile& prf, const State& s, int g, int z) {
  const double lower = s.group[g].lower(z), upper = s.group[g].upper(z);
  const std::string indent(5, ' ');
  switch (g) {
    case 1:
      prf.record(indent + "Lower bound =" + fmt_exp(lower, 12, 5));
      prf.record(indent + "Upper bound =" + fmt_exp(upper, 12, 5));
      break;
    case 2:
      prf.record(indent + "Lower bound" + fmt_frac_exp(lower, 12, 5));
      prf.record(indent + "Upper bound" + fmt_frac_exp(upper, 12, 5));
      break;
    case 3:
      prf.record(indent + "Lower bound =" + fmt_frac_exp(lower, 24, 6));
      prf.record(indent + "Upper bound =" + fmt_frac_exp(upper, 24, 6));
      break;
    default:
      prf.record(indent + "Lower bound =" + fmt_frac_exp(lower, 12, 5));
      prf.record(indent + "Upper bound =" + fmt_frac_exp(upper, 12, 5));
      break;
  }
}

// The lines of every group that takes part, with the values of `values` at the group's
// offsets (the initial zone values in the parameter list).
void group_lines(OutFile& prf, const State& s, GroupLines where, const Vector& values) {
  const std::string& unit = s.settings.time_unit;
  // Only groups for which takes_part holds are listed, that is, groups with zones whose quantity
  // the model has.
  for (int g = 1; g <= n_groups; ++g) {
    if (!takes_part(s, g)) continue;
    const ZoneGroup& group = s.group[g];
    const std::string zones = fmt_int(group.nzone, 3) + " Zone(s)";
    switch (g) {
      case 1:
        // An aq_type of 0 labels group 1 as transmissivity [L^2/unit]; any other value labels it
        // as conductivity [L/unit].
        prf.record((s.flow.aq_type == 0 ? "Transmissivity [L^2/" + unit
                                         : "Hydraulic conductiv [L/" + unit) +
                   "]:" + zones);
        break;
      case 2:
        // Groups 2 to 4 get a blank line first. Their heading goes out as a free record and the
        // zone count as a separate record.
        empty(prf);
        prf.free("Specified Boundary Flow [L^3/" + unit + "]:");
        prf.record(zones);
        break;
      case 3:
        empty(prf);
        prf.free("Recharge [L^3/L^2/" + unit + "]:");
        prf.record(zones);
        break;
      default:
        empty(prf);
        prf.free("Leakage factors [1/" + unit + "]:");
        prf.record(zones);
        break;
    }
    // Only leakage (group 4) in a pass block gets one extra space before "Value=".
    const std::string value_label =
        where == GroupLines::pass_block && g == 4 ? "   Value=" : "  Value=";
    // A zone's value sits at offset + z. For example, group 2 with group_base[2] = 5 reads zone 3
    // from values(8).
    const int offset = group_offset(s, g);
    for (int z = 1; z <= group.nzone; ++z) {
      // The parameter list shows each zone's initial pval; the pass and results blocks read the
      // vector that is passed in.
      const double value = where == GroupLines::parameter_list ? group.pval(z) : values(offset + z);
      prf.record("Zone " + fmt_int(z, 3) + "  Parameter No.= " + parameter_number(group.pnum(z)) +
                 value_label + fmt_exp(value, 12, 5));
      // Bounds are shown only in the parameter list, and only when bounds_sw is 1.
      if (where == GroupLines::parameter_list && s.bounds_sw == 1) bounds_lines(prf, s, g, z);
    }
  }
}

void comparison_table(OutFile& prf, const State& s) {
  empty(prf);
  prf.free("Comparison:");
  prf.free("Observation      Observed    Calculated  Residual");
  prf.free("Name             value       value               ");
  prf.free(dash_line);
  // Each kept observation gets one line. The residual is observed minus calculated, so 12.5
  // observed and 12.3 calculated gives 0.2.
  for (int k = 1; k <= s.nobs; ++k) {
    prf.record(common::fit(s.obs_name[k], 10) + "    " + fmt_fixed(s.obs_head(k), 12, 6) +
               fmt_fixed(s.obs_hcalc(k), 12, 6) +
               fmt_fixed(s.obs_head(k) - s.obs_hcalc(k), 12, 6));
  }
}

// The label is followed by the value in fixed notation, 12 wide with 6 decimals.
std::string stat_line(const char* label, double value) { return label + fmt_fixed(value, 12, 6); }

std::string deviation_line(const char* label, double value, const std::string& name) {
  return stat_line(label, value) + "     " + common::fit(name, 10);
}

// The statistics of a pass, or of the results block, which adds the number of passes and
// shows the mean squared deviation before the sum of squared deviations.
void statistics_lines(OutFile& prf, const State& s, bool results) {
  empty(prf);
  prf.free("Statistics:");
  prf.free(dash_line);
  // Only the results block adds the pass count, taken from s.iter.
  if (results) prf.record("No. of optimization iterations:   " + fmt_int(s.iter, 12));
  prf.record(stat_line("Criterion for convergence:        ", s.settings.conv_crit));
  const std::string sum = stat_line("Sum of squared deviations:        ", s.ssd);
  const std::string mean = stat_line("Mean squared deviations:          ", s.msd);
  // The results flag swaps the order of the sum and mean lines.
  prf.record(results ? mean : sum);
  prf.record(results ? sum : mean);
  prf.record(stat_line("Lambda:                           ", s.lambda));
  // dev_max_at and dev_min_at index obs_name, so each extreme residual is shown next to its
  // point's name.
  prf.record(deviation_line("Max. deviation:                   ", s.dev_max,
                            s.obs_name[s.dev_max_at]));
  prf.record(deviation_line("Min. deviation:                   ", s.dev_min,
                            s.obs_name[s.dev_min_at]));
  prf.record(stat_line("Mean deviation:                   ", s.dev_mean));
}

// The five control values in fixed 15/5 carry single precision.
std::string control_value(double value) {
  // The value is first narrowed to float, so the printed figure is the nearest single-precision
  // value.
  return fmt_fixed(static_cast<double>(static_cast<float>(value)), 15, 5);
}

}  // namespace

// This is wall-clock local time, built with localtime_r.
Timestamp local_time_now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // This is the milliseconds within the current second. Dividing by 10 gives hundredths, so 987 ms
  // gives 98.
  const auto since_second = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
  Timestamp t;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  // tm_year counts years since 1900, and the remainder after dividing by 100 keeps its last two
  // digits.
  t.year = local.tm_year % 100;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.hundredths = static_cast<int>(since_second.count() / 10);
  return t;
}

void protocol_header(OutFile& prf, const State& s, const Timestamp& start) {
  prf.free(dash_line);
  empty(prf);
  prf.free("           ZEBGUI - PARAMETER OPTIMIZATION         ");
  empty(prf);
  prf.free(dash_line);
  empty(prf);
  // The date is written as MM/DD/YY and the time as HH:MM:SS.hh, each field zero-padded by
  // two_digits.
  const std::string date = two_digits(start.month) + "/" + two_digits(start.day) + "/" +
                           two_digits(start.year) + "   ";
  const std::string time = two_digits(start.hour) + ":" + two_digits(start.minute) + ":" +
                           two_digits(start.second) + "." + two_digits(start.hundredths);
  prf.free("Starting time:    Date: " + date + "    Time: " + time);
  empty(prf);
  // The model name is set in a field of short_name_len characters.
  prf.free("Input file:      " + common::name_field(s.flow.model_name, short_name_len));
  // The observation file's name is built from model_stem plus ".OBS".
  prf.free("Observation file:" + s.model_stem + ".OBS");
  empty(prf);
  prf.free("Number of cells in the x-direction:", s.flow.nx);
  prf.free("Number of cells in the y-direction:", s.flow.ny);
  prf.free("Total number of cells             :", s.flow.nx * s.flow.ny);
  // nobs_read counts the points as read, so points dropped during placement are still counted
  // here.
  prf.free("No. of observation points         :", s.nobs_read);
  empty(prf);
  empty(prf);
}

void protocol_parameters(OutFile& prf, const State& s) {
  empty(prf);
  prf.free("The following parameters will be optimized:");
  prf.free(dash_line);
  // Lists each taking-part zone with its initial value, followed by its bounds when bounds_sw is
  // 1.
  group_lines(prf, s, GroupLines::parameter_list, s.par_start);
}

void protocol_controls(OutFile& prf, const State& s) {
  const flow::State& f = s.flow;
  empty(prf);
  prf.free("Optimization control parameters:");
  prf.free(dash_line);
  // The pass limit is an integer 15 wide; the other control values go through control_value.
  prf.record("Max. no. of optimization iterations:  " + fmt_int(s.settings.max_pass, 15));
  prf.record("Adjust factor of the Marquardt Lambda:" + control_value(s.lambda_factor));
  prf.record("Adjust factor of parameters:          " + control_value(s.par_factor));
  prf.record("Criterion for convergence:            " + control_value(s.settings.conv_crit));
  empty(prf);
  prf.free("PCG-SOLVER:");
  prf.record("Max. no. of outer iterations:         " + fmt_int(f.max_outer, 15));
  prf.record("Max. no. of inner iterations:         " + fmt_int(f.max_inner, 15));
  prf.record("Head change criterion for convergence:" + control_value(f.head_crit));
  prf.record("Residual of saturated thickness:      " + control_value(s.resid_thick));
  empty(prf);
  // A precond of 1 selects the Cholesky text, and any other value selects the diagonal text.
  prf.free(s.settings.precond == 1 ? "Use Cholesky preconditioning method"
                                   : "Use diagonal preconditioning method");
  empty(prf);
}

// The pass block prints the iteration, par_shown and the comparison table. The pass statistics
// come from a separate call to protocol_statistics.
void protocol_pass(OutFile& prf, const State& s) {
  empty(prf);
  prf.free(equals_line);
  prf.record("Iteration:     " + fmt_int(s.iter, 12));
  empty(prf);
  prf.free("Current parameter values:");
  prf.free(dash_line);
  group_lines(prf, s, GroupLines::pass_block, s.par_shown);
  comparison_table(prf, s);
}

void protocol_statistics(OutFile& prf, const State& s) {
  statistics_lines(prf, s, false);
}

// The results block shows par, the best vector so far, followed by the comparison table and the
// results form of the statistics.
void protocol_results(OutFile& prf, const State& s, bool failed) {
  empty(prf);
  prf.free(dash_line);
  empty(prf);
  prf.free("               OPTIMIZATION RESULTS");
  empty(prf);
  prf.free(dash_line);
  // When failed is set, the stop reason appears before the optimized parameters.
  if (failed) {
    empty(prf);
    prf.free("Could not lower the objective function over 5 successive iterations. ");
    empty(prf);
    empty(prf);
  }
  empty(prf);
  prf.free("Optimized parameters:");
  prf.free(dash_line);
  group_lines(prf, s, GroupLines::results, s.par);
  comparison_table(prf, s);
  statistics_lines(prf, s, true);
}

// The lambda adds a name only when the last name added differs. Because each quantity's checks run
// back to back, each name appears at most once. For example, two NaN parameters and one infinite
// head give {"parameter values", "calculated heads"}.
std::vector<std::string> not_finite_shown(const State& s, const Vector& values) {
  std::vector<std::string> shown;
  const auto check = [&](bool finite, const char* quantity) {
    if (!finite && (shown.empty() || shown.back() != quantity)) shown.push_back(quantity);
  };
  for (int g = 1; g <= n_groups; ++g) {
    if (!takes_part(s, g)) continue;
    for (int z = 1; z <= s.group[g].nzone; ++z) {
      check(std::isfinite(values(group_offset(s, g) + z)), "parameter values");
    }
  }
  for (int k = 1; k <= s.nobs; ++k) check(std::isfinite(s.obs_hcalc(k)), "calculated heads");
  for (int k = 1; k <= s.nobs; ++k) {
    // The difference is checked on its own because two finite heads can still overflow. For
    // example, 1e308 minus -1e308 gives infinity.
    check(std::isfinite(s.obs_head(k) - s.obs_hcalc(k)), "residuals");
  }
  check(std::isfinite(s.ssd), "sum of squared deviations");
  check(std::isfinite(s.msd), "mean squared deviation");
  check(std::isfinite(s.lambda), "Marquardt lambda");
  // The largest and smallest deviations share one entry.
  check(std::isfinite(s.dev_max) && std::isfinite(s.dev_min), "largest or smallest deviation");
  check(std::isfinite(s.dev_mean), "mean deviation");
  return shown;
}

void protocol_pass_limit(OutFile& prf) { prf.free("Max. number of optimization iterations reached!"); }

void protocol_closing(OutFile& prf, const State& s) {
  empty(prf);
  prf.free("A model file with the optimized data is saved in ");
  // The saved model's name is model_stem plus ".NEW".
  prf.free(s.model_stem + ".NEW");
  empty(prf);
  prf.free("To import the optimized model into ZEBGUI:");
  prf.free("1. Create a new directory (e.g. C:\\OPT).");
  prf.free("2. Copy the optimized file (see above) to the");
  prf.free("   new directory.");
  prf.free("3. Choose Import from the file menu of ZEBGUI.");
  prf.free("4. Select the optimized file from the new directory.");
}

}  // namespace paramfit
