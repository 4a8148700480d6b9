#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "common/error.h"
#include "common/topology.h"
#include "flow/conductance.h"
#include "flow/preconditioner.h"
#include "paramfit/inputs.h"
#include "paramfit/model_reader.h"
#include "paramfit/model_run.h"
#include "tests/paramfit/read_model.h"
#include "tests/paramfit/synthetic_model.h"
#include "tests/support/run.h"

namespace {

using paramfit::State;

// A console, answers and pause streams for routines that show the solver panel.
struct Quiet {
  std::ostringstream out, err, warnings;
  const common::Warnings warn{"paramfit", warnings};
  std::istringstream in;
  common::Console console{out};
  common::TextInput answers{in, "console answer"};
  paramfit::Terminal terminal{console, answers, err, in, false};
};

// 12 by 8 cells of uneven widths between fixed heads in the first and last column, with a
// well, recharge, a leaky river reach and a fixed inflow; two transmissivity zones.
test::ModelFile aquifer(int aq_type) {
  test::ModelFile m;
  m.aq_type = aq_type;
  m.aniso = 0.8;
  m.nx = 12;
  m.ny = 8;
  for (int i = 1; i <= 12; ++i) m.delx.push_back(50 + 10 * (i % 3));
  for (int j = 1; j <= 8; ++j) m.dely.push_back(40 + 5 * (j % 2));
  m.wells.push_back({8, 4, {-0.002}});
  m.head = [](int i, int) { return i == 1 ? 100.0 : i == 12 ? 90.0 : 95.0; };
  const double k_left = aq_type == 0 ? 1e-3 : 2e-5, k_right = aq_type == 0 ? 4e-4 : 1e-5;
  m.transm = [=](int i, int) { return i <= 6 ? k_left : k_right; };
  m.thickness = test::ModelFile::uniform(30);
  m.storage = [](int i, int) { return i == 1 || i == 12 ? 2.0 : 1e-4; };
  m.recharge = test::ModelFile::uniform(2e-8);
  m.bottom = test::ModelFile::uniform(aq_type == 0 ? 0.0 : 50.0);
  m.leakance = [](int i, int j) { return j == 2 && i >= 3 && i <= 10 ? 1e-7 : 0.0; };
  m.leak_stage = test::ModelFile::uniform(97);
  m.leak_bottom = test::ModelFile::uniform(93);
  m.fixed_source = [](int i, int j) { return i == 5 && j == 7 ? 0.001 : 0.0; };
  return m;
}

TEST(ModelRun, StartVectorReproducesFlowrunsHeads) {
  for (int aq_type : {0, 1}) {
    const test::ModelFile m = aquifer(aq_type);
    auto s = test::read_model(m.text());
    // Two zones holding the values of the model file.
    auto& group = s->group[1];
    group.nzone = 2;
    group.pval(1) = m.transm(1, 1);
    group.pval(2) = m.transm(12, 1);
    for (int j = 1; j <= 8; ++j)
      for (int i = 1; i <= 12; ++i) group.zone(i, j) = static_cast<std::int16_t>(i <= 6 ? 1 : 2);
    paramfit::build_groups(*s);
    paramfit::build_start_vector(*s);
    ASSERT_EQ(s->npar, 2);
    s->flow.max_outer = 200;
    s->flow.max_inner = 0;
    s->flow.head_crit = 1e-11;
    paramfit::apply_setting_defaults(*s);
    s->settings.precond = 1;
    s->resid_thick = 1;
    common::point(s->flow.nbr, s->flow.nx, s->flow.ny);
    Quiet quiet;
    paramfit::Vector heads;
    paramfit::result(quiet.terminal, *s, s->par_start, heads, quiet.warn);

    const auto expected = test::flowrun_heads(m);
    double largest_difference = 0;
    for (int j = 1; j <= 8; ++j) {
      for (int i = 1; i <= 12; ++i) {
        largest_difference =
            std::max(largest_difference, std::fabs(s->flow.head(i, j) - expected[j][i]));
        if (aq_type == 1) {
          EXPECT_GT(s->flow.head(i, j), 51.0);  // above resid_thick
        }
      }
    }
    EXPECT_LT(largest_difference, 1e-7) << "aquifer type " << aq_type;
    EXPECT_EQ(s->flow.head(1, 3), 100.0);  // fixed heads stay
    // The recharge rate is scaled by the cell area of this run.
    EXPECT_EQ(s->flow.recharge(2, 2), 70 * 2e-8 * 40);
  }
}

// Groups 1, 3 and 4 take part (the model has no boundary flow); zones of all four groups.
TEST(ModelRun, ZoneRuleKeepsAsReadValuesOutsideZones) {
  test::ModelFile m;
  m.nper = 0;  // no time step: the run only sets the grids
  m.period_len.clear();
  m.nx = 3;
  m.ny = 2;
  m.delx = {10, 20, 30};
  m.dely = {5, 7};
  m.transm = [](int i, int j) { return i + 10.0 * j; };
  m.recharge = [](int i, int j) { return 1e-8 * (i + 10 * j); };
  m.leakance = [](int i, int j) { return 1e-6 * (i + 10 * j); };
  auto s = test::read_model(m.text());
  ASSERT_EQ(s->has_bflow, 0);
  std::string zones =
      "2\n1 100 0 0\n2 200 0 0\n" + test::zone_grid(3, 2, [](int i, int j) {
        return j == 1 ? i - 1 : -i;  // 0 1 2 / -1 -2 -3
      }) +
      "1\n5 7e-8 0 0\n" + test::zone_grid(3, 2, [](int i, int) { return i == 2 ? 1 : 0; }) +
      "1\n4 9 0 0\n" + test::zone_grid(3, 2, [](int, int) { return 1; }) +
      "1\n6 3e-5 0 0\n" + test::zone_grid(3, 2, [](int i, int j) { return i == 3 && j == 2; });
  std::istringstream zone_in(zones);
  common::TextInput zone_input(zone_in, "zones.dat");
  Quiet quiet;
  paramfit::read_zone_file(*s, zone_input, quiet.warn);
  paramfit::build_start_vector(*s);
  ASSERT_EQ(s->npar, 4);  // 2 transmissivity, 1 recharge, 1 leakage
  paramfit::Vector par;
  par(1) = 100;
  par(2) = 200;
  par(3) = 7e-8;   // recharge zone 1, right after group 1
  par(4) = 3e-5;   // leakage zone 1
  paramfit::Vector heads;
  paramfit::result(quiet.terminal, *s, par, heads, quiet.warn);
  const auto& f = s->flow;
  struct Case {
    int i, j;
    double transm, recharge_per_area, leakance_per_area;
  };
  const Case cases[] = {
      {1, 1, 11, 11e-8, 11e-6},   // zone 0 everywhere but group 2
      {2, 1, 100, 7e-8, 12e-6},   // transmissivity zone 1, recharge zone 1
      {3, 1, 200, 13e-8, 13e-6},  // transmissivity zone 2
      {1, 2, 21, 21e-8, 21e-6},   // negative zone numbers keep the as-read values
      {3, 2, 23, 23e-8, 3e-5},    // leakage zone 1
  };
  for (const auto& c : cases) {
    const double area = f.delx(c.i) * f.dely(c.j);
    EXPECT_EQ(f.transm(c.i, c.j), c.transm) << c.i << "," << c.j;
    EXPECT_DOUBLE_EQ(f.recharge(c.i, c.j), c.recharge_per_area * area) << c.i << "," << c.j;
    EXPECT_DOUBLE_EQ(f.leakance(c.i, c.j), c.leakance_per_area * area) << c.i << "," << c.j;
    EXPECT_EQ(f.fixed_source(c.i, c.j), 0.0);  // group 2 does not take part
  }
}

TEST(ModelReader, FeatureSwitchesSteadyStorageAndHeaderReread) {
  test::ModelFile m;
  m.mode = 1;
  m.nx = 2;
  m.ny = 2;
  m.delx = {100, 50};
  m.dely = {10, 20};
  m.period_len = {30};
  m.storage = [](int i, int j) { return i == 1 && j == 1 ? 2.0 : 0.5; };
  m.recharge = test::ModelFile::uniform(3e-9);
  m.time_series = {{0, 0.5}, {10, 1.5}};
  struct Case {
    double leakance, fixed_source;
    int has_leakage, has_bflow;
  };
  const Case cases[] = {{-2e-15, 0, 1, 0}, {1e-15, -1e-15, 0, 0}, {0, 2e-15, 0, 1}};
  for (const auto& c : cases) {
    m.leakance = [&](int i, int) { return i == 2 ? c.leakance : 0.0; };
    m.fixed_source = [&](int, int j) { return j == 2 ? c.fixed_source : 0.0; };
    auto s = test::read_model(m.text());
    EXPECT_EQ(s->has_leakage, c.has_leakage) << c.leakance;
    EXPECT_EQ(s->has_bflow, c.has_bflow) << c.fixed_source;
    EXPECT_EQ(s->has_recharge, 1);
    EXPECT_EQ(s->flow.mode, 0);
    EXPECT_EQ(s->flow.storage(1, 1), 1e30);
    EXPECT_EQ(s->flow.storage(2, 1), 0.0);
    EXPECT_EQ(s->recharge_read(2, 2), 3e-9);  // per unit area, as read
  }

  // A header-only read refreshes the header and leaves grids and time series alone.
  auto s = test::read_model(m.text());
  test::ModelFile changed = m;
  changed.period_len = {60};
  changed.delx = {70, 80};
  changed.head = test::ModelFile::uniform(12);
  changed.time_series.clear();
  std::istringstream in(changed.text());
  common::TextInput input(in, "model.dat");
  paramfit::inputm(input, *s, 1);
  EXPECT_EQ(s->flow.period_len(1), 60 * 86400.0);
  EXPECT_EQ(s->flow.delx(1), 70);
  EXPECT_EQ(s->flow.delx(3), 50);  // the width beyond the last column keeps the first read
  EXPECT_EQ(s->flow.mode, 0);
  EXPECT_EQ(s->flow.head_start(1, 1), 0.0);
  EXPECT_EQ(s->flow.nts, 2);
  EXPECT_EQ(s->flow.ts_factor(2), 1.5);
  EXPECT_EQ(input.line_number(), 1 + 10 + 2 + 2 + 1 + 6);  // stopped after the hydrograph
}

TEST(SteadySolver, SmoothedThicknessKeepsEveryCellConducting) {
  // Two unconfined cells of conductivity 1 and size 1: the first stands exactly r above its
  // bottom, the second far below it.
  auto f = std::make_unique<flow::State>();
  f->aq_type = 1;
  f->aniso = 1;
  f->nx = 2;
  f->ny = 1;
  f->delx(1) = f->delx(2) = f->delx(3) = 1;
  f->dely(1) = f->dely(2) = 1;
  f->transm(1, 1) = f->transm(2, 1) = 1;
  const double r = 2;
  f->bottom(1, 1) = 10;
  f->head(1, 1) = 10 + r;
  f->bottom(2, 1) = 10;
  f->head(2, 1) = -1000;
  flow::trans(*f, flow::Smoothing{r});
  const double t1 = r, t2 = 0.1 * r;  // r kept; 0.1 r + 0.9 r exp(-1010 / 1.8) underflows
  EXPECT_DOUBLE_EQ(f->cond_x(1, 1), 2 * t1 * t2 / (t1 + t2));
  EXPECT_EQ(f->cond_x(2, 1), 0.0);
}

TEST(SteadySolver, ThresholdTestsOfTheCellsAtTheirLimits) {
  // Marks: 1 conjugate-gradient loops, 2 forward substitution, 4 backward substitution.
  struct Case {
    double diagonal;
    int flowrun, calibration;
  };
  const Case cases[] = {{0, 0, 0},      {1e-17, 7, 0},  {1e-16, 7, 6}, {1, 7, 7},
                        {1e10, 7, 6},   {5e10, 7, 0},   {1e11, 0, 0},  {-2e10, 7, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(flow::cell_marks(c.diagonal, {}), c.flowrun) << c.diagonal;
    EXPECT_EQ(flow::cell_marks(c.diagonal, {.thresholds = true}), c.calibration) << c.diagonal;
  }
}

TEST(SteadySolver, FailureStopsTheRunWithItsMessage) {
  auto s = test::read_model(aquifer(0).text());
  common::point(s->flow.nbr, s->flow.nx, s->flow.ny);
  s->flow.max_outer = 0;  // no control file
  Quiet quiet;
  paramfit::Vector heads;
  try {
    paramfit::result(quiet.terminal, *s, s->par_start, heads, quiet.warn);
    ADD_FAILURE() << "no stop";
  } catch (const common::ProgramStop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
  EXPECT_EQ(quiet.out.str(), "\x1b[21;24H  NO CONVERGE REACHED! PROGRAM STOPS.");
}

}  // namespace
