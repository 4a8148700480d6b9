/*
 * Checks the exact text that the protocol writers put into a protocol file: the header, the list
 * of optimized parameters with their bounds, the control block, a pass block with statistics, the
 * results block and the closing lines. Each test fills one State through calibration, runs a
 * writer through written, which writes m.PRF in a temporary directory and reads it back, and
 * compares the whole text with records joined by lines. The expected records are worked from the
 * State's fields, so changing a field means changing every record that shows it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/textin.h"
#include "paramfit/protocol.h"
#include "tests/support/run.h"

namespace {

using paramfit::State;

// A space and 51 hyphens: the rule line under each block's heading.
const std::string dashes = " " + std::string(51, '-');

// Runs `write` on a fresh protocol file and returns its text.
std::string written(const std::function<void(common::OutFile&)>& write) {
  test::TempDir dir;
  {
    common::OutFile prf((dir / "m.PRF").string());
    write(prf);
    // The file is closed inside its own scope, before read_file opens it, so the comparison sees
    // the finished file.
    prf.close();
  }
  return test::read_file(dir / "m.PRF");
}

// Each record gets its own newline, so an empty string stands for an empty line and every expected
// text ends with a newline.
std::string lines(std::initializer_list<std::string> records) {
  std::string text;
  for (const auto& r : records) text += r + "\n";
  return text;
}

// An unconfined model with two conductivity zones, one boundary-flow zone, one recharge
// zone and one leakage zone, time unit d, bounds on, and two kept observation points.
std::unique_ptr<State> calibration() {
  auto s = std::make_unique<State>();
  // With aq_type 1 the first group is listed as hydraulic conductivity in L per time unit; the
  // second parameter test sets 0 and gets transmissivity in L^2.
  s->flow.aq_type = 1;
  s->flow.nx = 20;
  s->flow.ny = 15;
  // Fitted to 60 characters: the header shows valley.dat followed by 50 spaces.
  s->flow.model_name = common::fit("valley.dat", 60);
  // The stem, not the padded name, forms the observation file name valley.dat.OBS and the result
  // name valley.dat.NEW.
  s->model_stem = "valley.dat";
  // Four characters with their spaces, shown as they stand inside every unit, e.g. [L/d   ].
  s->settings.time_unit = "d   ";
  s->bounds_sw = 1;
  s->has_bflow = s->has_recharge = s->has_leakage = 1;
  // Sets nzone to z, so zones of a group are added in order and the last call fixes the count.
  auto zone = [&](int g, int z, double pnum, double pval, double lower, double upper) {
    auto& group = s->group[g];
    group.nzone = z;
    group.pnum(z) = pnum;
    group.pval(z) = pval;
    group.lower(z) = lower;
    group.upper(z) = upper;
  };
  zone(1, 1, 1, 1e-4, 1e-6, 1e-2);
  // The list shows pnum, so this second zone prints Parameter No. 12 although it is the second
  // parameter.
  zone(1, 2, 12, 2.5e-4, 1e-6, 1e-2);
  zone(2, 1, 3, -0.5, -1, 0);
  zone(3, 1, 4, 3e-9, 0, 1e-8);
  zone(4, 1, 5, 1e-8, 0, 1e-7);
  for (int g = 1; g <= 4; ++g) s->group_sw[g] = 1;
  // Group g's zone z shows par_shown(group_base[g] + z): recharge, base 3, zone 1, shows
  // par_shown(4) = 4e-9; entry 0 is unused.
  s->group_base = {0, 0, 2, 3, 4};
  s->npar = 5;
  const double shown[] = {0, 1.5e-4, 2e-4, -0.25, 4e-9, 2e-8};
  // par and par_shown start equal; the results test changes par_shown(1) alone to tell which one a
  // block reads.
  for (int k = 1; k <= 5; ++k) s->par_shown(k) = s->par(k) = shown[k];
  s->nobs = 2;
  s->obs_name[1] = common::fit("W1", 10);
  s->obs_name[2] = common::fit("W2", 10);
  s->obs_head(1) = 101.5;
  s->obs_head(2) = 100.25;
  s->obs_hcalc(1) = 101.25;
  s->obs_hcalc(2) = 100.5;
  // The statistics below are printed as set here; nothing in these tests computes them.
  s->iter = 3;
  s->settings.conv_crit = 1e-3;
  s->ssd = 0.125;
  s->msd = 0.0625;
  s->lambda = 0.05;
  s->dev_max = 0.25;
  // Points to observation 1, so the maximum deviation line names W1.
  s->dev_max_at = 1;
  s->dev_min = -0.25;
  s->dev_min_at = 2;
  s->dev_mean = 0;
  return s;
}

TEST(Protocol, HeaderWithTimeStamp) {
  auto s = calibration();
  // The header prints nobs_read, 7, not the two kept observations of nobs.
  s->nobs_read = 7;
  // Each field is printed as two zero-padded digits, giving 03/07/04 and 09:05:03.07; the total of
  // 300 cells below is 20 times 15.
  paramfit::Timestamp start{3, 7, 4, 9, 5, 3, 7};
  EXPECT_EQ(written([&](auto& prf) { paramfit::protocol_header(prf, *s, start); }),
            lines({dashes, "", " " "           ZEBGUI - PARAMETER OPTIMIZATION         ", "",
                   dashes, "", " Starting time:    Date: 03/07/04       Time: 09:05:03.07", "",
                   " Input file:      valley.dat" + std::string(50, ' '),
                   " Observation file:valley.dat.OBS", "",
                   " Number of cells in the x-direction: 20",
                   " Number of cells in the y-direction: 15",
                   " Total number of cells             : 300",
                   " No. of observation points         : 7", "", ""}));
}

TEST(Protocol, ParameterListWithEachGroupsBoundsLayout) {
  auto s = calibration();
  // Every group writes its bounds in its own layout: group 1 with '=' and a digit before the
  // point, group 2 with no '=' and a 0.1 mantissa, group 3 in a wider field with six digits, group
  // 4 with '=' and a 0.1 mantissa.
  EXPECT_EQ(written([&](auto& prf) { paramfit::protocol_parameters(prf, *s); }),
            lines({"", " The following parameters will be optimized:", dashes,
                   "Hydraulic conductiv [L/d   ]:  2 Zone(s)",
                   "Zone   1  Parameter No.=   1  Value= 1.00000E-04",
                   "     Lower bound = 1.00000E-06",
                   "     Upper bound = 1.00000E-02",
                   "Zone   2  Parameter No.=  12  Value= 2.50000E-04",
                   "     Lower bound = 1.00000E-06",
                   "     Upper bound = 1.00000E-02",
                   "",
                   " Specified Boundary Flow [L^3/d   ]:",
                   "  1 Zone(s)",
                   "Zone   1  Parameter No.=   3  Value=-5.00000E-01",
                   "     Lower bound-0.10000E+01",
                   "     Upper bound 0.00000E+00",
                   "",
                   " Recharge [L^3/L^2/d   ]:",
                   "  1 Zone(s)",
                   "Zone   1  Parameter No.=   4  Value= 3.00000E-09",
                   "     Lower bound =            0.000000E+00",
                   "     Upper bound =            0.100000E-07",
                   "",
                   " Leakage factors [1/d   ]:",
                   "  1 Zone(s)",
                   "Zone   1  Parameter No.=   5  Value= 1.00000E-08",
                   "     Lower bound = 0.00000E+00",
                   "     Upper bound = 0.10000E-06"}));

  // Bounds off, a confined model, and no boundary flow in the model: group 2 is absent.
  s->bounds_sw = 0;
  // Bounds off drops every bound line, aq_type 0 renames the first group, and has_bflow 0 drops
  // group 2, so recharge and leakage move down to bases 2 and 3.
  s->flow.aq_type = 0;
  s->has_bflow = 0;
  s->group_base = {0, 0, 2, 2, 3};
  EXPECT_EQ(written([&](auto& prf) { paramfit::protocol_parameters(prf, *s); }),
            lines({"", " The following parameters will be optimized:", dashes,
                   "Transmissivity [L^2/d   ]:  2 Zone(s)",
                   "Zone   1  Parameter No.=   1  Value= 1.00000E-04",
                   "Zone   2  Parameter No.=  12  Value= 2.50000E-04", "",
                   " Recharge [L^3/L^2/d   ]:", "  1 Zone(s)",
                   "Zone   1  Parameter No.=   4  Value= 3.00000E-09", "",
                   " Leakage factors [1/d   ]:", "  1 Zone(s)",
                   "Zone   1  Parameter No.=   5  Value= 1.00000E-08"}));
}

TEST(Protocol, ControlBlockRoundsItsFixedValuesToSinglePrecision) {
  auto s = calibration();
  s->settings.max_pass = 10;
  s->lambda_factor = 0.123455;      // 0.12345 in double precision, 0.12346 in single
  s->par_factor = 0.01;
  s->settings.conv_crit = 1.5e-05;  // 0.00002 in double precision, 0.00001 in single
  s->flow.max_outer = 50;
  s->flow.max_inner = 1200;
  // Printed with five decimals, 1e-6 shows as 0.00000.
  s->flow.head_crit = 1e-6;
  s->resid_thick = 0.5;
  // 1 prints the Cholesky line; 0 prints the same line with the word diagonal, which is all the
  // second comparison changes.
  s->settings.precond = 1;
  const std::string expected =
      lines({"", " Optimization control parameters:", dashes,
             "Max. no. of optimization iterations:               10",
             "Adjust factor of the Marquardt Lambda:        0.12346",
             "Adjust factor of parameters:                  0.01000",
             "Criterion for convergence:                    0.00001", "", " PCG-SOLVER:",
             "Max. no. of outer iterations:                      50",
             "Max. no. of inner iterations:                    1200",
             "Head change criterion for convergence:        0.00000",
             "Residual of saturated thickness:              0.50000", "",
             " Use Cholesky preconditioning method", ""});
  EXPECT_EQ(written([&](auto& prf) { paramfit::protocol_controls(prf, *s); }), expected);
  s->settings.precond = 0;
  std::string diagonal = expected;
  diagonal.replace(diagonal.find("Cholesky"), 8, "diagonal");
  EXPECT_EQ(written([&](auto& prf) { paramfit::protocol_controls(prf, *s); }), diagonal);
}

// Residual is observed minus calculated: 101.5 - 101.25 = 0.25 and 100.25 - 100.5 = -0.25.
const std::string comparison =
    lines({"", " Comparison:", " Observation      Observed    Calculated  Residual",
           " Name             value       value               ", dashes,
           "W1              101.500000  101.250000    0.250000",
           "W2              100.250000  100.500000   -0.250000"});

// The group lines of the vector (1.5e-4, 2e-4, -0.25, 4e-9, 2e-8), with the label of the
// leakage zone's value.
std::string shown_values(const std::string& leakage_value_label) {
  // Only the leakage line changes between blocks: the pass block writes three spaces before
  // Value=, the results block two.
  return lines({"Hydraulic conductiv [L/d   ]:  2 Zone(s)",
                "Zone   1  Parameter No.=   1  Value= 1.50000E-04",
                "Zone   2  Parameter No.=  12  Value= 2.00000E-04", "",
                " Specified Boundary Flow [L^3/d   ]:", "  1 Zone(s)",
                "Zone   1  Parameter No.=   3  Value=-2.50000E-01", "",
                " Recharge [L^3/L^2/d   ]:", "  1 Zone(s)",
                "Zone   1  Parameter No.=   4  Value= 4.00000E-09", "",
                " Leakage factors [1/d   ]:", "  1 Zone(s)",
                "Zone   1  Parameter No.=   5" + leakage_value_label + " 2.00000E-08"});
}

TEST(Protocol, PassBlockAndStatistics) {
  auto s = calibration();
  EXPECT_EQ(written([&](auto& prf) {
              // The pass block's statistics print the convergence criterion with six decimals,
              // 0.001000, and list the sum of squared deviations before the mean.
              paramfit::protocol_pass(prf, *s);
              paramfit::protocol_statistics(prf, *s);
            }),
            lines({"", " " + std::string(51, '='), "Iteration:                3", "",
                   " Current parameter values:", dashes}) +
                shown_values("   Value=") + comparison +
                lines({"", " Statistics:", dashes,
                       "Criterion for convergence:            0.001000",
                       "Sum of squared deviations:            0.125000",
                       "Mean squared deviations:              0.062500",
                       "Lambda:                               0.050000",
                       "Max. deviation:                       0.250000     W1        ",
                       "Min. deviation:                      -0.250000     W2        ",
                       "Mean deviation:                       0.000000"}));
}

TEST(Protocol, ResultsBlockAfterFiveFailuresAndClosingLines) {
  auto s = calibration();
  s->par_shown(1) = 99;  // the results show par, not the vector of the last pass block
  // Unlike the pass statistics, the results statistics start with the iteration count and put the
  // mean squared deviations before the sum.
  const std::string results =
      lines({"", " Optimized parameters:", dashes}) + shown_values("  Value=") + comparison +
      lines({"", " Statistics:", dashes, "No. of optimization iterations:              3",
             "Criterion for convergence:            0.001000",
             "Mean squared deviations:              0.062500",
             "Sum of squared deviations:            0.125000",
             "Lambda:                               0.050000",
             "Max. deviation:                       0.250000     W1        ",
             "Min. deviation:                      -0.250000     W2        ",
             "Mean deviation:                       0.000000"});
  const std::string title =
      lines({"", dashes, "", " " "               OPTIMIZATION RESULTS", "", dashes});
  // false writes the title straight before the results; true inserts the notice of five iterations
  // without a lower objective function between them.
  EXPECT_EQ(written([&](auto& prf) { paramfit::protocol_results(prf, *s, false); }),
            title + results);
  EXPECT_EQ(written([&](auto& prf) { paramfit::protocol_results(prf, *s, true); }),
            title +
                lines({"",
                       " Could not lower the objective function over 5 successive iterations. ",
                       "", ""}) +
                results);
  // The closing lines name model_stem with .NEW appended.
  EXPECT_EQ(written([&](auto& prf) {
              paramfit::protocol_pass_limit(prf);
              paramfit::protocol_closing(prf, *s);
            }),
            lines({" Max. number of optimization iterations reached!", "",
                   " A model file with the optimized data is saved in ", " valley.dat.NEW", "",
                   " To import the optimized model into ZEBGUI:",
                   " 1. Create a new directory (e.g. C:\\OPT).",
                   " 2. Copy the optimized file (see above) to the", "    new directory.",
                   " 3. Choose Import from the file menu of ZEBGUI.",
                   " 4. Select the optimized file from the new directory."}));
}

}  // namespace
