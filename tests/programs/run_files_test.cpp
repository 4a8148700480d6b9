// What a working day does to the files of a run: an output named like one of the inputs, a
// pipe or a device as an output, a write that fails, a run stopped by a signal and a blank
// in the model file name. Every program, end to end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/paramfit/synthetic_model.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

const std::string solver = "50\n0\n1e-9\n1\n0.01\n";

std::map<std::string, std::string> calibration(const std::string& model_name = "valley.dat") {
  return {{"NAMEFILE.DAT", model_name + "\nopt.ctl\nwells.obs\nzones.dat\nresults.out\n"},
          {"opt.ctl", "50\n0\n1e-9\n1\n1.0\n10\n0.01\n1e-6\n2\ns\n0\n"},
          {"zones.dat", test::one_zone_file(test::small_flow_model())},
          {"wells.obs", "A 15 15 15\nB 25 15 14\n"}};
}

// A transport model of n by n cells at rest, with a fixed step of 0.001 days for `days`.
std::string transport_model(int n, double days) {
  std::ostringstream t;
  t << "at rest\n0\n0\n0\n0\n1\n" << days << "\n-0.001\n1\n";
  for (int k = 0; k < 6; ++k) t << "1\n";
  t << n << "\n" << n << "\n";
  for (int k = 0; k < 2 * n; ++k) t << "1\n";
  // flags, concentrations, mass inflows, thicknesses, porosities, qx, qy, sources, flags
  for (const char* value : {"1", "0", "0", "1", "0.25", "0", "0", "0", "1"}) {
    for (int j = 0; j < n; ++j) t << n << "*" << value << "\n";
  }
  return t.str();
}

std::string fixture(const std::string& name) {
  return test::read_file(fs::path(GWS_TEST_DATA) / name);
}

const std::string flow_names = "model.dat\nsolver.dat\nobs.dat\nobs.out\nproto.out\n";

// ---------------------------------------------------------------------------------------
// An output that is one of the run's inputs, however it is spelled, stops the run before any
// file is created or replaced.

struct Collision {
  std::string what, program;
  std::map<std::string, std::string> files;
  std::string answers;
  std::string message;
  std::map<std::string, std::string> symlinks = {};    // link -> target
  std::map<std::string, std::string> hard_links = {};  // link -> target
  std::vector<std::string> folders = {};
};

// Each run stops with status 2 and its message, every file as it was.
void expect_refused(const std::vector<Collision>& rows) {
  for (const Collision& row : rows) {
    SCOPED_TRACE(row.what);
    test::TempDir dir;
    for (const std::string& folder : row.folders) fs::create_directory(dir / folder);
    for (const auto& [name, text] : row.files) test::write_file(dir / name, text);
    for (const auto& [link, target] : row.symlinks) fs::create_symlink(target, dir / link);
    for (const auto& [link, target] : row.hard_links)
      fs::create_hard_link(dir / target, dir / link);
    const auto before = test::files_of(dir.path());

    const test::RunResult run = test::run_program(row.program, dir.path(), row.answers);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, row.message);
    EXPECT_EQ(test::files_of(dir.path()), before);  // byte for byte, and no file more
  }
}

