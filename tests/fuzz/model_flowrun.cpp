// flowrun's model target: the model of flow_model.h, a solver-control file and a few
// observation points.
#include "tests/fuzz/flow_model.h"
#include "tests/fuzz/model.h"

namespace fuzz {

Container make_input(Numbers& n) {
  const FlowModel model = flow_model(n, 1);
  std::string solver;
  solver += text(n.choose({20, 1, 2, 5, 50, 0})) + "   maximum outer iterations\n";
  solver += text(n.choose({0, 50, 5, 1, -50, 200})) + "   maximum inner iterations\n";
  solver += text(n.real(1e-5, Sign::non_negative)) + "   head-change criterion\n";
  solver += text(n.choose({1, 0})) + "   preconditioner\n";
  solver += text(n.real(0.01, Sign::any)) + "   re-wetting threshold\n";
  return {"names.dat\n",
          {{"names.dat", "model.dat\nsolver.dat\nobs.dat\nobs.out\nprotocol.out\n"},
           {"model.dat", model.text},
           {"solver.dat", solver},
           {"obs.dat", observation_file(n, model, 4)}}};
}

}  // namespace fuzz
