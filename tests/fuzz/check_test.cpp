// The check of the fuzz targets (check.h) on runs of the built programs. Each row runs a
// program on a copy of a folder of the sources, lets the check look at what the run wrote
// (it must stay quiet), and then puts into a result a value that is not finite of the kind
// the readers let through while they took nan and inf for numbers (it must report that).
// The runs that announce values that are not finite show that the check takes the
// programs' own warnings as they are written; the inputs that imitate a warning, name files
// in an answer or hold the words in a comment show that no text of the input explains a
// value.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "tests/fuzz/check.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

fuzz::Run run_in(const fs::path& dir, const std::string& program, const std::string& answers) {
  const auto before = test::files_of(dir);
  const test::RunResult result = test::run_program(program, dir, answers);
  fuzz::Run run{program, result.status, result.err, {}};
  for (const auto& [name, text] : test::files_of(dir)) {
    const auto given = before.find(name);
    if (given == before.end() || given->second != text) run.written.push_back({name, text});
  }
  return run;
}

std::string& contents(fuzz::Run& run, const std::string& name) {
  for (fuzz::File& file : run.written) {
    if (file.name == name) return file.contents;
  }
  throw std::runtime_error(name + " was not written");
}

// Replaces line `line_no` (from 1) of a written file.
void set_line(fuzz::Run& run, const std::string& name, int line_no, const std::string& line) {
  std::string& text = contents(run, name);
  std::size_t start = 0;
  for (int k = 1; k < line_no; ++k) start = text.find('\n', start) + 1;
  if (start == 0 && line_no > 1) throw std::runtime_error(name + " is too short");
  text.replace(start, text.find('\n', start) - start, line);
}

// Replaces the first `old` of an input file or a written file.
void replace_first(std::string& text, const std::string& old, const std::string& by) {
  const std::size_t at = text.find(old);
  if (at == std::string::npos) throw std::runtime_error("no " + old);
  text.replace(at, old.size(), by);
}

void edit(const fs::path& file, const std::string& old, const std::string& by) {
  std::string text = test::read_file(file);
  replace_first(text, old, by);
  test::write_file(file, text);
}

bool holds_non_finite(const fuzz::Run& run) {
  for (const fuzz::File& file : run.written) {
    for (const char* word : {"NaN", "Inf"}) {
      if (file.contents.find(word) != std::string::npos) return true;
    }
  }
  return false;
}

struct Row {
  std::string name;
  std::string program;
  std::string folder;  // of the sources
  std::string answers;
  int status = 0;
  std::function<void(const fs::path&)> prepare = nullptr;  // changes the inputs
  bool explains = false;  // the results hold values that are not finite, which the run explains
  // What the readers once let through, put into the results of the run.
  std::function<void(fuzz::Run&)> fault;
  std::string reported;  // how the check's report of the fault begins
};

const std::string seed = "tests/fuzz/seeds/flowrun/small";
const std::string unstable = "tests/data/regression/unstable-transport";
const std::string beyond_single = "tests/data/regression/beyond-single-precision";
const std::string time_beyond_single = "tests/data/regression/time-beyond-single";

// The heads of the seed's flow field (5 by 3 cells), which only a failed solve explains.
void nan_heads(fuzz::Run& run) { set_line(run, "model.dat.1", 8 + 5 + 3, " NaN NaN 1 2 3"); }

const std::string transrun_warning_form =
    "from time step 1 (day 1) on, concentrations are not finite (beyond single precision or "
    "not a number) in plume.btc and plume.con; a shorter time step may keep the explicit "
    "steps stable";

// A NaN in the first head of the example's flow field of period 1 (30 by 20 cells) and in
// its hydrograph line of step 1, and a run that says something else than that values are
// not finite.
void nan_in_period_1(fuzz::Run& run) {
  set_line(run, "model.dat.1", 8 + 30 + 20, " NaN");
  set_line(run, "model.dat.HVT", 9, "  0.9570461538E+06                 NaN");
}

