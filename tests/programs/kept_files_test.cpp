// Every program, end to end: a run that ends with an input error leaves the files of an
// earlier run as they were, and the same run with its mistake put right replaces them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/paramfit/synthetic_model.h"
#include "tests/support/run.h"

namespace {

// The text planted in every listed result file before the failing run; after the corrected run,
// finding it in any result file shows that file was not written again.
const std::string earlier = "results of an earlier run\n";

// Rows that need known-good inputs, such as a complete point file or a reference model, read them
// from the test data folder.
std::string fixture(const std::string& name) {
  return test::read_file(std::filesystem::path(GWS_TEST_DATA) / name);
}

struct Row {
  std::string what;
  std::string program;
  std::map<std::string, std::string> inputs;
  std::string answers;
  std::vector<std::string> results;  // written with the earlier run's text beforehand
  std::string message;               // the input error on standard error
  // When this and the corrected answers are both empty, only the failing run is checked, as in the
  // rows for the missing zone file and the protocol file.
  std::map<std::string, std::string> put_right = {};  // input files that end the mistake
  std::string answers_put_right = "";                 // when the answers held it
};

std::vector<Row> rows() {
  const std::string model = test::small_flow_model().text();
  // The five names flowrun reads from names.dat, in the order the program expects them; obs.out
  // and proto.out are among the result files.
  const std::string flow_names = "model.dat\nsolver.dat\nobs.dat\nobs.out\nproto.out\n";
  const std::string solver = "50\n0\n1e-9\n1\n0.01\n";
  const std::string observations = "A 15 15 1\n";
  const std::vector<std::string> flow_results = {"proto.out", "obs.out", "model.dat.HVT",
                                                 "model.dat.1"};

  // The single well "far" lies at 1e7, 1e7, outside the model, which gives the "no point inside
  // the model" row; its correction replaces wells.obs with two points.
  const std::map<std::string, std::string> calibration = {
      {"NAMEFILE.DAT", "valley.dat\nopt.ctl\nwells.obs\nzones.dat\nresults.out\n"},
      {"valley.dat", model},
      {"opt.ctl", "50\n0\n1e-9\n1\n1.0\n10\n0.01\n1e-6\n2\ns\n0\n"},
      {"zones.dat", test::one_zone_file(test::small_flow_model())},
      {"wells.obs", "far 1e7 1e7 15\n"}};
  const std::vector<std::string> calibration_results = {
      "valley.dat.PRF", "valley.dat.PAR", "valley.dat.1", "valley.dat.NEW", "results.out"};

  const std::string points = "4\n0 0 10\n2 0 20\n0 x 30\n2 2 40\n";
  const std::map<std::string, std::string> gridding = {
      {"points.dat", points}, {"grid.def", fixture("gridding/grid3x2.def")}};
  const std::map<std::string, std::string> good_points = {
      {"points.dat", fixture("gridding/corners.dat")}};
  const std::string grid_names = "points.dat\ngrid.def\nout.grd\n";

  // A copy without zones.dat for the "missing zone file" row; the shared map keeps its zone file
  // for the other row.
  std::map<std::string, std::string> calibration_without_zones = calibration;
  calibration_without_zones.erase("zones.dat");

  // The row for the protocol file lists neither proto.out nor model.dat.1 among its results, and
  // it has no correction.
  return {
      {"flowrun: missing model file", "flowrun",
       {{"names.dat", flow_names}, {"solver.dat", solver}, {"obs.dat", observations}},
       "names.dat\n", flow_results, "flowrun: model.dat: the file does not exist\n",
       {{"model.dat", model}}},
      {"flowrun: model cut short", "flowrun",
       {{"names.dat", flow_names}, {"solver.dat", solver}, {"obs.dat", observations},
        {"model.dat", model.substr(0, model.size() / 2)}},
       "names.dat\n", flow_results, "flowrun: model.dat, line ", {{"model.dat", model}}},
      // Checked where it always was, before the model is opened.
      {"flowrun: protocol file that cannot be created", "flowrun",
       {{"names.dat", "model.dat\nsolver.dat\nobs.dat\nobs.out\nno/proto.out\n"},
        {"solver.dat", solver}},
       "names.dat\n", {"obs.out", "model.dat.HVT"},
       "flowrun: no/proto.out: the file cannot be created (No such file or directory)\n"},
      {"paramfit: no point inside the model", "paramfit", calibration, "\n",
       calibration_results,
       "paramfit: wells.obs: no observation point lies between four usable cell centres",
       {{"wells.obs", "A 15 15 15\nB 25 15 14\n"}}},
      {"paramfit: missing zone file", "paramfit", calibration_without_zones, "",
       calibration_results, "paramfit: zones.dat: the file does not exist\n"},
      {"transrun: model cut short", "transrun",
       {{"names.txt", "model.dat\nbtc.dat\nconc.dat\n"}, {"model.dat", "a title\n4.0\n"}},
       "names.txt\n", {"btc.dat", "conc.dat"}, "transrun: model.dat, line 3: ",
       {{"model.dat", fixture("transrun/reference_model.dat")}}},
      {"fieldgen: field without spread", "fieldgen", {},
       "perm\n2\n-4\n0.5\n1e300\n1e300\n10\n10\n", {"perm.1", "perm.2"},
       "fieldgen: the generated field has no spread", {},
       "perm\n2\n-4\n0.5\n0.2\n0.1\n10\n10\n"},
      {"idwgrid: bad point", "idwgrid", gridding, grid_names + "4\n2\n2\n", {"out.grd"},
       "idwgrid: points.dat, line 4: ", good_points},
      {"kriging: bad point", "kriging", gridding,
       grid_names + "4\n1\n0\n0\n2\n0\n0\n4\n0\n", {"out.grd"},
       "kriging: points.dat, line 4: ", good_points},
      {"tringrid: bad point", "tringrid", gridding, grid_names + "3\n1\n0\n", {"out.grd"},
       "tringrid: points.dat, line 4: ", good_points},
  };
}

TEST(InputError, LeavesTheFilesOfAnEarlierRunAsTheyWere) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.what);
    // Each row gets its own folder, so no file from an earlier row can match the snapshot.
    test::TempDir dir;
    for (const auto& [name, text] : row.inputs) test::write_file(dir / name, text);
    // The stale results are written before the snapshot, so the comparison below covers them along
    // with the inputs.
    for (const std::string& name : row.results) test::write_file(dir / name, earlier);
    const auto before = test::files_of(dir.path());

    const test::RunResult failed = test::run_program(row.program, dir.path(), row.answers);
    EXPECT_EQ(failed.status, 2);
    EXPECT_NE(failed.err.find(row.message), std::string::npos) << failed.err;
    // Every file byte for byte, and no file more.
    EXPECT_EQ(test::files_of(dir.path()), before);

    // Rows without a correction end here.
    if (row.put_right.empty() && row.answers_put_right.empty()) continue;
    for (const auto& [name, text] : row.put_right) test::write_file(dir / name, text);
    // Corrected answers replace the old ones only when a row gives them. In the fieldgen row, the
    // answers 1e300 and 1e300 become 0.2 and 0.1.
    const std::string answers =
        row.answers_put_right.empty() ? row.answers : row.answers_put_right;
    const test::RunResult run = test::run_program(row.program, dir.path(), answers);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& name : row.results) {
      // Each result file must now be rewritten; the failure names the file that still holds the
      // earlier text.
      EXPECT_EQ(test::read_file(dir / name).find(earlier), std::string::npos) << name;
    }
  }
}

}  // namespace
