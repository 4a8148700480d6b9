// paramfit's model target: the model of flow_model.h with at least 2 by 2 cells, an
// optimization-control file, a zone-parameter file of the four groups and a few
// observation points.
#include "tests/fuzz/flow_model.h"
#include "tests/fuzz/model.h"

namespace fuzz {

namespace {

std::string control_file(Numbers& n) {
  std::string out;
  out += text(n.choose({50, 20, 5, 1, 100})) + "   maximum outer iterations\n";
  out += text(n.choose({0, 50, -30, 5, 200})) + "   maximum inner iterations\n";
  out += text(n.real(1e-6, Sign::non_negative)) + "   head-change criterion\n";
  out += text(n.choose({0, 1})) + "   preconditioner\n";
  out += text(n.real(1.0, Sign::positive)) + "   residual saturated thickness\n";
  out += text(n.real(10.0, Sign::positive)) + "   factor of the Marquardt lambda\n";
  double par_factor = n.real(0.01, Sign::any);
  if (1 + par_factor == 1) par_factor = 0.01;
  out += text(par_factor) + "   relative parameter perturbation\n";
  out += text(n.real(1e-6, Sign::any)) + "   criterion for the mean squared deviation\n";
  out += text(n.choose({3, 1, 2, 5, 8})) + "   maximum number of optimization passes\n";
  static const std::vector<std::string> units = {"d", "s", "year", "h"};
  out += n.choose(units) + "\n";
  out += text(n.choose({1, 0})) + "   bounds switch\n";
  return out;
}

// One block of the zone-parameter file: the zone count, a record per zone and the zone grid.
// A group of positive values has positive bounds.
std::string zone_block(Numbers& n, const FlowModel& model, int min_zones, int max_zones,
                       double typical, Sign sign) {
  const int nzone = min_zones + n.below(max_zones - min_zones + 1);
  std::string out = text(nzone) + "   zones\n";
  const Sign bound_sign = sign == Sign::positive ? Sign::positive : Sign::any;
  for (int k = 1; k <= nzone; ++k) {
    const double value = n.real(typical, sign);
    const double lower = inside_type(value * n.real(0.01, bound_sign));
    const double upper = inside_type(value * n.real(100.0, bound_sign));
    out += text(k) + " " + text(value) + " " + text(lower) + " " + text(upper) + "\n";
  }
  const int pattern = n.below(3);
  out += GridText(model.nx, model.ny)([&](int i, int) {
    if (nzone == 0) return std::string("0");
    if (pattern == 0) return text(1 + (i - 1) * nzone / model.nx);  // bands of columns
    if (pattern == 1) return text(n.below(nzone + 1));              // 0 keeps the model's value
    return std::string("1");
  });
  return out;
}

}  // namespace

Container make_input(Numbers& n) {
  const FlowModel model = flow_model(n, 2);
  std::string zones;
  // File order: transmissivity, recharge, boundary flow, leakage. A transmissivity zone
  // starts above 0, so it can be perturbed.
  zones += zone_block(n, model, 1, 3, 1e-3, Sign::positive);
  zones += zone_block(n, model, 0, 2, 1e-8, Sign::any);
  zones += zone_block(n, model, 0, 2, 1e-5, Sign::any);
  zones += zone_block(n, model, 0, 2, 1e-6, Sign::non_negative);
  return {"n\n",
          {{"NAMEFILE.DAT", "model.dat\ncontrol.dat\nheads.obs\nzones.dat\nheads.out\n"},
           {"model.dat", model.text},
           {"control.dat", control_file(n)},
           {"zones.dat", zones},
           {"heads.obs", observation_file(n, model, 6)}}};
}

}  // namespace fuzz
