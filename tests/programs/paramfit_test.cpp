// End-to-end runs of paramfit in a fresh folder with its "NAMEFILE.DAT": input errors and
// the stop question, calibrations of small synthetic models whose true zone values are
// known, and the result files.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/paramfit/synthetic_model.h"
#include "tests/support/run.h"

namespace {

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
    zones = "2\n1 4e-3 1e-5 1e-1\n2 1e-3 1e-5 1e-1\n" +
            test::zone_grid(10, 6, [](int i, int) { return i <= 5 ? 1 : 2; }) +
            "0\n" + test::zone_grid(10, 6, [](int, int) { return 0; }) +
            "0\n" + test::zone_grid(10, 6, [](int, int) { return 0; }) +
            "0\n" + test::zone_grid(10, 6, [](int, int) { return 0; });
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
      {"preconditioner 2", [](Problem& p) { p.control = "50\n0\n1e-9\n2\n"; },
       "paramfit: opt.ctl, line 4: preconditioner 2 is neither 0 (diagonal) nor 1 (incomplete "
       "Cholesky)\n"},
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

TEST(ParamfitInputs, MissingModelOrZoneFileNamesTheWholeField) {
  for (const std::string missing : {"valley.dat", "zones.dat"}) {
    test::TempDir dir;
    Problem().write(dir);
    std::filesystem::remove(dir / missing);
    const auto run = test::run_program("paramfit", dir.path(), "");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("COULD NOT FIND FILE " + missing + std::string(60 - missing.size(), ' ')),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(exists(dir, "valley.dat.PRF"));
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

}  // namespace
