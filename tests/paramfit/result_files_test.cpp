#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "flow/flow_field.h"
#include "flow/model_reader.h"
#include "paramfit/inputs.h"
#include "paramfit/model_reader.h"
#include "paramfit/optimized_model.h"
#include "tests/paramfit/read_model.h"
#include "tests/paramfit/synthetic_model.h"
#include "tests/support/run.h"

namespace {

using paramfit::State;

float single(double v) { return static_cast<float>(v); }

// A transient model of 4 by 3 cells with two wells over two stress periods, fixed heads,
// every calibrated quantity present and a time series.
test::ModelFile transient_model() {
  test::ModelFile m;
  m.mode = 1;
  m.aq_type = 1;
  m.aniso = 0.7;
  m.nper = 2;
  m.nstep = 3;
  m.tmult = 1.2;
  m.nx = 4;
  m.ny = 3;
  m.ts_switch = 1;
  m.delx = {100, 150, 200, 125.5};
  m.dely = {80, 90.25, 100};
  m.period_len = {30, 10};
  m.wells = {{2, 2, {-0.001, -0.0025}}, {3, 1, {0.0005, 0.1}}};
  int hydrograph[6] = {1, 1, 4, 3, 0, 0};
  std::copy(hydrograph, hydrograph + 6, m.hydrograph);
  m.head = [](int i, int j) { return 100.1 + i - 0.3 * j; };
  m.transm = [](int i, int j) { return 1e-4 * (i + j); };
  m.thickness = [](int i, int) { return 20.0 + i; };
  m.storage = [](int i, int j) { return i == 1 && j == 2 ? 2.0 : 1.3e-4; };
  m.recharge = [](int i, int) { return 1.1e-9 * i; };
  m.bottom = [](int i, int j) { return 50.0 - i - j; };
  m.leakance = [](int i, int j) { return j == 3 ? 3e-7 * i : 0.0; };
  m.leak_stage = test::ModelFile::uniform(99.5);
  m.leak_bottom = [](int i, int) { return 90.0 + 0.1 * i; };
  m.fixed_source = [](int i, int j) { return i == 4 && j == 1 ? -0.0003 : 0.0; };
  m.time_series = {{0, 0.5}, {40.5, 1.25}};
  return m;
}

TEST(OptimizedModel, BothReadersReproduceTheCalibratedGridsAndEverythingElse) {
  const test::ModelFile m = transient_model();
  auto s = test::read_model(m.text());
  // Zones: transmissivity in the first two columns, boundary flow, recharge in row 1 only,
  // leakage where the zone number is positive (negative and 0 keep the model's values).
  const std::string zones =
      "2\n1 1 0 1\n2 1 0 1\n" + test::zone_grid(4, 3, [](int i, int) { return i <= 2 ? i : 0; }) +
      "1\n3 1 0 1\n" + test::zone_grid(4, 3, [](int, int j) { return j == 1 ? 1 : 0; }) +
      "1\n4 1 0 1\n" + test::zone_grid(4, 3, [](int i, int j) { return i == 4 && j == 1; }) +
      "1\n5 1 0 1\n" + test::zone_grid(4, 3, [](int i, int) { return i == 2 ? 1 : -1; });
  std::istringstream zone_in(zones);
  common::TextInput zone_input(zone_in, "zones.dat");
  std::ostringstream warnings;
  paramfit::read_zone_file(*s, zone_input, common::Warnings("paramfit", warnings));
  EXPECT_EQ(warnings.str(), "");
  ASSERT_EQ(s->npar, 5);
  paramfit::Vector par;
  const double values[] = {0, 3.3e-4, 4.4e-4, -0.00075, 2.2e-9, 5.5e-7};  // 1, 1, 2, 3, 4
  for (int k = 1; k <= 5; ++k) par(k) = values[k];
  // A model run would have changed the flow state; the optimized model does not depend on it.
  s->flow.head_start(2, 2) = -1;
  s->flow.period_len(1) = 1;

  test::TempDir dir;
  {
    std::istringstream again(m.text());
    common::TextInput model(again, "model.dat");
    common::OutFile out((dir / "model.NEW").string());
    paramfit::genout(model, out, *s, par);
    out.close();
  }
  const std::string text = test::read_file(dir / "model.NEW");
  EXPECT_TRUE(text.starts_with(" ZEBDATA-1\n  0\n  1\n 0.699999988\n  2\n  3\n 1.20000005\n  2\n  4\n  3\n  1\n"))
      << text.substr(0, 120);
  EXPECT_NE(text.find("\n 30.0000000\n 10.0000000\n  2\n  2\n -1.00000005E-03\n"), std::string::npos);

  auto flowrun_state = std::make_unique<flow::State>();
  flow::State& f = *flowrun_state;
  f.big_val = 1e30;
  {
    std::istringstream in(text);
    common::TextInput input(in, "model.NEW");
    flow::inputm(input, f);
  }
  auto back = test::read_model(text);
  EXPECT_EQ(f.mode, 0);
  EXPECT_EQ(f.aq_type, 1);
  EXPECT_EQ(single(f.aniso), single(0.7));
  EXPECT_EQ(f.nstep, 3);
  EXPECT_EQ(single(f.tmult), single(1.2));
  EXPECT_EQ(f.ts_switch, 1);
  EXPECT_EQ(f.period_len(1), 30 * 86400.0);
  EXPECT_EQ(f.period_len(2), 10 * 86400.0);
  EXPECT_EQ(single(f.well_rate(2, 2)), single(0.1));
  EXPECT_EQ(f.well_col(2), 3);
  EXPECT_EQ(f.hyd_col(2), 4);
  EXPECT_EQ(f.hyd_row(3), 0);
  EXPECT_EQ(f.nts, 2);
  EXPECT_EQ(single(f.ts_time(2)), single(40.5));
  EXPECT_EQ(single(f.ts_factor(1)), single(0.5));
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(single(f.dely(j)), single(m.dely[j - 1]));
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(single(f.delx(i)), single(m.delx[i - 1]));
      const double area = f.delx(i) * f.dely(j);
      const double transm = i <= 2 ? values[i] : m.transm(i, j);
      const double fixed_source = i == 4 && j == 1 ? values[3] : m.fixed_source(i, j);
      const double recharge = j == 1 ? values[4] : m.recharge(i, j);
      const double leakance = i == 2 ? values[5] : m.leakance(i, j);
      EXPECT_EQ(single(f.transm(i, j)), single(transm));
      EXPECT_EQ(single(f.fixed_source(i, j)), single(fixed_source));
      EXPECT_EQ(single(f.recharge(i, j) / area), single(recharge));
      EXPECT_EQ(single(back->recharge_read(i, j)), single(recharge));
      EXPECT_EQ(single(back->leakance_read(i, j)), single(leakance));
      EXPECT_EQ(single(back->transm_read(i, j)), single(transm));
      EXPECT_EQ(single(f.head_start(i, j)), single(m.head(i, j)));
      EXPECT_EQ(single(f.thickness(i, j)), single(m.thickness(i, j)));
      EXPECT_EQ(single(f.bottom(i, j)), single(m.bottom(i, j)));
      EXPECT_EQ(single(f.leak_stage(i, j)), single(m.leak_stage(i, j)));
      EXPECT_EQ(single(f.leak_bottom(i, j)), single(m.leak_bottom(i, j)));
      // Storage as in the file: the fixed head survives; steady coding of the rest.
      EXPECT_EQ(f.storage(i, j), m.storage(i, j) > 1 ? 1e30 : 0.0);
    }
  }
  // The storage grid is copied as read, not as coded.
  EXPECT_NE(text.find("\n 1.30000000E-04 1.30000000E-04 1.30000000E-04 1.30000000E-04\n"
                      " 2.00000000 1.30000000E-04"),
            std::string::npos);
}

