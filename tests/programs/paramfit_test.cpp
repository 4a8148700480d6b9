// End-to-end runs of paramfit in a fresh folder with its "NAMEFILE.DAT": input errors and
// the stop question, calibrations of small synthetic models whose true zone values are
// known, and the result files.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/paramfit/synthetic_model.h"
#include "tests/support/run.h"

namespace {

// Zone-parameter file of the problem below: two transmissivity zones (columns 1-5 and 6-10)
// with these zone records, one recharge zone over every cell when its records are given, no
// boundary-flow or leakage zones. Blocks in the file order groups 1, 3, 2, 4.
std::string zone_file(const std::string& transmissivity, const std::string& recharge = "") {
  auto halves = [](int i, int) { return i <= 5 ? 1 : 2; };
  const std::string none = "0\n" + test::zone_grid(10, 6, [](int, int) { return 0; });
  const std::string recharge_block =
      recharge.empty() ? none : "1\n" + recharge + test::zone_grid(10, 6, [](int, int) { return 1; });
  return "2\n" + transmissivity + test::zone_grid(10, 6, halves) + recharge_block + none + none;
}

// A calibration problem: a 10 by 6 confined model of 100 m cells between fixed heads in the
// first (50 m) and last (40 m) column, with recharge and a pumping well; transmissivity in
// two zones (columns 1-5 and 6-10) and recharge in one.
struct Problem {
  test::ModelFile model;
  double true_t1 = 2e-3, true_t2 = 5e-4, true_recharge = 1e-8;
  std::string zones, control, observations;
  std::string name_file = "valley.dat\nopt.ctl\nwells.obs\nzones.dat\nresults.out\n";

  Problem() {
    test::ModelFile& m = model;
    m.nx = 10;
    m.ny = 6;
    m.delx.assign(10, 100);
    m.dely.assign(6, 100);
    m.wells.push_back({7, 3, {-0.002}});
    m.head = [](int i, int) { return i == 1 ? 50.0 : i == 10 ? 40.0 : 45.0; };
    m.transm = [this](int i, int) { return i <= 5 ? true_t1 : true_t2; };
    m.thickness = test::ModelFile::uniform(20);
    m.storage = [](int i, int) { return i == 1 || i == 10 ? 2.0 : 0.0; };
    m.recharge = [this](int, int) { return true_recharge; };
    zones = zone_file("1 4e-3 1e-5 1e-1\n2 1e-3 1e-5 1e-1\n");
    // outer, inner, head criterion, preconditioner, residual thickness, lambda factor,
    // parameter factor, criterion, passes, time unit, bounds
    control = "50\n0\n1e-9\n1\n1.0\n10\n0.01\n1e-6\n20\ns\n0\n";
    observations = "A 250 450 45\nB 650 150 44\n";
  }