TEST(OutputNamesAnInput, IsAnInputErrorThatChangesNoFile) {
  const std::string model = test::small_flow_model().text();
  const std::map<std::string, std::string> gridding = {
      {"points.dat", fixture("gridding/corners.dat")},
      {"grid.def", fixture("gridding/grid3x2.def")}};
  const std::map<std::string, std::string> flow = {{"names.dat", flow_names},
                                                   {"model.dat", model},
                                                   {"solver.dat", solver},
                                                   {"obs.dat", "A 15 15 1\n"}};
  auto with = [](std::map<std::string, std::string> files, const std::string& name,
                 const std::string& text) {
    files[name] = text;
    return files;
  };
  std::map<std::string, std::string> zones_named_like_the_protocol = calibration();
  zones_named_like_the_protocol["NAMEFILE.DAT"] =
      "valley.dat\nopt.ctl\nwells.obs\nvalley.dat.PRF\nresults.out\n";
  zones_named_like_the_protocol["valley.dat.PRF"] = test::one_zone_file(test::small_flow_model());
  zones_named_like_the_protocol["valley.dat"] = model;
  const std::map<std::string, std::string> transport = {
      {"names.txt", "model.dat\nbtc.dat\nnames.txt\n"}, {"model.dat", transport_model(2, 0.01)}};

  const std::vector<Collision> rows = {
      {"idwgrid: the point file answered again", "idwgrid", gridding,
       "points.dat\ngrid.def\npoints.dat\n4\n1\n2\n",
       "idwgrid: points.dat: the grid value file would overwrite the point file points.dat, "
       "which the run reads\n"},
      {"kriging: another spelling", "kriging", gridding,
       "points.dat\ngrid.def\n./grid.def\n4\n1\n0\n0\n2\n0\n0\n4\n0\n",
       "kriging: ./grid.def: the grid value file would overwrite the grid definition file "
       "grid.def, which the run reads\n"},
      {"tringrid: a link to the point file",
       "tringrid",
       gridding,
       "points.dat\ngrid.def\nout.grd\n3\n1\n0\n",
       "tringrid: out.grd: the grid value file would overwrite the point file points.dat, "
       "which the run reads\n",
       {{"out.grd", "points.dat"}}},
      {"idwgrid: the answers' own file", "idwgrid", gridding,
       "points.dat\ngrid.def\n.answers\n4\n1\n2\n",
       "idwgrid: .answers: the grid value file would overwrite the console answers (standard "
       "input), which the run reads\n"},
      {"flowrun: the protocol over the model", "flowrun",
       with(flow, "names.dat", "model.dat\nsolver.dat\nobs.dat\nobs.out\nmodel.dat\n"),
       "names.dat\n",
       "flowrun: model.dat: the protocol file would overwrite the model file model.dat, which "
       "the run reads\n"},
      {"flowrun: the name file through another folder",
       "flowrun",
       with(flow, "names.dat", "model.dat\nsolver.dat\nobs.dat\nsub/../names.dat\nproto.out\n"),
       "names.dat\n",
       "flowrun: sub/../names.dat: the observation-result file would overwrite the name file "
       "names.dat, which the run reads\n",
       {},
       {},
       {"sub"}},
      {"flowrun: the hydrograph over the observations", "flowrun",
       with(with(flow, "names.dat", "model.dat\nsolver.dat\nmodel.dat.HVT\nobs.out\nproto.out\n"),
            "model.dat.HVT", "A 15 15 1\n"),
       "names.dat\n",
       "flowrun: model.dat.HVT: the hydrograph file would overwrite the observation file "
       "model.dat.HVT, which the run reads\n"},
      {"flowrun: a flow field hard-linked to the solver settings",
       "flowrun",
       flow,
       "names.dat\n",
       "flowrun: model.dat.1: the flow-field file of stress period 1 would overwrite the "
       "solver-control file solver.dat, which the run reads\n",
       {},
       {{"model.dat.1", "solver.dat"}}},
      {"paramfit: the zone file named like the protocol", "paramfit", zones_named_like_the_protocol,
       "",
       "paramfit: valley.dat.PRF: the protocol file would overwrite the zone-parameter file "
       "valley.dat.PRF, which the run reads\n"},
      {"paramfit: a link to the observations",
       "paramfit",
       with(calibration(), "valley.dat", model),
       "",
       "paramfit: results.out: the observation-result file would overwrite the observation "
       "file wells.obs, which the run reads\n",
       {{"results.out", "wells.obs"}}},
      {"transrun: the concentrations over the name file", "transrun", transport, "names.txt\n",
       "transrun: names.txt: the concentration file would overwrite the name file names.txt, "
       "which the run reads\n"},
      {"transrun: breakthrough hard-linked to the model",
       "transrun",
       with(transport, "names.txt", "model.dat\nbtc.dat\nconc.dat\n"),
       "names.txt\n",
       "transrun: btc.dat: the breakthrough file would overwrite the transport model file "
       "model.dat, which the run reads\n",
       {},
       {{"btc.dat", "model.dat"}}},
      {"fieldgen: a realization linked to the answers",
       "fieldgen",
       {},
       "perm\n2\n-4\n0.5\n0.2\n0.1\n10\n10\n",
       "fieldgen: perm.2: the realization file would overwrite the console answers (standard "
       "input), which the run reads\n",
       {{"perm.2", ".answers"}}},
  };
  expect_refused(rows);
}