TEST(FlowFieldVariant, SinglePrecisionWetAtBottomAndLastPeriodsWells) {
  auto state = std::make_unique<flow::State>();
  flow::State& f = *state;
  f.big_val = 1e30;
  f.model_name = common::fit("area.dat", 60);
  f.aq_type = 1;
  f.nx = 2;
  f.ny = 1;
  f.nper = 3;
  f.kper = 4;  // after the last period of a model run
  f.delx(1) = f.delx(2) = f.delx(3) = 0.1;
  f.dely(1) = f.dely(2) = 10;
  f.bottom(1, 1) = 5;
  f.head(1, 1) = 5;        // exactly at the bottom: written, thickness 0
  f.bottom(2, 1) = 5;
  f.head(2, 1) = 4.5;      // below the bottom: missing, negative thickness
  f.cond_x(1, 1) = 1e-3;
  f.nwel = 1;
  f.well_col(1) = 2;
  f.well_row(1) = 1;
  f.well_rate(1, 3) = -0.3;
  f.well_rate(1, 1) = 7;
  flow::FieldOptions options;
  options.name = "area.dat.1";
  options.well_period = f.nper;
  options.single_precision = true;
  options.wet_at_bottom = true;
  test::TempDir dir;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  f.files.writes("flow-field file", options.name);
  f.files.check();
  flow::stores(f, options);
  std::filesystem::current_path(cwd);
  const std::string text = test::read_file(dir / "area.dat.1");
  EXPECT_EQ(text,
            " ZEBDATA-2\n 0\n 0.000000000000000E+00\n 2\n 1\n 5.000000000000000\n"
            " 5.000000000000000\n 0.100000001\n 0.100000001\n 10.0000000\n"
            " 5.00000000 -9999.00000\n"                  // heads
            " 0.000000000000000E+00 0.000000000000000E+00\n"  // x fluxes
            " 0.000000000000000E+00 0.000000000000000E+00\n"  // y fluxes
            " 0.00000000E+00 -0.500000000\n"             // thickness
            " 1\n 2\n 1\n -0.300000012\n"                // well of the last period
            " 0.00000000E+00 0.00000000E+00\n"            // fixed source
            " 0.00000000E+00 0.00000000E+00\n"            // recharge
            " 0.00000000E+00 0.00000000E+00\n"            // leakage: 0 times a negative level, unsigned
            " 0.00000000E+00 0.00000000E+00\n"            // storage
            " 0.000000000000000E+00 0.000000000000000E+00\n");
}