  void write(const test::TempDir& dir) const {
    test::write_file(dir / "NAMEFILE.DAT", name_file);
    test::write_file(dir / "valley.dat", model.text());
    test::write_file(dir / "zones.dat", zones);
    test::write_file(dir / "opt.ctl", control);
    test::write_file(dir / "wells.obs", observations);
  }
};

// Observation points between the centres of the 100 m cells, with the heads of the true
// model interpolated bilinearly.
std::string observations_of(const Problem& p, const std::vector<std::pair<double, double>>& xy) {
  const auto h = test::flowrun_heads(p.model);
  const double height = 100.0 * p.model.ny;
  std::string text;
  int k = 0;
  for (const auto& [x, y] : xy) {
    const double u = x / 100 - 0.5, v = (height - y) / 100 - 0.5;
    const int i = static_cast<int>(u) + 1, j = static_cast<int>(v) + 1;
    const double fx = u - (i - 1), fy = v - (j - 1);
    const double head = (1 - fx) * (1 - fy) * h[j][i] + fx * (1 - fy) * h[j][i + 1] +
                        (1 - fx) * fy * h[j + 1][i] + fx * fy * h[j + 1][i + 1];
    text += "OBS" + std::to_string(++k) + " " + test::ModelFile::real(x) + " " +
            test::ModelFile::real(y) + " " + test::ModelFile::real(head) + "\n";
  }
  return text;
}

const std::vector<std::pair<double, double>> eight_points = {
    {180, 520}, {330, 270}, {420, 140}, {260, 390}, {560, 480}, {640, 230}, {720, 330},
    {870, 170}};

std::vector<double> parameters(const test::TempDir& dir) {
  std::istringstream in(test::read_file(dir / "valley.dat.PAR"));
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// The heads of an observation-result file (last field of each line) against the observed
// heads (last value of each observation record), point by point.
void expect_observed_heads(const std::string& results, const std::string& observations) {
  std::istringstream calculated_lines(results), observed_lines(observations);
  std::string line, observed;
  int points = 0;
  while (std::getline(calculated_lines, line) && std::getline(observed_lines, observed)) {
    ++points;
    EXPECT_NEAR(std::stod(line.substr(line.rfind(',') + 1)),
                std::stod(observed.substr(observed.rfind(' ') + 1)), 1e-4)
        << line;
  }
  EXPECT_EQ(points, 8);
}

bool exists(const test::TempDir& dir, const std::string& name) {
  return std::filesystem::exists(dir / name);
}

TEST(ParamfitInputs, ErrorsEndTheRunWithStatus2) {
  struct Case {
    std::string what;
    std::function<void(Problem&)> change;
    std::string message;  // standard error, or the console for the system's own messages
  };
  const Case cases[] = {
      {"no name file", [](Problem& p) { p.name_file.clear(); }, ""},
      {"short name file", [](Problem& p) { p.name_file = "valley.dat\nopt.ctl\n"; },
       "paramfit: NAMEFILE.DAT, line 3: unexpected end of file, expected a line (observation "
       "file name)\n"},
      {"control character in a file name",
       [](Problem& p) { p.name_file = "valley.dat\nopt\x01.ctl\n"; },
       "paramfit: NAMEFILE.DAT, line 2: expected a file name without control characters "
       "(optimization-control file name), found \"opt\\x01.ctl\"\n"},
      {"preconditioner 2", [](Problem& p) { p.control = "50\n0\n1e-9\n2\n"; },
       "paramfit: opt.ctl, line 4: preconditioner 2 is neither 0 (diagonal) nor 1 (incomplete "
       "Cholesky)\n"},
      // The protocol shows the real settings in single precision.
      {"criterion beyond single precision",
       [](Problem& p) { p.control = "50\n0\n1e-9\n1\n1\n10\n0.01\n-1e39\n20\ns\n0\n"; },
       "paramfit: opt.ctl, line 8: criterion for convergence must be within single precision "
       "(at most 3.4e38 in magnitude), in which the protocol shows it, found -1e+39\n"},
      {"zone above the count",
       [](Problem& p) { p.zones.replace(p.zones.find("1 1 1 1 1 2"), 11, "1 1 1 1 1 3"); },
       "paramfit: zones.dat, line 4: zone number 3 of group 1 (transmissivity or conductivity) "
       "at cell (6, 1) is above its zone count 2\n"},
      {"unconfined without residual thickness",
       [](Problem& p) {
         p.model.aq_type = 1;
         p.control = "50\n0\n1e-9\n1\n0\n10\n0.01\n1e-6\n20\ns\n0\n";
       },
       "paramfit: opt.ctl: the residual saturated thickness must be above 0 for an unconfined "
       "model, found 0\n"},
      {"column of negative width", [](Problem& p) { p.model.delx[9] = -100; },
       "paramfit: valley.dat, line 21: width of column 10 must be above 0, found -100\n"},
      {"too many columns", [](Problem& p) { p.model.nx = 152; },
       "paramfit: valley.dat, line 9: number of columns 152 is outside 1..151\n"},
      {"no point inside the model", [](Problem& p) { p.observations = "A 10 10 45\n"; },
       ""},
      {"no point read", [](Problem& p) { p.observations = "\n"; },
       "paramfit: wells.obs: no observation point could be read; there is nothing to calibrate "
       "against\n"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    Problem p;
    c.change(p);
    p.write(dir);
    if (p.name_file.empty()) std::filesystem::remove(dir / "NAMEFILE.DAT");
    const auto run = test::run_program("paramfit", dir.path(), "\n");
    EXPECT_EQ(run.status, 2) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(run.err, c.message) << c.what;
    }
    EXPECT_NE(run.err.find("paramfit: "), std::string::npos) << c.what;
  }
}

// The console shows the whole name field; standard error names the file too, for a run
// whose console goes to a file. Without its control file the run goes on with every
// setting 0 and stops at the first model run.
TEST(ParamfitInputs, MissingFilesAreNamed) {
  struct Case {
    std::string missing;
    int status;
    std::string console, err;
  };
  const Case cases[] = {
      {"valley.dat", 2, "COULD NOT FIND FILE valley.dat" + std::string(50, ' '),
       "paramfit: valley.dat: the file does not exist\n"},
      {"zones.dat", 2, "COULD NOT FIND FILE zones.dat" + std::string(51, ' '),
       "paramfit: zones.dat: the file does not exist\n"},
      {"opt.ctl", 1, "NO CONVERGE REACHED! PROGRAM STOPS.",
       "paramfit: a model run before the first optimization pass, stress period 1, time step "
       "1: the solve did not converge, as the maximum number of outer iterations is 0; the run "
       "stops\n"
       "paramfit: opt.ctl: the file does not exist; without its settings no model run "
       "converges\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    test::TempDir dir;
    Problem().write(dir);
    std::filesystem::remove(dir / c.missing);
    const auto run = test::run_program("paramfit", dir.path(), "");
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.out.find(c.console), std::string::npos) << run.out;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(exists(dir, "valley.dat.PRF"), c.status == 1);
  }
}

TEST(ParamfitInputs, StopQuestionAfterDroppedPoints) {
  // The third point lies in the outer half of an edge cell.
  struct Case {
    std::string answer;
    bool stops;
  };
  for (const auto& c : {Case{"y\n", true}, Case{" Yes\n", true}, Case{"no\n", false},
                        Case{"\n", false}, Case{"", false}}) {
    test::TempDir dir;
    Problem p;
    p.observations = "A 250 450 45\nB 650 150 44\nC 20 300 48\n";
    p.control = "0\n0\n0\n1\n1\n10\n0.01\n1e-6\n1\ns\n0\n";  // no outer iteration
    p.write(dir);
    const auto run = test::run_program("paramfit", dir.path(), c.answer);
    // A run that goes on stops at its first model run.
    EXPECT_EQ(run.err,
              std::string(c.stops ? ""
                                  : "paramfit: a model run before the first optimization pass, "
                                    "stress period 1, time step 1: the solve did not converge, "
                                    "as the maximum number of outer iterations is 0; the run "
                                    "stops\n") +
                  "paramfit: observation point 3 (C, x 20, y 300) is left out: it lies "
                  "outside the model or in the outer half of a border cell\n");
    EXPECT_NE(run.out.find("\x1b[20;14H  1 observation points are outside of the model area"
                           "\r\x1b[21;14H Stop calibration? ........... [Yes/No] <CR=No> "),
              std::string::npos)
        << run.out;
    const std::string protocol = test::read_file(dir / "valley.dat.PRF");
    EXPECT_NE(protocol.find(" No. of observation points         : 3\n"), std::string::npos);
    if (c.stops) {
      EXPECT_EQ(run.status, 0) << c.answer;
      EXPECT_EQ(protocol.find("The following parameters"), std::string::npos);
    } else {
      EXPECT_NE(protocol.find("The following parameters"), std::string::npos) << c.answer;
    }
  }
}

// The console output, the exit status and every result file of a run; the protocol without
// its starting time.
struct Outcome {
  test::RunResult run;
  std::map<std::string, std::string> files;
};

Outcome run_problem(const Problem& p) {
  test::TempDir dir;
  p.write(dir);
  Outcome o;
  o.run = test::run_program("paramfit", dir.path(), "");
  o.files = test::files_of(dir.path(), {"NAMEFILE.DAT", "valley.dat", "zones.dat", "opt.ctl",
                                        "wells.obs"});
  const std::regex stamp("\n Starting time: [^\n]*\n");
  for (auto& [name, text] : o.files) text = std::regex_replace(text, stamp, "\n");
  return o;
}

// A point name longer than 10 characters is kept in 10, as in the results; each cut name
// is told with its line. The run is that of the file with the names cut beforehand.
TEST(ParamfitInputs, CutPointNamesAreTold) {
  Problem p;
  p.control = "50\n0\n1e-9\n1\n1.0\n10\n0.01\n1e-6\n1\ns\n0\n";
  p.observations = observations_of(p, eight_points);
  Problem cut = p, whole = p;
  cut.observations.replace(cut.observations.find("OBS3 "), 5, "Piezometer ");
  whole.observations.replace(whole.observations.find("OBS3 "), 5, "Piezometer_North_3 ");
  const Outcome reference = run_problem(cut), run = run_problem(whole);
  ASSERT_EQ(reference.run.status, 0) << reference.run.err;
  EXPECT_EQ(reference.run.err, "");
  EXPECT_EQ(run.run.err, "paramfit: wells.obs, line 3: point name \"Piezometer_North_3\" is kept "
                         "in 10 characters, as \"Piezometer\"\n");
  EXPECT_EQ(run.run.status, reference.run.status);
  EXPECT_EQ(run.files, reference.files);
}

// An observation file that ends before its end at a bad record, or at one cut short by the
// end of the file, is read up to it: the run is that of the points before it, and says so.
TEST(ParamfitInputs, ObservationListEndingEarlyIsWarnedOf) {
  Problem p;
  p.control = "50\n0\n1e-9\n1\n1.0\n10\n0.01\n1e-6\n1\ns\n0\n";
  p.observations = observations_of(p, eight_points);
  const Outcome reference = run_problem(p);
  ASSERT_EQ(reference.run.status, 0) << reference.run.err;
  EXPECT_EQ(reference.run.err, "");
  const std::string list_end =
      "; the observation list ends there with the 8 points read before it\n";
  const struct {
    std::string appended, warning;
  } cases[] = {
      {"bad 1 x 3\nC 500 300 45\n",
       "paramfit: wells.obs, line 9: expected a real number (observation y), found \"x\"" +
           list_end},
      {"C 500 300\n", "paramfit: wells.obs, line 10: unexpected end of file, expected a real "
                      "number (observed head)" + list_end},
      {"\n  \n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appended);
    Problem mistaken = p;
    mistaken.observations += c.appended;
    const Outcome o = run_problem(mistaken);
    EXPECT_EQ(o.run.err, c.warning);
    EXPECT_EQ(o.run.status, reference.run.status);
    EXPECT_EQ(o.run.out, reference.run.out);
    EXPECT_EQ(o.files, reference.files);
  }
}

TEST(ParamfitCalibration, FindsTheTrueZoneValuesFromAStartTwiceOff) {
  test::TempDir dir;
  Problem p;
  p.zones = zone_file("1 4e-3 1e-5 1e-1\n2 1e-3 1e-5 1e-1\n", "3 2e-8 0 1e-7\n");
  p.observations = observations_of(p, eight_points);
  p.write(dir);
  const auto run = test::run_program("paramfit", dir.path(), "");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto par = parameters(dir);
  ASSERT_EQ(par.size(), 3u);
  EXPECT_NEAR(par[0], p.true_t1, 1e-4 * p.true_t1);
  EXPECT_NEAR(par[1], p.true_t2, 1e-4 * p.true_t2);
  EXPECT_NEAR(par[2], p.true_recharge, 1e-4 * p.true_recharge);
  const std::string protocol = test::read_file(dir / "valley.dat.PRF");
  EXPECT_NE(protocol.find("               OPTIMIZATION RESULTS"), std::string::npos);
  EXPECT_NE(run.out.find("The optimization run is complete."), std::string::npos);
  // Every output file is there; the observation results hold the calibrated heads.
  for (const char* name : {"valley.dat.1", "valley.dat.NEW", "results.out"}) {
    EXPECT_TRUE(exists(dir, name)) << name;
  }
  expect_observed_heads(test::read_file(dir / "results.out"), p.observations);

  // flowrun on the optimized model reproduces the observed heads.
  test::write_file(dir / "check.nam", "valley.dat.NEW\nsolver.ctl\nwells.obs\ncheck.out\nproto.out\n");
  test::write_file(dir / "solver.ctl", "100\n0\n1e-12\n1\n0.01\n");
  const auto check = test::run_program("flowrun", dir.path(), "check.nam\n");
  ASSERT_EQ(check.status, 0) << check.err;
  expect_observed_heads(test::read_file(dir / "check.out"), p.observations);
}

TEST(ParamfitCalibration, BoundsThatExcludeTheTrueValueHoldTheResultAtTheBound) {
  test::TempDir dir;
  Problem p;
  // The left zone may not exceed 1.5e-3 (true 2e-3); bounds switched on.
  p.zones = zone_file("1 1e-3 1e-5 1.5e-3\n2 1e-3 1e-5 1e-1\n");
  p.control = "50\n0\n1e-9\n1\n1.0\n10\n0.01\n1e-6\n15\ns\n1\n";
  p.observations = observations_of(p, eight_points);
  p.write(dir);
  const auto run = test::run_program("paramfit", dir.path(), "");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto par = parameters(dir);
  ASSERT_EQ(par.size(), 2u);
  EXPECT_EQ(par[0], 1.5e-3);
  const std::string protocol = test::read_file(dir / "valley.dat.PRF");
  EXPECT_NE(protocol.find("Zone   1  Parameter No.=   1  Value= 1.00000E-03\n"
                          "     Lower bound = 1.00000E-05\n"
                          "     Upper bound = 1.50000E-03\n"),
            std::string::npos);
}

TEST(ParamfitFiles, NamedAfterTheModelFileUpToItsFirstBlank) {
  // The flow-field file gets "." and "1" over the first blank and the character after it.
  test::TempDir dir;
  Problem p;
  p.name_file = "my model.dat\nopt.ctl\nwells.obs\nzones.dat\nresults.out\n";
  p.control = "50\n0\n1e-9\n1\n1.0\n10\n0.01\n1e-6\n1\ns\n0\n";
  p.observations = observations_of(p, eight_points);
  p.write(dir);
  std::filesystem::rename(dir / "valley.dat", dir / "my model.dat");
  const auto run = test::run_program("paramfit", dir.path(), "");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"my.PRF", "my.PAR", "my.NEW", "my.1odel.dat"}) {
    EXPECT_TRUE(exists(dir, name)) << name;
  }
  EXPECT_TRUE(test::read_file(dir / "my.1odel.dat").starts_with(" ZEBDATA-2\n 0\n"));
}

TEST(ParamfitFiles, AModelWithoutStressPeriodsHasWellsWithoutRates) {
  // The heads never leave their start values, so five rejected passes end the run and the
  // flow-field file is written with the well of a model that has no last stress period.
  test::TempDir dir;
  Problem p;
  p.model.nper = -1;
  p.model.period_len.clear();
  p.model.wells[0].rates.clear();
  p.write(dir);
  const auto run = test::run_program("paramfit", dir.path(), "");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(test::read_file(dir / "valley.dat.1").find("\n 1\n 7\n 3\n 0.00000000E+00\n"),
            std::string::npos);
}

// The flow from storage divides by the length of the last time step of the last model
// run: one period of 3 days in 2 steps, each twice the one before, ends with a step of
// 2 days. A fixed-head cell (storage 1e30) whose neighbours are inactive conducts nothing,
// so the flow-field file marks its head -9999.0, and the flow from storage there is
// (40 + 9999) * 1e30 / 172800 s.
TEST(ParamfitFiles, FlowFromStorageOverTheLastTimeStep) {
  test::TempDir dir;
  Problem p;
  p.model.nstep = 2;
  p.model.tmult = 2;
  p.model.period_len = {3};
  auto inactive = [](int i, int j) { return (i == 9 && j == 6) || (i == 10 && j == 5); };
  p.model.transm = [t1 = p.true_t1, t2 = p.true_t2, inactive](int i, int j) {
    return inactive(i, j) ? 0.0 : i <= 5 ? t1 : t2;
  };
  const std::string none = "0\n" + test::zone_grid(10, 6, [](int, int) { return 0; });
  p.zones = "2\n1 4e-3 1e-5 1e-1\n2 1e-3 1e-5 1e-1\n" +
            test::zone_grid(10, 6, [inactive](int i, int j) {
              return inactive(i, j) ? 0 : i <= 5 ? 1 : 2;
            }) +
            none + none + none;
  std::vector<std::pair<double, double>> points(eight_points.begin(), eight_points.end() - 1);
  p.observations = observations_of(p, points);
  p.control = "50\n0\n1e-9\n1\n1.0\n10\n0.01\n1e-6\n1\ns\n0\n";  // one pass
  p.write(dir);
  const auto run = test::run_program("paramfit", dir.path(), "");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream field(test::read_file(dir / "valley.dat.1"));
  std::vector<std::string> records;
  for (std::string line; std::getline(field, line);) records.push_back(line);
  auto last_value = [](const std::string& record) {
    return std::stod(record.substr(record.rfind(' ') + 1));
  };
  ASSERT_GT(records.size(), 12u);
  EXPECT_EQ(std::stod(records.at(2)), 3 * 86400.0);  // elapsed
  EXPECT_EQ(static_cast<float>(last_value(records.at(records.size() - 7))), 1e26f);  // 1e30 / 1e4
  EXPECT_NEAR(last_value(records.back()), (40 + 9999) * 1e30 / 172800, 1e-12 * 5.81e28);
}

// Positions of texts that must follow one another in a file; npos for a missing one.
std::vector<std::size_t> positions(const std::string& text, const std::vector<std::string>& parts) {
  std::vector<std::size_t> at;
  std::size_t from = 0;
  for (const auto& part : parts) {
    from = text.find(part, from);
    at.push_back(from);
    if (from == std::string::npos) break;
    from += part.size();
  }
  return at;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ParamfitProtocol, OnePassEndsAtThePassLimitWithoutResults) {
  test::TempDir dir;
  Problem p;
  p.control = "50\n0\n1e-9\n1\n1.0\n10\n0.01\n1e-6\n1\nday\n0\n";
  p.observations = observations_of(p, eight_points);
  p.write(dir);
  const auto run = test::run_program("paramfit", dir.path(), "");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string prf = test::read_file(dir / "valley.dat.PRF");
  const std::regex stamp(
      "\n Starting time:    Date: [01]\\d/[0-3]\\d/\\d\\d       Time: [0-2]\\d:[0-5]\\d:[0-6]\\d\\."
      "\\d\\d\\n");
  EXPECT_TRUE(std::regex_search(prf, stamp)) << prf.substr(0, 400);
  const auto at = positions(
      prf, {" No. of observation points         : 8\n", " The following parameters will be optimized:",
            "Transmissivity [L^2/day ]:  2 Zone(s)\n", " Optimization control parameters:",
            "Max. no. of optimization iterations:                1\n",
            "Max. no. of inner iterations:                      60\n",
            " Use Cholesky preconditioning method\n",
            "Iteration:                1\n", " Comparison:\n", " Statistics:\n",
            "Mean deviation:                   ",
            "\n Max. number of optimization iterations reached!\n\n A model file with the optimized "
            "data is saved in \n valley.dat.NEW\n",
            " 4. Select the optimized file from the new directory.\n"});
  EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0) << prf;
  EXPECT_EQ(prf.find("OPTIMIZATION RESULTS"), std::string::npos);
  EXPECT_TRUE(prf.ends_with(" 4. Select the optimized file from the new directory.\n"));
  EXPECT_NE(run.out.find("\x1b[16;18H Max. number of optimization iterations reached!"
                         "\r\x1b[17;18H See the following file for full details"
                         "\r\x1b[18;18H valley.dat.PRF"),
            std::string::npos);
  EXPECT_TRUE(exists(dir, "valley.dat.NEW"));
}

