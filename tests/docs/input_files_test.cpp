// The example sets of the reference of the input files (docs/input-files.md), run by the
// programs, so that the reference cannot drift from the readers. An example block there
// opens with "```text <set>/<file>"; the blocks of one set are written into a scratch
// folder, and every program with a "<program>.answers" file in the set runs there on those
// answers. Each run must end with status 0, write exactly the result files of its row (each
// with content, unless the row says it stays empty), and write nothing to standard error
// but the warning of its row, which the reference must show as it is printed.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/docs/example_blocks.h"
#include "tests/support/run.h"

namespace {

using docs::Files;

const docs::ExampleBlocks& reference() {
  static const docs::ExampleBlocks ref = docs::read_example_blocks(GWS_INPUT_FILES);
  return ref;
}

struct Result {
  std::string name;
  bool empty = false;  // the run writes the file and leaves it empty
};

struct Row {
  std::string name;  // of the test
  std::string set;
  std::string program;
  std::vector<Result> results;
  std::string err = "";  // all of standard error
};

const Row rows[] = {
    {.name = "Flowrun",
     .set = "flowrun",
     .program = "flowrun",
     .results = {{"model.dat.HVT"}, {"model.dat.1"}, {"obs.out"}, {"protocol.out"}}},
    // Two stress periods: no observation results.
    {.name = "FlowrunTransient",
     .set = "flowrun-transient",
     .program = "flowrun",
     .results = {{"model.dat.HVT"},
                 {"model.dat.1"},
                 {"model.dat.2"},
                 {"obs.out", true},
                 {"protocol.out"}}},
    // One well lies outside the model: the warning, then the question, answered with no.
    {.name = "Paramfit",
     .set = "paramfit",
     .program = "paramfit",
     .results = {{"model.dat.PRF"},
                 {"model.dat.PAR"},
                 {"model.dat.1"},
                 {"model.dat.NEW"},
                 {"obs.out"}},
     .err = "paramfit: observation point 4 (W4, x 440, y 460) is left out: it lies outside "
            "the model or in the outer half of a border cell\n"},
    {.name = "Transrun",
     .set = "transrun",
     .program = "transrun",
     .results = {{"plume.btc"}, {"plume.con"}}},
    {.name = "Fieldgen",
     .set = "fieldgen",
     .program = "fieldgen",
     .results = {{"perm.1"}, {"perm.2"}}},
    {.name = "Idwgrid", .set = "gridding", .program = "idwgrid", .results = {{"heads_idw.grd"}}},
    {.name = "Kriging", .set = "gridding", .program = "kriging", .results = {{"heads_krig.grd"}}},
    {.name = "Tringrid",
     .set = "gridding",
     .program = "tringrid",
     .results = {{"heads_tri.grd"}}},
};

// A failing row is named, not shown as bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

TEST(InputFilesReference, EveryExampleSetRuns) {
  const docs::ExampleBlocks& ref = reference();
  for (const std::string& fault : ref.faults) {
    ADD_FAILURE() << "an example block needs the info string \"text <set>/<file>\", once per "
                     "file: "
                  << fault;
  }
  // Every set of the reference runs in a row below, and every row's set is there.
  std::set<std::string> in_reference, in_rows;
  for (const auto& [name, files] : ref.sets) in_reference.insert(name);
  for (const Row& row : rows) in_rows.insert(row.set);
  EXPECT_EQ(in_reference, in_rows);
  // Every program that a set holds answers for runs in a row.
  for (const auto& [name, files] : ref.sets) {
    for (const auto& [file, text] : files) {
      if (!file.ends_with(".answers")) continue;
      bool runs = false;
      for (const Row& row : rows) {
        runs = runs || (row.set == name && row.program + ".answers" == file);
      }
      EXPECT_TRUE(runs) << name << "/" << file << " has no row";
    }
  }
}

class ExampleSet : public testing::TestWithParam<Row> {};

TEST_P(ExampleSet, RunsAndWritesItsResultFiles) {
  const Row& row = GetParam();
  const auto found = reference().sets.find(row.set);
  ASSERT_NE(found, reference().sets.end()) << "no set " << row.set << " in the reference";
  const Files& inputs = found->second;
  const auto answers = inputs.find(row.program + ".answers");
  ASSERT_NE(answers, inputs.end()) << row.set << " has no " << row.program << ".answers";

  test::TempDir dir;
  std::set<std::string> input_names;
  for (const auto& [name, text] : inputs) {
    test::write_file(dir / name, text);
    input_names.insert(name);
  }
  const test::RunResult run = test::run_program(row.program, dir.path(), answers->second);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, row.err);
  if (!row.err.empty()) {
    EXPECT_NE(reference().text.find(row.err), std::string::npos)
        << "the reference does not show the warning of set " << row.set;
  }

  const Files written = test::files_of(dir.path(), input_names);
  std::set<std::string> written_names, expected_names;
  for (const auto& [name, text] : written) written_names.insert(name);
  for (const Result& result : row.results) expected_names.insert(result.name);
  EXPECT_EQ(written_names, expected_names);
  for (const Result& result : row.results) {
    const auto file = written.find(result.name);
    if (file == written.end()) continue;
    EXPECT_EQ(file->second.empty(), result.empty) << result.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, ExampleSet, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
