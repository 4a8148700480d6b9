// Plausible input mistakes that the programs accept and that make a run quietly do less:
// each is told by one line on standard error, and the run goes on as it would without the
// line. Each row runs one program end to end in a scratch copy of a folder of
// tests/data/warnings/ and checks the exit status and the whole of standard error. Where an
// input without the mistake does what the program does instead (no recharge, a factor of 0,
// a point file of the counted points), the row also runs that input, which must give the
// same console output and result files without a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

// One change of an input file: the text `from`, which the file holds once, becomes `to`.
struct Edit {
  std::string file, from, to;
};

struct ResultFile {
  std::string name;
  std::string text;    // the first characters of the file
  bool whole = false;  // the whole file
};

struct Row {
  std::string name;    // of the test
  std::string folder;  // in tests/data/warnings
  std::string program;
  int status = 0;
  std::string err;                 // all of standard error
  std::vector<ResultFile> files = {};
  std::vector<Edit> reference = {};  // the input without the mistake; none: no such input
};

const std::string recharge_rows = "1e-8 1e-8 1e-8   recharge (m/s)\n1e-8 1e-8 1e-8\n";

// The warnings of the time series, which flowrun and paramfit give alike.
const std::string switch_2 =
    ": model.dat, line 11: time-series switch 2 is neither 0 nor 1, so the recharge factor "
    "stays 0 and no recharge enters the model; write 1 to scale the recharge by the time "
    "series, 0 to take it as given\n";
const std::string series_from_day_100 =
    ": model.dat: the middle of time step 1 of stress period 1 (day 25) lies in no interval "
    "of the time series, so the step takes the recharge factor 0 that the run starts with (a "
    "later step outside the series keeps the factor of the step before it); give time-series "
    "points in increasing time that span the whole simulated time\n";

const Row rows[] = {
    // 1. The model has no leakage: the leakage zone is dropped from the calibration.
    {.name = "GroupThatTakesNoPart",
     .folder = "group-takes-no-part",
     .program = "paramfit",
     .err = "paramfit: zones.dat, line 11: group 4 (leakage) has 1 zone but takes no part, as "
            "the model's leakage coefficients are all 0 (none above 1e-15 in magnitude): its "
            "zones are read and ignored; give the zoned cells a leakage coefficient other than "
            "0 in the model file\n"},
    // 2. A switch of 2 keeps the recharge factor at 0: as a model without recharge.
    {.name = "TimeSeriesSwitchFlowrun",
     .folder = "time-series-switch",
     .program = "flowrun",
     .err = "flowrun" + switch_2,
     .reference = {{"model.dat", "2        time-series switch: neither 0 nor 1",
                    "0        time-series switch"},
                   {"model.dat", recharge_rows, "0 0 0\n0 0 0\n"}}},
    {.name = "TimeSeriesSwitchParamfit",
     .folder = "time-series-switch",
     .program = "paramfit",
     .err = "paramfit" + switch_2},
    // 3. A series from day 100: the steps with middles at days 25 and 75 take the factor 0,
    // as from a series that is 0 up to day 100. paramfit runs the model again and again,
    // and tells the step once.
    {.name = "StepOutsideTheTimeSeriesFlowrun",
     .folder = "outside-time-series",
     .program = "flowrun",
     .err = "flowrun" + series_from_day_100,
     .reference = {{"model.dat",
                    "2        time-series points: day, recharge factor\n"
                    "100.  1.0  the series starts at day 100\n",
                    "4        time-series points: day, recharge factor\n"
                    "0.    0.\n100.  0.\n100.  1.0\n"}}},
    {.name = "StepOutsideTheTimeSeriesParamfit",
     .folder = "outside-time-series",
     .program = "paramfit",
     .err = "paramfit" + series_from_day_100},
    // 4. Weighting 3: every face takes the concentration downstream of it.
    {.name = "AdvectionWeighting",
     .folder = "advection-weighting",
     .program = "transrun",
     .err = "transrun: strip.dat, line 9: advection weighting 3 is neither 1 (upstream) nor 2 "
            "(central), so every face takes its concentration from the cell on its higher "
            "column or row side; write 1 for upstream or 2 for central weighting\n"},
    // 5. 100 days in steps of 45.3: 100 / 45.3 + 0.5 rounds down to 2 steps.
    {.name = "RunThatEndsEarly",
     .folder = "run-ends-early",
     .program = "transrun",
     .err = "transrun: strip.dat: the run ends at 90.6 days, not at the simulated time of 100 "
            "days: it takes whole time steps, 2 of 45.3 days (the simulated time over the time "
            "step, rounded); a simulated time of a whole number of time steps ends the run on "
            "it\n",
     .files = {{"strip.con", " ZEBDATA-4\n 90.5999985\n"}}},
    // 6. A fifth point after four counted ones; the line of text after it is no record.
    {.name = "FurtherPointRecords",
     .folder = "further-point-records",
     .program = "idwgrid",
     .err = "idwgrid: points.dat, line 1: the number of points is 4, but 1 further point record "
            "follows and is not read; raise the number of points to 5 to use it\n",
     .reference = {{"points.dat", " 90.   80.   11.9    a point added later, the count not "
                                  "raised\n",
                    ""}}},
    // 7. A model of one period of one step without its observation file.
    {.name = "ObservationFileMissing",
     .folder = "observation-file-missing",
     .program = "flowrun",
     .err = "flowrun: obs.dat: the file does not exist, so the observation-result file obs.out "
            "stays empty; name an observation file that can be read on line 3 of "
            "names.dat\n",
     .files = {{"obs.out", "", true}}},
    // 9. A negative criterion is never met: both steps of two periods fail.
    {.name = "NegativeHeadChangeCriterion",
     .folder = "negative-head-change-criterion",
     .program = "flowrun",
     .err = "flowrun: solver.dat, line 3: head-change criterion -1e-06 is below 0, which no "
            "head change meets: every time step runs to the outer-iteration limit and fails; "
            "write the criterion as a positive number (1e-06)\n"
            "flowrun: 2 of 2 time steps did not converge; the run went on with their last "
            "heads\n"},
};

