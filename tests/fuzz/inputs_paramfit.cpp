#include <cstdint>
#include <string>

#include "common/textin.h"
#include "tests/fuzz/model_header.h"
#include "tests/fuzz/program.h"

namespace fuzz {

// The solver runs at about 7 million cell updates a second. A model run whose solve
// reaches its iteration limit ends the run, so the bound, which counts every solve up to
// its limit, lies far above what a run does: the example asks for 6e8 and runs in a second.
const double work_cap = 1e9;

bool holds_file_names(const Container&, const File& file) { return file.name == "NAMEFILE.DAT"; }

// The initialising step and every pass run the model once per parameter and once more, the
// initialising step twice; every model run solves like one time step of flowrun.
double work_of(const Container& input) {
  return read_work(input, [] {
    auto names = common::TextInput::open_required("NAMEFILE.DAT");
    const std::string model_name = names.read_file_name(60, "model file");
    const std::string control_name = names.read_file_name(80, "control file");
    names.read_file_name(80, "observation file");
    const std::string zone_name = names.read_file_name(60, "zone-parameter file");
    int max_outer = 0, max_inner = 0, max_pass = 0;
    if (auto control = common::TextInput::open(control_name)) {
      control->read_one(max_outer, "maximum outer iterations");
      control->read_one(max_inner, "maximum inner iterations");
      double real = 0;
      int precond = 0;
      control->read_one(real, "head-change criterion");
      control->read_one(precond, "preconditioner");
      for (int k = 0; k < 4; ++k) control->read_one(real, "real setting");
      control->read_one(max_pass, "maximum optimization passes");
    }
    auto model = common::TextInput::open(model_name);
    auto zones = common::TextInput::open(zone_name);
    if (!model || !zones) return 0.0;
    const ModelHeader h = read_model_header(*model);
    // Every zone of the four groups, whether or not its group takes part.
    int npar = 0;
    for (int g = 1; g <= 4; ++g) {
      int nzone = 0;
      zones->read_one(nzone, "zone count");
      double value = 0;
      for (int k = 1; k <= nzone; ++k) {
        zones->read().item(value, "number").item(value, "value").item(value, "lower bound")
            .item(value, "upper bound");
      }
      if (nzone > 0) npar += nzone;
      std::int16_t zone = 0;
      for (int j = 1; j <= h.ny; ++j) {
        auto row = zones->read();
        for (int i = 1; i <= h.nx; ++i) row.item(zone, "zone number");
      }
    }
    const double passes = max_pass > 1 ? max_pass : 1;
    const double runs = (npar + 1.0) * (2 + passes);
    return runs * solve_work(static_cast<double>(h.nx) * h.ny, max_outer, max_inner);
  });
}

}  // namespace fuzz