// Single precision holds no value beyond 3.4e38: such a value is written as an infinity and
// counted, so that the run can say so, with the records that hold it. A specific discharge
// through a face of subnormal thickness is infinite already in double precision: it is
// counted in both files.
TEST(FlowFieldVariant, CountsTheValuesBeyondSinglePrecision) {
  auto state = std::make_unique<flow::State>();
  flow::State& f = *state;
  f.big_val = 1e30;
  f.nx = 2;
  f.ny = 1;
  // A fixed head (storage 1e30) in a cell of 1e-9 square units: 1e39 per unit area.
  f.delx(1) = 1e-9;
  f.delx(2) = f.delx(3) = f.dely(1) = f.dely(2) = 1;
  f.storage(1, 1) = 1e30;
  f.thickness(1, 1) = f.thickness(2, 1) = 1e-320;
  f.head(1, 1) = 12;
  f.head(2, 1) = 11;
  f.cond_x(1, 1) = 2;
  f.fixed_source(1, 1) = -1e39;
  flow::FieldOptions options;
  options.name = "tiny.dat.1";
  options.single_precision = true;
  test::TempDir dir;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  f.files.writes("flow-field file", "tiny.dat.1");
  f.files.writes("flow-field file", "tiny.dat.2");
  f.files.check();
  const flow::NotFinite single = flow::stores(f, options);
  options.name = "tiny.dat.2";
  options.single_precision = false;
  const flow::NotFinite twice = flow::stores(f, options);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(single.infinite, 3);
  EXPECT_EQ(single.infinite_in,
            (std::vector<std::string>{"x-direction specific discharges", "fixed sources",
                                      "storage coefficients"}));
  EXPECT_EQ(twice.infinite, 1);
  EXPECT_EQ(twice.not_a_number, 0);
  const std::string text = test::read_file(dir / "tiny.dat.1");
  EXPECT_NE(text.find("\n Infinity 0.000000000000000E+00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n -Infinity 0.00000000E+00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n Infinity 0.00000000E+00\n"), std::string::npos) << text;
}

}  // namespace