// A failing row is named, not shown as bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

struct Outcome {
  test::RunResult run;
  std::map<std::string, std::string> results;  // the files the run wrote
};

Outcome run_row(const Row& row, const std::vector<Edit>& edits) {
  test::TempDir dir;
  const fs::path inputs = fs::path(GWS_TEST_DATA) / "warnings" / row.folder;
  fs::copy(inputs, dir.path(), fs::copy_options::recursive);
  std::set<std::string> input_names;
  for (const auto& entry : fs::directory_iterator(inputs)) {
    input_names.insert(entry.path().filename().string());
  }
  for (const Edit& edit : edits) {
    std::string text = test::read_file(dir / edit.file);
    const std::size_t at = text.find(edit.from);
    EXPECT_NE(at, std::string::npos) << edit.file << " does not hold " << edit.from;
    if (at != std::string::npos) text.replace(at, edit.from.size(), edit.to);
    test::write_file(dir / edit.file, text);
  }
  Outcome o;
  o.run = test::run_program(row.program, dir.path(),
                            test::read_file(inputs / (row.program + ".answers")));
  o.results = test::files_of(dir.path(), input_names);
  return o;
}

class Warnings : public testing::TestWithParam<Row> {};

TEST_P(Warnings, OneLineTellsTheMistakeAndTheRunGoesOn) {
  const Row& row = GetParam();
  const Outcome o = run_row(row, {});
  EXPECT_EQ(o.run.status, row.status);
  EXPECT_EQ(o.run.err, row.err);
  for (const ResultFile& file : row.files) {
    ASSERT_EQ(o.results.count(file.name), 1u) << file.name << " was not written";
    const std::string& text = o.results.at(file.name);
    EXPECT_EQ(file.whole ? text : text.substr(0, file.text.size()), file.text) << file.name;
  }
  if (row.reference.empty()) return;
  const Outcome reference = run_row(row, row.reference);
  EXPECT_EQ(reference.run.err, "");
  EXPECT_EQ(reference.run.status, o.run.status);
  EXPECT_EQ(reference.run.out, o.run.out);
  EXPECT_EQ(reference.results, o.results);
}

INSTANTIATE_TEST_SUITE_P(Cases, Warnings, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
