#include "paramfit/inputs.h"

#include <climits>
#include <cmath>
#include <sstream>
#include <string>

#include "common/error.h"

namespace paramfit {

namespace {

using common::InputError;

const char* const group_label[n_groups + 1] = {
    "", "transmissivity or conductivity", "specified boundary flow", "recharge", "leakage"};

std::string group_name(int g) {
  return "group " + std::to_string(g) + " (" + group_label[g] + ")";
}

[[noreturn]] void invalid(const common::TextInput& in, const std::string& what) {
  throw InputError(InputError::Kind::invalid, common::located(in.name(), in.line_number(), what));
}

// Zones of group 2 or 4 in a model without that quantity: the group takes no part, its
// zones are ignored and the groups after it take its place in the parameter list.
void tell_group_without_quantity(const State& s, const common::TextInput& in, int g,
                                 const common::Warnings& warn) {
  const ZoneGroup& group = s.group[g];
  if (group.nzone <= 0 || has_feature(s, g)) return;
  const bool leakage = g == 4;
  warn(in.name(), in.line_number(),
       group_name(g) + " has " + common::counted(group.nzone, "zone") +
           " but takes no part, as the model's " +
           (leakage ? "leakage coefficients" : "fixed sources") +
           " are all 0 (none above 1e-15 in magnitude): its zones are read and ignored" +
           (leakage ? "" : ", and the parameters of the later groups move up in the list") +
           "; give the zoned cells a " + (leakage ? "leakage coefficient" : "fixed source") +
           " other than 0 in the model file");
}

// The protocol shows the five real settings in single precision: beyond it they would be
// written as Infinity.
void check_single(const common::TextInput& in, double value, const std::string& label) {
  common::check_value(in, std::isfinite(static_cast<float>(value)), value, label,
                      "within single precision (at most 3.4e38 in magnitude), in which the "
                      "protocol shows it");
}

}  // namespace

void read_name_file(State& s) {
  auto in = common::TextInput::open_required(s.name_file);
  s.flow.model_name = in.read_file_name(short_name_len, "model file name");
  s.control_file = in.read_file_name(long_name_len, "optimization-control file name");
  s.obs_file = in.read_file_name(long_name_len, "observation file name");
  s.zone_file = in.read_file_name(short_name_len, "zone-parameter file name");
  s.result_file = in.read_file_name(short_name_len, "observation-result file name");
}


bool read_control_file(State& s) {
  auto in = common::TextInput::open(s.control_file);
  if (!in) return false;
  flow::State& f = s.flow;
  in->read_one(f.max_outer, "maximum outer iterations");
  in->read_one(f.max_inner, "maximum inner iterations");
  in->read_one(f.head_crit, "head-change criterion");
  check_single(*in, f.head_crit, "head-change criterion");
  // No head change is below 0, and one that is not a number would end every inner loop
  // after its first iteration as if it had converged.
  common::check_value(*in, f.head_crit >= 0, f.head_crit, "head-change criterion",
                      "0 (for 1e-6) or above");
  in->read_one(s.settings.precond, "preconditioner");
  // Any other value would leave the solver without a search direction.
  if (s.settings.precond != 0 && s.settings.precond != 1) {
    invalid(*in, "preconditioner " + std::to_string(s.settings.precond) +
                     " is neither 0 (diagonal) nor 1 (incomplete Cholesky)");
  }
  in->read_one(s.resid_thick, "residual saturated thickness");
  check_single(*in, s.resid_thick, "residual saturated thickness");
  in->read_one(s.lambda_factor, "Marquardt-lambda factor");
  // Lambda is divided by the factor after an accepted step and multiplied by it after a
  // rejected one: 0 makes it infinite or 0, a negative factor negative (every pass would
  // start the method again), and an infinite one 0 or infinite.
  common::check_value(*in, s.lambda_factor > 0 && std::isfinite(s.lambda_factor),
                      s.lambda_factor, "Marquardt-lambda factor", "a finite number above 0");
  check_single(*in, s.lambda_factor, "Marquardt-lambda factor");
  in->read_one(s.par_factor, "parameter factor");
  // The derivatives divide the change of the heads by the perturbation; a factor that
  // leaves every parameter as it is (1 + factor equal to 1, 0 among them) gives none.
  common::check_value(*in, std::isfinite(s.par_factor) && 1 + s.par_factor != 1, s.par_factor,
                      "parameter factor",
                      "a finite number that changes the parameters (1 + factor other than 1)");
  check_single(*in, s.par_factor, "parameter factor");
  in->read_one(s.settings.conv_crit, "criterion for convergence");
  check_single(*in, s.settings.conv_crit, "criterion for convergence");
  in->read_one(s.settings.max_pass, "maximum optimization passes");
  s.settings.time_unit = in->read_line(4, "time unit");
  in->read_one(s.bounds_sw, "bounds switch");
  return true;
}

void check_resid_thick(const State& s) {
  if (s.flow.aq_type == 0 || s.resid_thick > 0) return;
  std::ostringstream value;
  value << s.resid_thick;
  const std::string source = common::trim_right(s.control_file);
  throw InputError(InputError::Kind::invalid,
                   common::located(source.empty() ? "optimization-control file" : source, 0,
                                   "the residual saturated thickness must be above 0 for an "
                                   "unconfined model, found " + value.str()));
}

namespace {

// A transmissivity is perturbed relative to its value for the derivatives: a zone that
// starts at 0 or below (after clipping to its bounds, when bounds are on) gets no
// perturbation and every derivative is 0/0; with an upper bound not above 0 every value
// the optimizer may take is such a value.
void check_transmissivity_zone(const State& s, const common::TextInput& in, int k) {
  const ZoneGroup& group = s.group[1];
  const std::string zone = " of transmissivity zone " + std::to_string(k);
  if (s.bounds_sw != 1) {
    common::check_value(in, group.pval(k) > 0, group.pval(k), "initial value" + zone,
                        "above 0");
    return;
  }
  common::check_value(in, group.upper(k) > 0, group.upper(k), "upper bound" + zone,
                      "above 0");
  double start = group.pval(k);
  if (start < group.lower(k)) start = group.lower(k);
  if (start > group.upper(k)) start = group.upper(k);
  common::check_value(in, start > 0, group.pval(k), "initial value" + zone,
                      "above 0 or raised above 0 by its lower bound");
}

}  // namespace

void read_zone_file(State& s, common::TextInput& in, const common::Warnings& warn) {
  static constexpr int file_order[n_groups] = {1, 3, 2, 4};
  const int nx = s.flow.nx, ny = s.flow.ny;
  for (const int g : file_order) {
    ZoneGroup& group = s.group[g];
    in.read_one(group.nzone, "zone count of " + group_name(g));
    if (group.nzone > max_zones) {
      invalid(in, group_name(g) + " has " + std::to_string(group.nzone) + " zones, at most " +
                      std::to_string(max_zones) + " are allowed");
    }
    tell_group_without_quantity(s, in, g, warn);
    for (int k = 1; k <= group.nzone; ++k) {
      in.read()
          .item(group.pnum(k), "parameter number")
          .item(group.pval(k), "initial value")
          .item(group.lower(k), "lower bound")
          .item(group.upper(k), "upper bound");
      if (g == 1 && has_feature(s, g)) check_transmissivity_zone(s, in, k);
    }
    // Zone numbers of a group that takes part select its parameters; one above the zone
    // count would select another group's parameter or a value beyond the vector.
    const bool checked = group.nzone > 0 && has_feature(s, g);
    for (int j = 1; j <= ny; ++j) {
      auto row = in.read();
      for (int i = 1; i <= nx; ++i) {
        row.item(group.zone(i, j), "zone number");
        if (checked && group.zone(i, j) > group.nzone) {
          invalid(in, "zone number " + std::to_string(group.zone(i, j)) + " of " +
                          group_name(g) + " at cell (" + std::to_string(i) + ", " +
                          std::to_string(j) + ") is above its zone count " +
                          std::to_string(group.nzone));
        }
      }
    }
  }
  build_groups(s);
  if (s.npar > max_par) {
    throw InputError(InputError::Kind::invalid,
                     common::located(in.name(), 0,
                                     std::to_string(s.npar) + " parameters in all, at most " +
                                         std::to_string(max_par) + " are allowed"));
  }
}

void build_groups(State& s) {
  for (int g = 1; g <= n_groups; ++g) s.group_sw[g] = s.group[g].nzone > 0 ? 1 : 0;
  // Parameters of the groups that take part, in the order 1, 2, 3, 4.
  int n[n_groups + 1] = {};
  for (int g = 1; g <= n_groups; ++g) n[g] = takes_part(s, g) ? s.group[g].nzone : 0;
  s.group_base[1] = 0;
  s.group_base[2] = n[1];
  s.group_base[3] = s.group_base[2] + n[2];
  s.group_base[4] = s.group_base[3] + n[3];
  s.npar = n[1] + n[2] + n[3] + n[4];
}

void apply_setting_defaults(State& s) {
  flow::State& f = s.flow;
  if (f.max_inner == 0) f.max_inner = f.nnode;
  // The most negative integer has no positive counterpart: the largest one serves.
  if (f.max_inner < 0) f.max_inner = f.max_inner == INT_MIN ? INT_MAX : -f.max_inner;
  f.panel_on = 1;
  if (f.head_crit == 0) f.head_crit = 1e-6;
}

void build_start_vector(State& s) {
  for (int g = 1; g <= n_groups; ++g) {
    if (!takes_part(s, g)) continue;
    const int offset = group_offset(s, g);
    for (int z = 1; z <= s.group[g].nzone; ++z) s.par_start(offset + z) = s.group[g].pval(z);
  }
}

std::string model_stem_of(const std::string& model_name) {
  const std::string field = common::name_field(model_name, short_name_len);
  const auto blank = field.find(' ');
  return blank == std::string::npos ? field : field.substr(0, blank);
}

}  // namespace paramfit
