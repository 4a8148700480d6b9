// The optimization protocol file (model stem + ".PRF"): the run's inputs, the parameter
// groups, the control settings, one block per pass, the results and the closing lines.
#pragma once

#include <string>
#include <vector>

#include "common/textout.h"
#include "paramfit/state.h"

namespace paramfit {

// Local date and time of the header line.
struct Timestamp {
  int month = 0, day = 0, year = 0;  // year: two digits
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
Timestamp local_time_now();

void protocol_header(common::OutFile& prf, const State& s, const Timestamp& start);
void protocol_parameters(common::OutFile& prf, const State& s);  // with initial values, bounds
void protocol_controls(common::OutFile& prf, const State& s);
void protocol_pass(common::OutFile& prf, const State& s);        // par_shown, comparison
void protocol_statistics(common::OutFile& prf, const State& s);
// Results block; `failed` after five rejected passes in a row.
void protocol_results(common::OutFile& prf, const State& s, bool failed);
void protocol_pass_limit(common::OutFile& prf);

// The quantities that a pass block with its statistics (or the results block) shows with
// values that are not finite, in the order it shows them: "parameter values" (of
// `values`, par_shown or par), "calculated heads", "residuals", "sum of squared
// deviations", "mean squared deviation", "Marquardt lambda", "largest or smallest
// deviation", "mean deviation".
std::vector<std::string> not_finite_shown(const State& s, const Vector& values);
void protocol_closing(common::OutFile& prf, const State& s);

}  // namespace paramfit