// ---------------------------------------------------------------------------------------
// Every output of a run is checked before any file is touched: one that cannot be created
// (a link into a folder that is not there), or two outputs on one file, stop the run with
// every earlier result as it was.

TEST(RefusedOutputs, LeaveEveryEarlierResultAsItWas) {
  const std::string model = test::small_flow_model().text();
  std::map<std::string, std::string> flow = {{"model.dat", model},
                                             {"solver.dat", solver},
                                             {"obs.dat", "A 15 15 1\n"},
                                             {"model.dat.HVT", "hydrograph of an earlier run\n"},
                                             {"model.dat.1", "flow field of an earlier run\n"}};
  auto with = [](std::map<std::string, std::string> files, const std::string& name,
                 const std::string& text) {
    files[name] = text;
    return files;
  };
  auto flow_with = [&](const std::string& results, const std::string& protocol) {
    return with(flow, "names.dat",
                "model.dat\nsolver.dat\nobs.dat\n" + results + "\n" + protocol + "\n");
  };
  std::map<std::string, std::string> calibrate = calibration();
  calibrate["valley.dat"] = model;
  calibrate["valley.dat.PRF"] = "protocol of an earlier run\n";
  calibrate["valley.dat.1"] = "flow field of an earlier run\n";
  calibrate["valley.dat.PAR"] = "parameters of an earlier run\n";
  auto calibrate_with = [&](const std::string& results) {
    return with(calibrate, "NAMEFILE.DAT",
                "valley.dat\nopt.ctl\nwells.obs\nzones.dat\n" + results + "\n");
  };
  const std::map<std::string, std::string> transport = {
      {"model.dat", transport_model(2, 0.01)}, {"btc.dat", "breakthrough of an earlier run\n"}};
  const std::map<std::string, std::string> gridding = {
      {"points.dat", fixture("gridding/corners.dat")},
      {"grid.def", fixture("gridding/grid3x2.def")},
      {"old.grd", "grid of an earlier run\n"}};

  const std::vector<Collision> rows = {
      {"flowrun: the protocol a link into a missing folder", "flowrun",
       flow_with("obs.out", "proto.out"), "names.dat\n",
       "flowrun: proto.out: the file cannot be created (No such file or directory); the name "
       "is a link to nothere/proto.out\n",
       {{"proto.out", "nothere/proto.out"}}},
      {"flowrun: the observation results a link into a missing folder", "flowrun",
       with(flow_with("obs.out", "proto.out"), "proto.out", "protocol of an earlier run\n"),
       "names.dat\n",
       "flowrun: obs.out: the file cannot be created (No such file or directory); the name is "
       "a link to nothere/obs.out\n",
       {{"obs.out", "nothere/obs.out"}}},
      {"flowrun: the protocol named like the flow field of period 1", "flowrun",
       flow_with("obs.out", "model.dat.1"), "names.dat\n",
       "flowrun: model.dat.1: the flow-field file of stress period 1 would overwrite the "
       "protocol file model.dat.1, which the run writes as well\n"},
      {"flowrun: two new names of one file", "flowrun", flow_with("out.x", "./out.x"),
       "names.dat\n",
       "flowrun: out.x: the observation-result file would overwrite the protocol file ./out.x, "
       "which the run writes as well\n"},
      {"paramfit: the observation results a link into a missing folder", "paramfit",
       calibrate_with("results.out"), "",
       "paramfit: results.out: the file cannot be created (No such file or directory); the "
       "name is a link to nothere/wells.out\n",
       {{"results.out", "nothere/wells.out"}}},
      {"paramfit: the observation results in a missing folder", "paramfit",
       calibrate_with("nodir/wells.out"), "",
       "paramfit: nodir/wells.out: the file cannot be created (No such file or directory)\n"},
      {"paramfit: the observation results named like the parameters", "paramfit",
       calibrate_with("valley.dat.PAR"), "",
       "paramfit: valley.dat.PAR: the observation-result file would overwrite the parameter "
       "file valley.dat.PAR, which the run writes as well\n"},
      {"transrun: the concentrations in a missing folder", "transrun",
       with(transport, "names.txt", "model.dat\nbtc.dat\nnodir/conc.dat\n"), "names.txt\n",
       "transrun: nodir/conc.dat: the file cannot be created (No such file or directory)\n"},
      {"transrun: both results on one file", "transrun",
       with(transport, "names.txt", "model.dat\nbtc.dat\nbtc.dat\n"), "names.txt\n",
       "transrun: btc.dat: the concentration file would overwrite the breakthrough file "
       "btc.dat, which the run writes as well\n"},
      {"kriging: the grid values a link into a missing folder", "kriging", gridding,
       "points.dat\ngrid.def\nout.grd\n4\n1\n0\n0\n2\n0\n0\n4\n0\n",
       "kriging: out.grd: the file cannot be created (No such file or directory); the name is "
       "a link to nothere/old.grd\n",
       {{"out.grd", "nothere/old.grd"}}},
      {"fieldgen: the first realization a link into a missing folder", "fieldgen",
       {{"perm.2", "realization of an earlier run\n"}}, "perm\n2\n-4\n0.5\n0.2\n0.1\n10\n10\n",
       "fieldgen: perm.1: the file cannot be created (No such file or directory); the name is "
       "a link to nothere/perm.1\n",
       {{"perm.1", "nothere/perm.1"}}},
  };
  expect_refused(rows);
}

