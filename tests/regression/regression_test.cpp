// Degenerate inputs (most found by fuzzing) that once ended in a wrong result or a lost
// message. Each row runs one program end to end in a scratch copy of a folder of
// tests/data/regression/, with one file of that folder on standard input, and checks the
// exit status, texts that standard output and standard error must hold, and result files.
// To add a case, put its input files into a new folder and add a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

struct ResultFile {
  std::string name;
  std::optional<std::string> text;  // the whole file; none: the file must not exist
};

struct Row {
  std::string name;     // of the test
  std::string folder;   // in tests/data/regression
  std::string program;
  std::string answers;  // file of the folder given on standard input
  int status = 0;
  std::string out = "";  // a text that standard output must hold
  std::string err = "";  // a text that standard error must hold: a message with its line end
  std::vector<ResultFile> files = {};
};

const std::string zeros_3_by_3 =
    " 3 3\n"
    "   0.0000000E+00   0.0000000E+00   0.0000000E+00\n"
    "   0.0000000E+00   0.0000000E+00   0.0000000E+00\n"
    "   0.0000000E+00   0.0000000E+00   0.0000000E+00\n";

const std::string zeros_2_by_2 =
    " 2 2\n"
    "   0.0000000E+00   0.0000000E+00\n"
    "   0.0000000E+00   0.0000000E+00\n";

// The flow field of a steady period of no length: three cells of 100 by 100, a fixed head
// beside an inactive cell and an active one, none of them conducting.
const std::string fixed_head_beside_inactive_cell =
    " ZEBDATA-2\n 0\n 0.000000000000000E+00\n 3\n 1\n -1.000000000000000E+30\n"
    " 1.000000000000000E+30\n 100.0000000000000\n 100.0000000000000\n"
    " 100.0000000000000\n 100.0000000000000\n"
    " -9999.000000000000 -9999.000000000000 -9999.000000000000\n"
    " 0.000000000000000E+00 0.000000000000000E+00 0.000000000000000E+00\n"
    " 0.000000000000000E+00 0.000000000000000E+00 0.000000000000000E+00\n"
    " 10.00000000000000 10.00000000000000 10.00000000000000\n 0\n"
    " 0.000000000000000E+00 0.000000000000000E+00 0.000000000000000E+00\n"
    " 0.000000000000000E+00 0.000000000000000E+00 0.000000000000000E+00\n"
    " 0.000000000000000E+00 0.000000000000000E+00 0.000000000000000E+00\n"
    " 1.000000000000000E+26 0.000000000000000E+00 0.000000000000000E+00\n"
    " 0.000000000000000E+00 0.000000000000000E+00 0.000000000000000E+00\n";

std::string repeated(const std::string& line, int count) {
  std::string lines;
  for (int k = 0; k < count; ++k) lines += line;
  return lines;
}

// The concentrations of a breakthrough line of a strip at rest with 1 in its first cell.
const std::string at_rest =
    "    0.1000000000E+01    0.0000000000E+00    0.0000000000E+00  \n";
const std::string infinite_time = "          Infinity" + at_rest;