TEST(ParamfitProtocol, FiveRejectedPassesEndTheRunWithoutTheFifthPassBlock) {
  // Every observation lies between the centres of fixed-head cells, so no parameter changes
  // a calculated head: every damped system is singular and no trial vector can be formed.
  test::TempDir dir;
  Problem p;
  p.model.storage = [](int i, int) { return i <= 2 || i == 10 ? 2.0 : 0.0; };
  p.model.head = [](int i, int) { return i <= 2 ? 50.0 : i == 10 ? 40.0 : 45.0; };
  p.observations = "A 100 300 49\nB 120 450 49.5\n";
  p.write(dir);
  const auto run = test::run_program("paramfit", dir.path(), "");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(count(run.err, "Singular Matrix\nPress Enter to Continue.\n"), 6);
  const std::string prf = test::read_file(dir / "valley.dat.PRF");
  EXPECT_EQ(count(prf, "\nIteration:  "), 4);
  EXPECT_NE(prf.find("Iteration:                4\n"), std::string::npos);
  EXPECT_NE(prf.find(" Could not lower the objective function over 5 successive iterations. \n"),
            std::string::npos);
  EXPECT_NE(prf.find("No. of optimization iterations:              5\n"), std::string::npos);
  // The rejected trials are shown, but never reached the flow model: its heads stay finite.
  EXPECT_NE(prf.find("Zone   1  Parameter No.=   1  Value=         NaN\n"), std::string::npos);
  EXPECT_NE(prf.find("A                49.000000   50.000000   -1.000000\n"), std::string::npos);
  EXPECT_EQ(count(prf, "NaN"), 8);  // two zones in each of the four pass blocks
  EXPECT_EQ(parameters(dir), (std::vector<double>{4e-3, 1e-3}));
  EXPECT_NE(run.out.find("The optimization run is complete."), std::string::npos);
}