// ---------------------------------------------------------------------------------------
// A pipe, a device or the terminal as an output is written as it is, without a probe: a
// reader of a pipe would see the probe's end of file and leave.

TEST(OutputThatIsNoRegularFile, IsWrittenAsItIs) {
  test::TempDir plain, piped;
  for (const test::TempDir* dir : {&plain, &piped}) {
    test::write_file(*dir / "model.dat", test::small_flow_model().text());
    test::write_file(*dir / "solver.dat", solver);
  }
  test::write_file(plain / "names.dat", flow_names);
  ASSERT_EQ(test::run_program("flowrun", plain.path(), "names.dat\n").status, 0);

  test::write_file(piped / "names.dat", "model.dat\nsolver.dat\nobs.dat\nobs.out\nproto.fifo\n");
  ASSERT_EQ(mkfifo((piped / "proto.fifo").c_str(), 0600), 0);
  const std::string command = "cd '" + piped.path().string() +
                              "' && { cat proto.fifo > streamed.txt & } && echo names.dat | "
                              "timeout 60 '" GWS_BIN_DIR
                              "/flowrun' > /dev/null; "
                              "status=$?; wait; exit $status";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_EQ(test::read_file(piped / "streamed.txt"), test::read_file(plain / "proto.out"));

  // A model without observations: the device as the observation file and as the
  // observation results, which cannot clash.
  test::write_file(plain / "names.dat", "model.dat\nsolver.dat\n/dev/null\n/dev/null\nproto.out\n");
  const auto devices = test::run_program("flowrun", plain.path(), "names.dat\n");
  EXPECT_EQ(devices.status, 0) << devices.err;
  EXPECT_EQ(devices.err, "");

  // A device: the grid goes nowhere, the run ends normally.
  test::TempDir grid;
  test::copy_fixture("gridding/corners.dat", grid.path());
  test::copy_fixture("gridding/grid3x2.def", grid.path());
  const auto run =
      test::run_program("idwgrid", grid.path(), "corners.dat\ngrid3x2.def\n/dev/null\n4\n1\n2\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

// ---------------------------------------------------------------------------------------
// A write that fails gives the system's reason, and says when a file on disk was left
// incomplete.

TEST(WriteThatFails, SaysWhyAndWhatItLeft) {
  test::TempDir dir;
  test::copy_fixture("gridding/corners.dat", dir.path());
  // 100 by 100 nodes: a grid value file of about 160 kB.
  std::string grid = "100 100\n";
  for (int axis = 0; axis < 2; ++axis) {
    for (int k = 0; k < 100; ++k) grid += std::to_string(k * 0.02) + "\n";
  }
  test::write_file(dir / "grid.def", grid);

  const auto full =
      test::run_program("idwgrid", dir.path(), "corners.dat\ngrid.def\n/dev/full\n4\n1\n2\n");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err,
            "idwgrid: /dev/full: the file could not be written (No space left on device)\n");

  // A file size limit of a few kilobytes stands for a full disk.
  auto limited = [](const std::string& program, const fs::path& dir, const std::string& answers,
                    int kilobytes) {
    test::write_file(dir / ".answers", answers);
    const std::string command = "cd '" + dir.string() + "' && trap '' XFSZ && ulimit -f " +
                                std::to_string(kilobytes) + " && '" GWS_BIN_DIR "/" + program +
                                "' < .answers > /dev/null 2> .stderr";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    return test::read_file(dir / ".stderr");
  };
  EXPECT_EQ(limited("idwgrid", dir.path(), "corners.dat\ngrid.def\nout.grd\n4\n1\n2\n", 8),
            "idwgrid: out.grd: the file could not be written (File too large); what it holds is "
            "incomplete\n");

  // A flow field of 2.5 kB: the run stops at the end of period 1, and the files it was
  // writing along with it end there.
  test::TempDir flow;
  test::ModelFile three = test::small_flow_model();
  three.nper = 3;
  three.period_len = {1, 1, 1};
  test::write_file(flow / "model.dat", three.text());
  test::write_file(flow / "solver.dat", solver);
  test::write_file(flow / "names.dat", flow_names);
  EXPECT_EQ(limited("flowrun", flow.path(), "names.dat\n", 2),
            "flowrun: model.dat.1: the file could not be written (File too large); what it holds "
            "is incomplete; the run stopped in period 1, step 1; model.dat.HVT, proto.out and "
            "obs.out end there\n");
  EXPECT_FALSE(fs::exists(flow / "model.dat.2"));

  // paramfit's observation results on a full device: the protocol ends at the pass.
  test::TempDir calibrated;
  auto files = calibration();
  files["NAMEFILE.DAT"] = "valley.dat\nopt.ctl\nwells.obs\nzones.dat\n/dev/full\n";
  files["valley.dat"] = test::small_flow_model().text();
  for (const auto& [name, text] : files) test::write_file(calibrated / name, text);
  const auto stopped = test::run_program("paramfit", calibrated.path(), "");
  EXPECT_EQ(stopped.status, 2);
  EXPECT_EQ(stopped.err,
            "paramfit: /dev/full: the file could not be written (No space left on device); the "
            "run stopped in pass 1; valley.dat.PRF ends there\n");
}

// fieldgen's realizations are not looked at one by one before the first is written: with
// ten million of them, the second (a name taken by a folder) stops the run at once, after
// the first.
TEST(ManyRealizations, TheFirstGoesOutAtOnce) {
  test::TempDir dir;
  fs::create_directory(dir / "perm.2");
  const auto run =
      test::run_program("fieldgen", dir.path(), "perm\n10000000\n-4\n0.5\n0\n0\n2\n2\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "fieldgen: perm.2: the file cannot be created (Is a directory)\n");
  EXPECT_TRUE(fs::is_regular_file(dir / "perm.1"));
}

// ---------------------------------------------------------------------------------------
// A run stopped by a signal keeps whole records of the steps it finished: they reach their
// files while the run goes on, not at its end.

// Starts a program in `dir` with `answers` on standard input; its console goes nowhere.
pid_t start(const std::string& program, const fs::path& dir, const std::string& answers) {
  test::write_file(dir / ".answers", answers);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open(".answers", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    const std::string exe = std::string(GWS_BIN_DIR) + "/" + program;
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t fields(const std::string& line) {
  std::istringstream in(line);
  std::size_t n = 0;
  for (std::string field; in >> field;) ++n;
  return n;
}

struct LongRun {
  std::string what, program, answers;
  std::map<std::string, std::string> files;
  std::string steps_file;               // one line per finished step after its header
  std::size_t header_lines;             // lines before the first step
  std::size_t step_fields;              // fields of a step's line
  std::vector<std::string> also_whole;  // further files that must end with a whole line
};

TEST(InterruptedRun, KeepsWholeRecordsOfTheStepsItFinished) {
  test::ModelFile big;  // 60 by 60 cells at rest, a million time steps
  big.nx = big.ny = 60;
  big.delx.assign(60, 10);
  big.dely.assign(60, 10);
  big.mode = 1;
  big.nstep = 1000000;
  big.period_len = {1e6};
  big.transm = test::ModelFile::uniform(1e-3);
  big.thickness = test::ModelFile::uniform(10);
  big.storage = test::ModelFile::uniform(1e-4);
  big.bottom = test::ModelFile::uniform(-100);

  const std::vector<LongRun> runs = {
      {"flowrun",
       "flowrun",
       "names.dat\n",
       {{"names.dat", flow_names}, {"model.dat", big.text()}, {"solver.dat", solver}},
       "model.dat.HVT",
       7,
       4,
       {"proto.out"}},
      {"transrun",
       "transrun",
       "names.txt\n",
       {{"names.txt", "model.dat\nbtc.dat\nconc.dat\n"}, {"model.dat", transport_model(150, 1000)}},
       "btc.dat",
       4,
       4,
       {}},
  };
  for (const LongRun& r : runs) {
    SCOPED_TRACE(r.what);
    test::TempDir dir;
    for (const auto& [name, text] : r.files) test::write_file(dir / name, text);
    const pid_t pid = start(r.program, dir.path(), r.answers);
    ASSERT_GT(pid, 0);
    // Three finished steps reach the file while the run goes on.
    std::size_t seen = 0;
    for (int wait = 0; wait < 600 && seen < r.header_lines + 3; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (fs::exists(dir / r.steps_file))
        seen = lines_of(test::read_file(dir / r.steps_file)).size();
    }
    // Every record made up to about a second before the signal is in its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);  // the signal's own end
    ASSERT_GE(seen, r.header_lines + 3) << "no step reached the file while the run went on";

    const std::string text = test::read_file(dir / r.steps_file);
    ASSERT_EQ(text.back(), '\n');
    const auto lines = lines_of(text);
    EXPECT_GE(lines.size(), seen);
    for (std::size_t k = r.header_lines; k < lines.size(); ++k) {
      EXPECT_EQ(fields(lines[k]), r.step_fields) << lines[k];
    }
    for (const std::string& name : r.also_whole) {
      const std::string other = test::read_file(dir / name);
      ASSERT_FALSE(other.empty()) << name;
      EXPECT_EQ(other.back(), '\n') << name;
    }
  }
}

// ---------------------------------------------------------------------------------------
// A blank in the model file name: the result files are named at it, as ever, and the run
// says so; a name that cannot be created then says that the blank is why, before any
// result file is written.

struct Blank {
  std::string what, program, answers;
  std::map<std::string, std::string> files;
  std::vector<std::string> folders;
  int status;
  std::string err;
  std::vector<std::string> results;  // the files the run leaves besides its inputs
};

TEST(BlankInTheModelFileName, IsToldAndExplainsAFailure) {
  const std::string model = test::small_flow_model().text();
  test::ModelFile three = test::small_flow_model();
  three.nper = 3;
  three.period_len = {1, 1, 1};
  auto calibration_in = [&](const std::string& model_name) {
    auto files = calibration(model_name);
    files[model_name] = model;
    return files;
  };
  const std::vector<Blank> rows = {
      {"flowrun, three periods",
       "flowrun",
       "names.dat\n",
       {{"names.dat", "Modell Aue.dat\nsolver.dat\nobs.dat\nobs.out\nproto.out\n"},
        {"Modell Aue.dat", three.text()},
        {"solver.dat", solver}},
       {},
       0,
       "flowrun: Modell Aue.dat: the model file name holds a blank, at which the result files "
       "are named: Modell.HVT.dat, Modell.Aue.dat1 to Modell.Aue.dat3\n",
       {"Modell.Aue.dat1", "Modell.Aue.dat2", "Modell.Aue.dat3", "Modell.HVT.dat", "obs.out",
        "proto.out"}},
      {"flowrun, an 8-bit control in the name",
       "flowrun",
       "names.dat\n",
       {{"names.dat", "a b\x85.dat\nsolver.dat\nobs.dat\nobs.out\nproto.out\n"},
        {"a b\x85.dat", three.text()},
        {"solver.dat", solver}},
       {},
       0,
       "flowrun: a b\\x85.dat: the model file name holds a blank, at which the result files "
       "are named: a.HVTdat, a.b\\x85.dat1 to a.b\\x85.dat3\n",
       {"a.HVTdat", "a.b\x85.dat1", "a.b\x85.dat2", "a.b\x85.dat3", "obs.out", "proto.out"}},
      {"flowrun, a folder with a blank",
       "flowrun",
       "names.dat\n",
       {{"names.dat", "Projekt Nord/model.dat\nsolver.dat\nobs.dat\nobs.out\nproto.out\n"},
        {"Projekt Nord/model.dat", model},
        {"solver.dat", solver}},
       {"Projekt Nord"},
       2,
       "flowrun: Projekt.HVTd/model.dat: the file cannot be created (No such file or "
       "directory); the model file name \"Projekt Nord/model.dat\" holds a blank, at which the "
       "result files are named\n"
       "flowrun: Projekt Nord/model.dat: the model file name holds a blank, at which the "
       "result files are named: Projekt.HVTd/model.dat, Projekt.Nord/model.dat1\n",
       {}},
      {"paramfit, a folder with a blank",
       "paramfit",
       "",
       calibration_in("Projekt Nord/valley.dat"),
       {"Projekt Nord"},
       2,
       "paramfit: Projekt.1ord/valley.dat: the file cannot be created (No such file or "
       "directory); the model file name \"Projekt Nord/valley.dat\" holds a blank, at which "
       "the result files are named\n"
       "paramfit: Projekt Nord/valley.dat: the model file name holds a blank, at which the "
       "result files are named: Projekt.PRF, Projekt.PAR, Projekt.NEW, "
       "Projekt.1ord/valley.dat\n",
       {}},
  };
  for (const Blank& row : rows) {
    SCOPED_TRACE(row.what);
    test::TempDir dir;
    for (const std::string& folder : row.folders) fs::create_directory(dir / folder);
    std::set<std::string> inputs;
    for (const auto& [name, text] : row.files) {
      test::write_file(dir / name, text);
      inputs.insert(name);
    }
    const test::RunResult run = test::run_program(row.program, dir.path(), row.answers);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.err, row.err);
    std::vector<std::string> left;
    for (const auto& [name, text] : test::files_of(dir.path(), inputs)) left.push_back(name);
    EXPECT_EQ(left, row.results);
  }
}

}  // namespace