const Row rows[] = {
    // A point 1e20 away must not end the octant selection before the point of octant 2
    // that the selection of all points in distance order takes.
    {.name = "FarPointOctantsIdwgrid",
     .folder = "far-point-octants",
     .program = "idwgrid",
     .answers = "idwgrid.answers",
     .files = {{"out.grd", " 1 1\n   6.3049970E+00\n"}}},
    {.name = "FarPointOctantsKriging",
     .folder = "far-point-octants",
     .program = "kriging",
     .answers = "kriging.answers",
     .files = {{"out_k.grd", " 1 1\n   5.4911675E+00\n"}}},
    // Points 1e-38 apart have a squared distance of 0 in single precision: identical.
    {.name = "SubnormalSpacing",
     .folder = "subnormal-spacing",
     .program = "tringrid",
     .answers = "tringrid.answers",
     .out = "***   IDENTICAL DATA POINTS.\n  NDP =    8     IP1 =    1     IP2 =    8     XD =  "
            "0.0000E+00     YD =  0.0000E+00\n",
     .err = "tringrid: grid nodes left at 0.0 for identical data points or data points all on "
            "one line: 9\n",
     .files = {{"out.grd", zeros_3_by_3}}},
    // A lattice 1e-22 apart: squared distances are subnormal in single precision, rounded
    // by up to half the smallest of them, and equal ones must not be split between the
    // batches of the neighbour search (a list then held one point twice and missed one).
    // The data lie on the plane z = 0.5 i - 0.25 j of the lattice's columns i and rows j:
    // 2.1875, 1.9375, 2 and 1.75 at the nodes, to the last bit or one below.
    {.name = "EqualSubnormalSquaredDistances",
     .folder = "equal-subnormal-squared-distances",
     .program = "tringrid",
     .answers = "tringrid.answers",
     .files = {{"out.grd",
                " 2 2\n"
                "   2.1875000E+00   1.9374999E+00\n"
                "   2.0000000E+00   1.7499999E+00\n"}}},
    // A lattice 1e16 apart with the nearest three neighbours: squared distances above 1e30
    // put each data point before its neighbours, and as its own neighbour it made every
    // list look collinear ("ALL COLLINEAR DATA POINTS." and 0.0 at every node). The data
    // lie on the plane z = 0.5 i - 0.25 j of columns i and rows j, as the values do.
    {.name = "PointsFarApartNearest",
     .folder = "points-far-apart-nearest",
     .program = "tringrid",
     .answers = "tringrid.answers",
     .files = {{"out.grd",
                " 2 2\n"
                "   6.2500000E-01   1.1250000E+00\n"
                "   4.3750000E-01   9.3749994E-01\n"}}},
    // A value near the largest single-precision number: the polynomial of the triangle
    // around the data point (0, 0) overflows into no number there; the node keeps 0.0.
    {.name = "ValueNearTheLargest",
     .folder = "value-near-largest",
     .program = "tringrid",
     .answers = "tringrid.answers",
     .err = "tringrid: grid nodes left at 0.0 for a polynomial beyond single precision (points "
            "extremely close or values extremely large): 1\n",
     .files = {{"out.grd",
                " 3 3\n"
                "  -1.4109565E+38  -1.1725456E+37  -2.6999999E+37\n"
                "  -1.5982431E+38   0.0000000E+00  -1.2554402E+37\n"
                "  -2.9700001E+38  -1.6437110E+38  -1.5368294E+38\n"}}},
    // Points 1e-20 apart: the derivatives overflow single precision and the polynomials
    // give no number; every node keeps 0.0 and the count says why.
    {.name = "PointsExtremelyClose",
     .folder = "points-extremely-close",
     .program = "tringrid",
     .answers = "tringrid.answers",
     .err = "tringrid: grid nodes left at 0.0 for a polynomial beyond single precision (points "
            "extremely close or values extremely large): 4\n",
     .files = {{"out.grd", zeros_2_by_2}}},
    // A value of 2e37 (the estimate at every node is within range): the coefficients of the
    // polynomial overflow at one node, which gave -Infinity; it keeps 0.0.
    {.name = "LargeValueOverflowsThePolynomial",
     .folder = "large-value-overflow",
     .program = "tringrid",
     .answers = "tringrid.answers",
     .err = "tringrid: grid nodes left at 0.0 for a polynomial beyond single precision (points "
            "extremely close or values extremely large): 1\n",
     .files = {{"out.grd",
                " 2 2\n"
                "   1.9791666E+36   1.2500004E+36\n"
                "   1.2500004E+36   0.0000000E+00\n"}}},
    // The power model's h^expo of points 1e21 apart overflows single precision; the
    // system of infinities gave NaN at every node.
    {.name = "PowerVariogramOverflow",
     .folder = "power-variogram-overflow",
     .program = "kriging",
     .answers = "kriging.answers",
     .err = "kriging: grid nodes left at 0.0 for a kriging system or estimate beyond single "
            "precision (variogram values or data values extremely large): 4\n",
     .files = {{"out.grd", zeros_2_by_2}}},
    // A value of -1e20 makes the sill (the variance of the values) overflow single
    // precision, and every variogram value of the spherical model with it.
    {.name = "SillOverflow",
     .folder = "sill-overflow",
     .program = "kriging",
     .answers = "kriging.answers",
     .err = "kriging: grid nodes left at 0.0 for a kriging system or estimate beyond single "
            "precision (variogram values or data values extremely large): 4\n",
     .files = {{"out.grd", zeros_2_by_2}}},
    // A NUL in a file name: the file system would take the name only up to it.
    {.name = "NulInFileNameIdwgrid",
     .folder = "nul-in-file-name",
     .program = "idwgrid",
     .answers = "idwgrid.answers",
     .status = 2,
     .err = "idwgrid: console answer, line 1: expected a file name without control characters "
            "(point file name), found \"points.dat\\x00\"\n",
     .files = {{"out.grd", std::nullopt}}},
    {.name = "NulInFileNameFieldgen",
     .folder = "nul-in-file-name",
     .program = "fieldgen",
     .answers = "fieldgen.answers",
     .status = 2,
     .err = "fieldgen: console answer, line 1: expected a file name without control characters "
            "(output name stem), found \"a\\x00b\"\n",
     .files = {{"a", std::nullopt}, {"a.1", std::nullopt}}},
    // A standard deviation of the logarithm of 1e308 overflowed the scaled logarithm:
    // NaN in every cell (correlated) or NaN and 0 (uncorrelated). Some value of a field of
    // 20 cells lies at least the standard deviation over sqrt(20) above the mean.
    {.name = "HugeLogStdCorrelated",
     .folder = "huge-log-std",
     .program = "fieldgen",
     .answers = "correlated.answers",
     .status = 2,
     .err = "fieldgen: console answer, line 4: standard deviation of the base-10 logarithm must "
            "be at most 172.32 in magnitude with a mean of 0 on 5 by 4 cells (beyond it some "
            "value exceeds single precision), found 1e+308\n",
     .files = {{"c.1", std::nullopt}}},
    {.name = "HugeLogStdUncorrelated",
     .folder = "huge-log-std",
     .program = "fieldgen",
     .answers = "uncorrelated.answers",
     .status = 2,
     .err = "fieldgen: console answer, line 4: standard deviation of the base-10 logarithm must "
            "be at most 172.32 in magnitude with a mean of 0 on 5 by 4 cells (beyond it some "
            "value exceeds single precision), found 1e+308\n",
     .files = {{"f.1", std::nullopt}}},
    // A mean of the logarithm of 40 wrote Infinity in every cell.
    {.name = "LogMeanBeyondSinglePrecision",
     .folder = "log-mean-beyond-single",
     .program = "fieldgen",
     .answers = "fieldgen.answers",
     .status = 2,
     .err = "fieldgen: console answer, line 3: mean of the base-10 logarithm must be a number at "
            "most 38.5318 (the logarithm of the largest single-precision value), found 40\n",
     .files = {{"g.1", std::nullopt}}},
    // Answers that some realizations fit: realization 2 wrote one Infinity. The run stops
    // there; realization 1 stays as it was.
    {.name = "RealizationBeyondSinglePrecision",
     .folder = "realization-beyond-single",
     .program = "fieldgen",
     .answers = "fieldgen.answers",
     .status = 2,
     .err = "fieldgen: r.2: 1 of the 6 values of realization 2 lie beyond single precision "
            "(above 3.40282347E+38), so the file is not written; a lower mean or standard "
            "deviation of the base-10 logarithm keeps them within it\n",
     .files = {{"r.1",
                "   3   2\n"
                " 9.37374986E+37 1.16213420E+38 3.22209645E+38\n"
                " 1.98334483E+38 2.23870544E+38 1.34059213E+38\n"},
               {"r.2", std::nullopt},
               {"r.3", std::nullopt}}},
    // A mean of the logarithm of -45: values below the smallest single-precision value are
    // written as 0.0, as before, and counted; the others are kept.
    {.name = "ValuesBelowSinglePrecision",
     .folder = "values-below-single",
     .program = "fieldgen",
     .answers = "fieldgen.answers",
     .err = "fieldgen: values below single precision written as 0.0: 4 in 2 realizations, the "
            "first z.1\n",
     .files = {{"z.1",
                "   2   2\n"
                " 0.00000000E+00 0.00000000E+00\n"
                " 1.68155816E-44 2.80259693E-45\n"},
               {"z.2",
                "   2   2\n"
                " 0.00000000E+00 0.00000000E+00\n"
                " 1.40129846E-45 1.82168800E-44\n"}}},
    // A mean of -1e308 lets a standard deviation of 1e308 pass the answers, but the scaled
    // logarithm overflows double precision: Infinity and NaN.
    {.name = "ScaledLogOverflow",
     .folder = "scaled-log-overflow",
     .program = "fieldgen",
     .answers = "fieldgen.answers",
     .status = 2,
     .err = "fieldgen: the standard deviation of the base-10 logarithm is too large to rescale "
            "the field: its scaled logarithm exceeds double precision\n",
     .files = {{"o.1", std::nullopt}}},
    // An inactive column of negative width beside an active one of the same positive width:
    // the face between them divides by 0.
    {.name = "NegativeWidth",
     .folder = "negative-width",
     .program = "transrun",
     .answers = "transrun.answers",
     .status = 2,
     .err = "transrun: plume.dat, line 22: width of column 5 must be above 0, found -10\n",
     .files = {{"plume.btc", std::nullopt}, {"plume.con", std::nullopt}}},
    // The example's control file with a Marquardt-lambda factor of 0.
    {.name = "LambdaFactorZero",
     .folder = "lambda-factor-zero",
     .program = "paramfit",
     .answers = "paramfit.answers",
     .status = 2,
     .err = "paramfit: control.dat, line 6: Marquardt-lambda factor must be a finite number "
            "above 0, found 0\n",
     .files = {{"valley.dat.PRF", std::nullopt}}},
    // The example with transmissivity zone 1 starting at 0: a relative perturbation of 0
    // made every derivative 0/0 and every value NaN.
    {.name = "TransmissivityZoneZero",
     .folder = "transmissivity-zone-zero",
     .program = "paramfit",
     .answers = "paramfit.answers",
     .status = 2,
     .err = "paramfit: zones.dat, line 2: initial value of transmissivity zone 1 must be above 0 "
            "or raised above 0 by its lower bound, found 0\n",
     .files = {{"valley.dat.PRF", std::nullopt}}},
    // A source of 1e300 makes the heads infinite and then not numbers, which passed the
    // convergence test: the step counted as solved and the run ended normally. Then the
    // failed solve wrote its heads, not numbers, into the flow-field file, with nothing on
    // standard error.
    {.name = "HeadsNotFiniteFlowrun",
     .folder = "source-beyond-the-solver",
     .program = "flowrun",
     .answers = "flowrun.answers",
     .status = 1,
     .out = "FAILED TO CONVERGE! SAVE THE RESULT AND STOP EXECUTION",
     .err = "flowrun: stress period 1, time step 1: the heads are not finite (the heads or "
            "sources are too large for the conductances: the heads or the solver's sums lie "
            "beyond double precision); the run stops before its result files hold a time "
            "step\n",
     .files = {{"model.dat.HVT",
                " ZEBDATA-3\n 1\n 1\n 2\n 1\n 3\n 1\n"
                "  0.0000E+00    0.5000E+02    0.5000E+02    0.5000E+02  \n"},
               {"model.dat.1", std::nullopt}}},
    {.name = "HeadsNotFiniteParamfit",
     .folder = "source-beyond-the-solver",
     .program = "paramfit",
     .answers = "paramfit.answers",
     .status = 1,
     .out = " NO CONVERGE REACHED! PROGRAM STOPS.",
     .err = "paramfit: a model run before the first optimization pass, stress period 1, time "
            "step 1: the heads are not finite (the heads or sources are too large for the "
            "conductances: the heads or the solver's sums lie beyond double precision); the run "
            "stops\n",
     .files = {{"heads.out", std::nullopt}, {"fitted.dat.PAR", std::nullopt}}},
    // A confined aquifer of subnormal thickness: its heads are finite, but the flow through
    // a face divided by an area of 1e-318 is not. The specific discharges were written as
    // Infinity and -Infinity with status 0 and no word; paramfit counted only the values
    // that single precision could not hold.
    {.name = "SubnormalThicknessFlowrun",
     .folder = "subnormal-thickness",
     .program = "flowrun",
     .answers = "flowrun.answers",
     .err = "flowrun: model.dat.1: 20 values beyond double precision written as Infinity or "
            "-Infinity, in the x-direction specific discharges and the y-direction specific "
            "discharges\n"},
    {.name = "SubnormalThicknessParamfit",
     .folder = "subnormal-thickness",
     .program = "paramfit",
     .answers = "paramfit.answers",
     .err = "paramfit: fitted.dat.1: 18 values beyond single precision written as Infinity or "
            "-Infinity, in the x-direction specific discharges and the y-direction specific "
            "discharges\n"},
    // Heads raised to 8.6e307 in one step: each change is finite, their sum in the
    // protocol's head-change test is not, and was written as Infinity without a word.
    {.name = "SumOfHeadChangesBeyondDoublePrecision",
     .folder = "head-changes-beyond-double",
     .program = "flowrun",
     .answers = "flowrun.answers",
     .err = "flowrun: protocol.out: from stress period 1, time step 1 on, head changes or their "
            "sums beyond double precision are written as Infinity\n",
     .files = {{"protocol.out",
                "Period=  1 STEP=   1\nITERATION=  1\nMAX. DELTA H=    8.64967+307 at cell ("
                "  1,  1)\nSUM OF DELTA H=       Infinity\nITERATION=  2\n"}}},
    // Fixed heads of the largest double: the weights of a point sum to 1, but their
    // products with the heads, rounded, add up beyond it (the point in the middle does not).
    {.name = "InterpolatedHeadBeyondDoublePrecision",
     .folder = "interpolated-head-beyond-double",
     .program = "flowrun",
     .answers = "flowrun.answers",
     .err = "flowrun: obs.out: 1 value beyond double precision written as Infinity or "
            "-Infinity, in the interpolated heads\n",
     .files = {{"obs.out",
                "  P0        ,     6.343642,    13.474337,     Infinity\n"
                "  P1        ,    10.000000,    10.000000, ************\n"}}},
    // Two fixed heads of 1e308 and -1e308 side by side in an aquifer 1e308 thick: the flow
    // between them and the area of their face are both infinite, their quotient no number.
    {.name = "FlowFieldValueThatIsNoNumber",
     .folder = "flow-field-not-a-number",
     .program = "flowrun",
     .answers = "flowrun.answers",
     .err = "flowrun: model.dat.1: 1 value that is not a number (the results of values beyond "
            "double precision) written as NaN, in the x-direction specific discharges\n"},
    // A fixed step far beyond the dispersion limit: every step multiplies the concentrations
    // by about -4500 until they overflow; the run went on without a word about its results.
    {.name = "UnstableTransportIsAnnounced",
     .folder = "unstable-transport",
     .program = "transrun",
     .answers = "transrun.answers",
     .err = "transrun: from time step 11 (day 1100) on, concentrations are not finite (beyond "
            "single precision or not a number) in strip.btc and strip.con; a shorter time step "
            "may keep the explicit steps stable\n",
     .files = {{"strip.con",
                " ZEBDATA-4\n 1200.00000\n 3\n 1\n 1.00000000\n 1.00000000\n 1.00000000\n"
                " 1.00000000\n 1.00000000 NaN NaN\n -1 1 1\n"
                " 0.00000000E+00 0.00000000E+00 0.00000000E+00\n"}}},
    // A steady period of length 0 solves a step of no length; the fixed head beside an
    // inactive cell conducts nothing and its head becomes -9999.0, whose change over the
    // step gave an infinite flow from storage.
    {.name = "FlowFromStorageOfAStepOfNoLength",
     .folder = "steady-period-of-no-length",
     .program = "flowrun",
     .answers = "flowrun.answers",
     .files = {{"model.dat.1", fixed_head_beside_inactive_cell}}},
    // The same period without time steps: its step length is 0/0, which gave not a number.
    {.name = "FlowFromStorageWithoutTimeSteps",
     .folder = "steady-period-of-no-length",
     .program = "flowrun",
     .answers = "no_steps.answers",
     .files = {{"no_steps.dat.1", fixed_head_beside_inactive_cell}}},
    // The optimized model file holds single precision: a leakage level of 1e39 is written
    // as Infinity, which no model reader takes for a number; the run said nothing of it.
    {.name = "OptimizedModelBeyondSinglePrecision",
     .folder = "beyond-single-precision",
     .program = "paramfit",
     .answers = "paramfit.answers",
     .err = "paramfit: model.dat.NEW: 1 value beyond single precision written as Infinity or "
            "-Infinity\n"},
    // Without the control file the parameter factor is 0, and a model without time steps
    // solves nothing: every derivative is 0/0. The system of such numbers has no pivot;
    // the protocol showed its trial vector as NaN without the pause that says why.
    {.name = "SystemWithoutANumberIsSingular",
     .folder = "no-control-no-steps",
     .program = "paramfit",
     .answers = "paramfit.answers",
     .err = "Singular Matrix\nPress Enter to Continue.\n"},
    // A real written as nan, inf or infinity was read as that value: the heads of the
    // first well (nan) gave NaN on 7 lines of the grid file, a period length of nan a NaN
    // time in the flow-field and hydrograph files, a mean of -Infinity a field of 0.0, all
    // with exit status 0 and no message.
    {.name = "NanInAPointFile",
     .folder = "reals-that-are-no-number",
     .program = "idwgrid",
     .answers = "idwgrid.answers",
     .status = 2,
     .err = "idwgrid: wells.dat, line 2: expected a real number (z), found \"nan\"\n",
     .files = {{"heads_idw.grd", std::nullopt}}},
    {.name = "NanInTheModelFile",
     .folder = "reals-that-are-no-number",
     .program = "flowrun",
     .answers = "flowrun.answers",
     .status = 2,
     .err = "flowrun: model.dat, line 20: expected a real number (stress period length), found "
            "\"nan\"\n",
     .files = {{"model.dat.1", std::nullopt}, {"model.dat.HVT", std::nullopt}}},
    {.name = "InfinityAsAConsoleAnswer",
     .folder = "reals-that-are-no-number",
     .program = "fieldgen",
     .answers = "fieldgen.answers",
     .status = 2,
     .err = "fieldgen: console answer, line 3: expected a real number (mean of the base-10 "
            "logarithm), found \"-Infinity\"\n",
     .files = {{"p.1", std::nullopt}}},
    // Breakthrough times are seconds in single precision: a simulated period of 1e34 days
    // in steps of 1e33 passes the largest single-precision value at step 4, and three steps
    // of 1.2e38 days take the simulated time itself past it. The results stay; the run said
    // nothing of them.
    {.name = "SimulatedTimeBeyondSinglePrecisionIsAnnounced",
     .folder = "time-beyond-single",
     .program = "transrun",
     .answers = "transrun.answers",
     .err = "transrun: from time step 4 on, the simulated time lies beyond single precision in "
            "seconds, written as Infinity in strip.btc; a shorter simulated period keeps it "
            "within\n",
     .files = {{"strip.btc", " ZEBDATA-3\n 1 1\n 2 1\n 3 1\n"
                             "  0.8640000227E+38" + at_rest + "  0.1728000045E+39" + at_rest +
                             "  0.2592000068E+39" + at_rest + repeated(infinite_time, 7)}}},
    {.name = "SimulatedTimeBeyondSinglePrecisionInDaysIsAnnounced",
     .folder = "time-beyond-single",
     .program = "transrun",
     .answers = "days.answers",
     .err = "transrun: from time step 1 on, the simulated time lies beyond single precision in "
            "seconds, written as Infinity in days.btc, and at the end in days, written as "
            "Infinity in days.con; a shorter simulated period keeps it within\n",
     .files = {{"days.btc", " ZEBDATA-3\n 1 1\n 2 1\n 3 1\n" + repeated(infinite_time, 3)},
               {"days.con", " ZEBDATA-4\n Infinity\n 3\n 1\n 1.00000000\n 1.00000000\n"
                            " 1.00000000\n 1.00000000\n 1.00000000 0.00000000E+00 "
                            "0.00000000E+00\n 1 1 1\n"
                            " 0.00000000E+00 0.00000000E+00 0.00000000E+00\n"}}},
    // Times are counted in seconds: a period of 1e305 days, or two of 1.5e303, gave an
    // infinite time in the flow-field and hydrograph files (and a period length of Infinity
    // in paramfit's optimized model) with exit status 0 and no message.
    {.name = "PeriodsBeyondDoublePrecisionInSecondsFlowrun",
     .folder = "period-beyond-seconds",
     .program = "flowrun",
     .answers = "flowrun.answers",
     .status = 2,
     .err = "flowrun: model.dat, line 21: stress period length must be at most 2.08e+303 days "
            "with the periods before it (times are counted in seconds), found 1.5e+303\n",
     .files = {{"model.dat.1", std::nullopt}, {"model.dat.HVT", std::nullopt}}},
    {.name = "PeriodBeyondDoublePrecisionInSecondsParamfit",
     .folder = "period-beyond-seconds",
     .program = "paramfit",
     .answers = "paramfit.answers",
     .status = 2,
     .err = "paramfit: fitted.dat, line 20: stress period length must be at most 2.08e+303 days "
            "with the periods before it (times are counted in seconds), found 1e+305\n",
     .files = {{"fitted.dat.NEW", std::nullopt}, {"fitted.dat.1", std::nullopt}}},
};

// A failing row is named, not shown as bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class Regression : public testing::TestWithParam<Row> {};

TEST_P(Regression, GivesTheExpectedResult) {
  const Row& row = GetParam();
  test::TempDir dir;
  const fs::path inputs = fs::path(GWS_TEST_DATA) / "regression" / row.folder;
  fs::copy(inputs, dir.path(), fs::copy_options::recursive);
  const test::RunResult run =
      test::run_program(row.program, dir.path(), test::read_file(inputs / row.answers));
  EXPECT_EQ(run.status, row.status) << run.err;
  EXPECT_NE(run.out.find(row.out), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
  for (const ResultFile& file : row.files) {
    if (file.text) {
      EXPECT_EQ(test::read_file(dir / file.name), *file.text) << file.name;
    } else {
      EXPECT_FALSE(fs::exists(dir / file.name)) << file.name << " was written";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Regression, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