// Values beyond double precision in the pass blocks of the protocol are told, from the
// first pass that shows them: a lambda factor of 1e-308 makes lambda infinite at the first
// accepted step; an observed head of 1e300 makes the squared deviations infinite (the last
// model run, of a trial vector far off, leaves a flow field that is told too).
TEST(ParamfitProtocol, ValuesThatAreNotFiniteAreTold) {
  struct Case {
    const char* what;
    std::function<void(Problem&)> change;
    std::string warning;
  };
  const Case cases[] = {
      {"lambda factor", [](Problem& p) { p.control = "50\n0\n1e-9\n1\n1.0\n1e-308\n0.01\n1e-6\n3\ns\n0\n"; },
       "the Marquardt lambda"},
      {"observed head", [](Problem& p) { p.observations = "A 250 450 1e300\nB 650 150 44\n"; },
       "the sum of squared deviations and the mean squared deviation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    Problem p;
    c.change(p);
    p.write(dir);
    const auto run = test::run_program("paramfit", dir.path(), "");
    EXPECT_EQ(run.status, 0);
    const std::string told = "paramfit: valley.dat.PRF: from optimization pass 1 on, values "
                             "that are not finite are written as NaN, Infinity or -Infinity: " +
                             c.warning + "\n";
    EXPECT_EQ(run.err.substr(0, told.size()), told);
    const std::string prf = test::read_file(dir / "valley.dat.PRF");
    const std::size_t pass_1 = prf.find("Iteration:                1\n");
    ASSERT_NE(pass_1, std::string::npos);
    EXPECT_EQ(prf.substr(0, pass_1).find("Infinity"), std::string::npos);
    EXPECT_NE(prf.find("Infinity", pass_1), std::string::npos);
  }
}

TEST(ParamfitProtocol, WithoutAControlFileTheFirstModelRunStops) {
  test::TempDir dir;
  Problem p;
  p.write(dir);
  std::filesystem::remove(dir / "opt.ctl");
  const auto run = test::run_program("paramfit", dir.path(), "");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with("\x1b[21;24H  NO CONVERGE REACHED! PROGRAM STOPS.\n")) << run.out;
  const std::string prf = test::read_file(dir / "valley.dat.PRF");
  // The time-unit label holds blanks, and the protocol ends with the control block.
  EXPECT_NE(prf.find("Transmissivity [L^2/    ]:  2 Zone(s)\n"), std::string::npos);
  EXPECT_EQ(prf.find('\0'), std::string::npos);
  EXPECT_TRUE(prf.ends_with(" Use diagonal preconditioning method\n\n"));
  for (const char* name : {"valley.dat.NEW", "valley.dat.PAR", "valley.dat.1", "results.out"}) {
    EXPECT_FALSE(exists(dir, name)) << name;
  }
}

}  // namespace