const Row rows[] = {
    // A count of time steps that did not converge, or a numerical failure (status 1), says
    // nothing of values that are not finite: the NaN are reported in both files.
    {.name = "StepsThatDidNotConvergeExplainNothing",
     .program = "flowrun",
     .folder = "examples/flowrun",
     .answers = "flowrun.answers",
     .fault =
         [](fuzz::Run& run) {
           nan_in_period_1(run);
           run.messages =
               "flowrun: 1 of 12 time steps did not converge; the run went on with their last "
               "heads\n";
         },
     .reported = "model.dat.1, line 58:"},
    {.name = "NumericalFailureExplainsNothing",
     .program = "flowrun",
     .folder = "examples/flowrun",
     .answers = "flowrun.answers",
     .fault =
         [](fuzz::Run& run) {
           nan_in_period_1(run);
           set_line(run, "model.dat.1", 8 + 30 + 20, " 1");
           run.status = 1;
         },
     .reported = "model.dat.HVT, line 9:"},
    // A confined model of subnormal thickness whose one step does not converge: status 1,
    // finite heads, and specific discharges beyond double precision in the flow field that
    // the stop writes, which only the warning that counts them explains. One more Infinity
    // is reported.
    {.name = "CountOfInfinitiesExplainsThemAfterAStop",
     .program = "flowrun",
     .folder = seed,
     .answers = "names.dat\n",
     .status = 1,
     .prepare =
         [](const fs::path& dir) {
           edit(dir / "model.dat", "1        aquifer type", "0        aquifer type");
           edit(dir / "model.dat", "5*0\n5*0\n5*0\n", "5*1e-320\n5*1e-320\n5*1e-320\n");
           test::write_file(dir / "solver.dat", "2\n1\n1e-30\n0\n0.01\n");
         },
     .explains = true,
     .fault = [](fuzz::Run& run) { set_line(run, "model.dat.1", 16, " 50 Infinity 1 2 3"); },
     .reported = "model.dat.1, line "},
    // flowrun's count of values that are not numbers explains that many NaN of the file.
    {.name = "CountOfValuesThatAreNoNumbersExplainsThatMany",
     .program = "flowrun",
     .folder = "tests/data/regression/flow-field-not-a-number",
     .answers = "flowrun.answers",
     .explains = true,
     .fault = [](fuzz::Run& run) { set_line(run, "model.dat.1", 13, " NaN NaN"); },
     .reported = "model.dat.1, line 13:"},
    // flowrun's word on head changes beyond double precision explains the Infinity of its
    // protocol from the step it names on, no NaN.
    {.name = "WordOnHeadChangesExplainsInfinityNotNaN",
     .program = "flowrun",
     .folder = "tests/data/regression/head-changes-beyond-double",
     .answers = "flowrun.answers",
     .explains = true,
     .fault = [](fuzz::Run& run) { set_line(run, "protocol.out", 5, "ITERATION=NaN"); },
     .reported = "protocol.out, line 5:"},
    // Answers that do not open, echoed in a message: neither the words nor the whole form of
    // the warning explain the heads of a run that solved every step.
    {.name = "AnswerDidNotConverge",
     .program = "flowrun",
     .folder = seed,
     .answers = "did not converge\nnames.dat\n",
     .fault = nan_heads,
     .reported = "model.dat.1, line 16:"},
    {.name = "AnswerInTheFormOfTheFlowrunWarning",
     .program = "flowrun",
     .folder = seed,
     .answers = "model.dat.1: 2 values beyond double precision written as Infinity or "
                "-Infinity, in the heads\nnames.dat\n",
     .fault = nan_heads,
     .reported = "model.dat.1, line 16:"},
    {.name = "AnswerThatNamesTheFiles",
     .program = "flowrun",
     .folder = seed,
     .answers = "x not finite, model.dat.1 model.dat.HVT\nnames.dat\n",
     .fault = nan_heads,
     .reported = "model.dat.1, line 16:"},
    {.name = "AnswerInTheFormOfTheTransrunWarning",
     .program = "transrun",
     .folder = "examples/transrun",
     .answers = transrun_warning_form + "\nnames.txt\n",
     // The first row of concentrations of 40 by 20 cells.
     .fault = [](fuzz::Run& run) { set_line(run, "plume.con", 5 + 40 + 20, " NaN"); },
     .reported = "plume.con, line 65:"},
    // transrun's warning explains the concentrations from the step it names on.
    {.name = "UnstableTransportExplainsItsConcentrationsNotTheTime",
     .program = "transrun",
     .folder = unstable,
     .answers = "transrun.answers",
     .explains = true,
     .fault =
         [](fuzz::Run& run) {
           set_line(run, "strip.btc", 5, "               NaN  ");
         },
     .reported = "strip.btc, line 5:"},
    // transrun's word on its simulated time explains the times from the step it names on
    // (and the final time in days where it names the concentration file), not the
    // concentrations.
    {.name = "SimulatedTimeBeyondSinglePrecisionExplainsTheTimesNotAConcentration",
     .program = "transrun",
     .folder = time_beyond_single,
     .answers = "transrun.answers",
     .explains = true,
     .fault =
         [](fuzz::Run& run) {
           set_line(run, "strip.btc", 10, "          Infinity            Infinity");
         },
     .reported = "strip.btc, line 10:"},
    {.name = "SimulatedTimeBeyondSinglePrecisionInDaysExplainsTheFinalTime",
     .program = "transrun",
     .folder = time_beyond_single,
     .answers = "days.answers",
     .explains = true,
     .fault = [](fuzz::Run& run) { set_line(run, "days.con", 9, " Infinity 0 0"); },
     .reported = "days.con, line 9:"},
    // The words in a comment of the point file.
    {.name = "WordsInAComment",
     .program = "idwgrid",
     .folder = "examples/gridding",
     .answers = "idwgrid.answers",
     .prepare =
         [](const fs::path& dir) {
           edit(dir / "wells.dat", "observation wells:", "observation wells, no NaN, Inf, "
                                                         "-Infinity:");
         },
     .fault = [](fuzz::Run& run) { set_line(run, "heads_idw.grd", 2, "   NaN"); },
     .reported = "heads_idw.grd, line 2: "},
    // paramfit's count explains one Infinity of its optimized model, no NaN and no other.
    {.name = "CountExplainsTheInfinityNotANaN",
     .program = "paramfit",
     .folder = beyond_single,
     .answers = "paramfit.answers",
     .explains = true,
     .fault = [](fuzz::Run& run) { set_line(run, "model.dat.NEW", 4, " NaN"); },
     .reported = "model.dat.NEW, line 4:"},
    {.name = "CountExplainsOneInfinityNotTwo",
     .program = "paramfit",
     .folder = beyond_single,
     .answers = "paramfit.answers",
     .explains = true,
     .fault = [](fuzz::Run& run) { set_line(run, "model.dat.NEW", 4, " Infinity"); },
     .reported = "model.dat.NEW, line "},
    // paramfit's word on its protocol explains every value from the pass it names on, none
    // before it.
    {.name = "ProtocolWordExplainsThePassesItNamesNotTheControls",
     .program = "paramfit",
     .folder = "examples/paramfit",
     .answers = "paramfit.answers",
     .prepare =
         [](const fs::path& dir) {
           edit(dir / "control.dat", "10.     factor", "1e-308  factor");
         },
     .explains = true,
     .fault =
         [](fuzz::Run& run) {
           replace_first(contents(run, "valley.dat.PRF"), "Max. no. of outer iterations:  ",
                         "Max. no. of outer iterations:  NaN");
         },
     .reported = "valley.dat.PRF, line 49:"},
    // The pause "Singular Matrix" explains the trial vector of the pass blocks. (The run
    // also tells of the values from the first pass block on: without that line the pause
    // alone explains the trial vector, not a statistic.)
    {.name = "SingularPauseExplainsTheTrialVectorNotTheStatistics",
     .program = "paramfit",
     .folder = "tests/data/regression/no-control-no-steps",
     .answers = "paramfit.answers",
     .explains = true,
     .fault =
         [](fuzz::Run& run) {
           const std::size_t word = run.messages.find("paramfit: model.dat.PRF: from");
           run.messages.erase(word, run.messages.find('\n', word) + 1 - word);
           replace_first(contents(run, "model.dat.PRF"), "Lambda:                           ",
                         "Lambda:                                    NaN");
         },
     .reported = "model.dat.PRF, line "},
    // Names copied into results: observation names, and in paramfit's protocol the model
    // file name and the time-unit label.
    {.name = "ObservationNameInFlowrunsResults",
     .program = "flowrun",
     .folder = seed,
     .answers = "names.dat\n",
     .prepare = [](const fs::path& dir) { edit(dir / "obs.dat", "A 150", "NaN 150"); },
     .explains = true,
     .fault =
         [](fuzz::Run& run) {
           replace_first(contents(run, "obs.out"), "   49.", "  NaN  ");
         },
     .reported = "obs.out, line 1:"},
    {.name = "NamesInParamfitsResults",
     .program = "paramfit",
     .folder = "examples/paramfit",
     .answers = "paramfit.answers",
     .prepare =
         [](const fs::path& dir) {
           fs::rename(dir / "valley.dat", dir / "NaN.dat");
           edit(dir / "NAMEFILE.DAT", "valley.dat", "NaN.dat");
           edit(dir / "control.dat", "\ns\n", "\nInf\n");
           edit(dir / "wells.obs", "W-03", "NaN");
           edit(dir / "wells.obs", "W-07", "Inf");
           edit(dir / "wells.obs", "W-11", "-Infinity");
         },
     .explains = true,
     .fault =
         [](fuzz::Run& run) {
           replace_first(contents(run, "NaN.dat.PRF"), "59.978000", "      NaN");
         },
     .reported = "NaN.dat.PRF, line "},
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class NonFiniteCheck : public testing::TestWithParam<Row> {};

TEST_P(NonFiniteCheck, ExplainedByTheRunOnlyWhereItAnnouncesOrCopies) {
  const Row& row = GetParam();
  test::TempDir dir;
  const fs::path folder = fs::path(GWS_SOURCE_DIR) / row.folder;
  fs::copy(folder, dir.path(), fs::copy_options::recursive);
  if (row.prepare) row.prepare(dir.path());
  const std::string answers = row.answers.find('\n') == std::string::npos
                                  ? test::read_file(dir / row.answers)
                                  : row.answers;
  fuzz::Run run = run_in(dir.path(), row.program, answers);
  ASSERT_EQ(run.status, row.status) << run.messages;
  EXPECT_EQ(holds_non_finite(run), row.explains) << run.messages;
  EXPECT_EQ(fuzz::unexplained_non_finite(run), "") << run.messages;
  row.fault(run);
  const std::string where = fuzz::unexplained_non_finite(run);
  EXPECT_EQ(where.substr(0, row.reported.size()), row.reported) << where;
}

INSTANTIATE_TEST_SUITE_P(Runs, NonFiniteCheck, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
