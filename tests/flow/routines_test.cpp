// Conductances, drying and re-wetting, the preconditioner's pivots, specific discharge and
// observation weights on small grids worked out by hand; the recharge factor of the time
// series step by step.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/topology.h"
#include "flow/conductance.h"
#include "flow/file_names.h"
#include "flow/flow_field.h"
#include "flow/matrix.h"
#include "flow/observations.h"
#include "flow/preconditioner.h"
#include "flow/time_step.h"
#include "tests/support/run.h"

namespace {

std::unique_ptr<flow::State> grid(int nx, int ny, double width) {
  auto s = std::make_unique<flow::State>();
  s->big_val = flow::big_value;
  s->nx = nx;
  s->ny = ny;
  s->nnode = nx * ny;
  s->aniso = 1;
  s->rewet_thresh = 0.01;
  for (int i = 1; i <= nx + 1; ++i) s->delx(i) = width;
  for (int j = 1; j <= ny + 1; ++j) s->dely(j) = width;
  common::point(s->nbr, nx, ny);
  return s;
}

TEST(Conductance, ConfinedHarmonicMeanAndEdges) {
  auto s = grid(3, 2, 10);
  s->delx(2) = 20;
  s->aniso = 2;
  s->transm(1, 1) = 1e-3;
  s->transm(2, 1) = 4e-3;
  s->transm(1, 2) = 2e-3;
  test::TempDir dir;
  common::OutFile protocol((dir / "p").string());
  flow::trans(*s, s->dry_flag, protocol);
  // 2 T1 T2 dy / (T1 dx2 + T2 dx1) = 2 * 1e-3 * 4e-3 * 10 / (1e-3 * 20 + 4e-3 * 10)
  EXPECT_DOUBLE_EQ(s->cond_x(1, 1), 8e-5 / 6e-2);
  // 2 aniso T1 T3 dx / (T1 dy2 + T3 dy1)
  EXPECT_DOUBLE_EQ(s->cond_y(1, 1), 2 * 2 * 1e-3 * 2e-3 * 10 / (1e-3 * 10 + 2e-3 * 10));
  EXPECT_EQ(s->cond_x(3, 1), 0.0);  // last column: ghost neighbour
  EXPECT_EQ(s->cond_y(1, 2), 0.0);  // last row
  EXPECT_EQ(s->cond_x(2, 2), 0.0);  // two inactive cells
}

TEST(Conductance, CellGoesDryAndIsWettedByItsWestNeighbourFirst) {
  auto s = grid(13, 8, 10);
  s->aq_type = 1;
  for (int j = 1; j <= 8; ++j) {
    for (int i = 1; i <= 13; ++i) {
      s->transm(i, j) = s->transm_read(i, j) = 1e-4;
      s->head(i, j) = 150;
      s->bottom(i, j) = 0;
    }
  }
  s->head(12, 7) = 98.7654;
  s->bottom(12, 7) = 100;
  test::TempDir dir;
  {
    common::OutFile protocol((dir / "p").string());
    flow::trans(*s, s->dry_flag, protocol);
    protocol.close();
  }
  EXPECT_EQ(test::read_file(dir / "p"),
            "(Node [ 12,  7] went dry); HEAD= 9.87654E+01 Bottom= 1.00000E+02\n");
  EXPECT_EQ(s->dry_flag(12, 7), 1);
  EXPECT_EQ(s->head(12, 7), flow::dry_head);
  EXPECT_EQ(s->cond_x(11, 7), 0.0);
  EXPECT_EQ(s->cond_y(12, 6), 0.0);

  // Wet neighbours exactly at the threshold do not wet it; the west one just above does,
  // before the north one that stands higher.
  s->rewet_thresh = 0.5;
  s->head(11, 7) = 100.5;
  s->head(12, 6) = 100.5;
  s->head(13, 7) = 100.5;
  s->head(12, 8) = 100.5;
  {
    common::OutFile protocol((dir / "p").string());
    flow::trans(*s, s->dry_flag, protocol);
  }
  EXPECT_EQ(s->dry_flag(12, 7), 1);
  s->head(11, 7) = 101;
  s->head(12, 6) = 120;
  {
    common::OutFile protocol((dir / "p").string());
    flow::trans(*s, s->dry_flag, protocol);
  }
  EXPECT_EQ(s->dry_flag(12, 7), 2);
  EXPECT_DOUBLE_EQ(s->head(12, 7), 100.1);
  EXPECT_EQ(s->transm(12, 7), 1e-4);
}

// Couplings of a row are the negative conductances; the first pivot is the diagonal plus
// the cell's two conductances.
TEST(Preconditioner, FirstPivotAndFailures) {
  auto s = grid(3, 3, 10);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) s->transm(i, j) = 1e-3;
  s->storage(3, 3) = 1e30;
  s->delt = 1;
  test::TempDir dir;
  common::OutFile protocol((dir / "p").string());
  flow::trans(*s, s->dry_flag, protocol);
  flow::CellVector piv, zvec;
  flow::matrix(*s, piv, zvec, 1);
  EXPECT_DOUBLE_EQ(s->coef(1, 0), 2e-3);
  EXPECT_EQ(s->coef(9, 0), flow::fixed_head_diagonal);
  EXPECT_DOUBLE_EQ(piv(1), 4e-3);
  EXPECT_EQ(piv(9), 0.0);  // skipped
  EXPECT_GT(s->piv_ref, 0.0);
}

TEST(Preconditioner, PivotOfWrongSignOrZeroStopsTheFactorisation) {
  auto s = grid(2, 1, 10);
  flow::CellVector piv;
  // Cell 1: 2 - (-1) = 3 sets the reference; cell 2: -5 - (-1) - (-1)^2 / 3 < 0.
  s->coef(1, 0) = 2, s->coef(1, 1) = -1;
  s->coef(2, 0) = -5, s->coef(2, 1) = -1;
  EXPECT_THROW(flow::matwacmi(*s, piv, 1), flow::CholeskyFailure);
  // A first cell whose coupling cancels its diagonal: pivot exactly 0.
  auto zero = grid(2, 1, 10);
  zero->coef(1, 0) = 1e-3, zero->coef(1, 1) = 1e-3;
  EXPECT_THROW(flow::matwacmi(*zero, piv, 1), flow::CholeskyFailure);
}

// Two confined cells of width 10 and thickness 5, conductance 2, heads 12 and 11:
// flux = 2 * 1 * 20 / (10 * (10 * 5 + 10 * 5)) = 0.04; thickness 0 on both sides gives 0.
TEST(FlowField, SpecificDischargeAcrossAFace) {
  test::TempDir dir;
  auto s = grid(2, 2, 10);
  s->model_name = (dir / "m").string() + " ";
  s->kper = 1;
  s->cond_x(1, 1) = 2;
  s->cond_x(1, 2) = 2;
  s->head(1, 1) = 12;
  s->head(2, 1) = 11;
  s->head(1, 2) = 12;
  s->head(2, 2) = 11;
  s->thickness(1, 1) = s->thickness(2, 1) = 5;
  s->files.writes("flow-field file", flow::flow_field_name(s->model_name, 1));
  s->files.check();
  flow::stores(*s);
  EXPECT_DOUBLE_EQ(s->flux_x(1, 1), 0.04);
  EXPECT_EQ(s->flux_x(1, 2), 0.0);
  EXPECT_TRUE(std::filesystem::exists(dir / "m.1"));
}

// Flow from storage over a step of 10 s in cells of 10 by 10 with a storage coefficient of
// 0.5 (50 per cell): a head falling from 6 to 5 releases (6 - 5) * 50 / 10 = 5; a cell dry at
// the start of the step (bottom 3) and wet again at 5 filled from its bottom: (3 - 5) * 50 /
// 10 = -10, as the solver counted it, not from its dry head of -1e20.
TEST(FlowField, FlowFromStorageOfACellWetAgain) {
  test::TempDir dir;
  auto s = grid(2, 1, 10);
  s->model_name = (dir / "m").string();
  s->kper = 1;
  s->mode = 1;
  s->delt = 10;
  s->cond_x(1, 1) = 1;
  for (int i = 1; i <= 2; ++i) {
    s->storage(i, 1) = 50;
    s->bottom(i, 1) = 3;
    s->thickness(i, 1) = 1;
    s->head(i, 1) = 5;
  }
  s->head_start(1, 1) = 6;
  s->head_start(2, 1) = flow::dry_head;
  s->files.writes("flow-field file", flow::flow_field_name(s->model_name, 1));
  s->files.check();
  flow::stores(*s);
  const std::string text = test::read_file(dir / "m.1");
  const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  EXPECT_EQ(last, " 5.000000000000000 -10.00000000000000\n");
}

// Three columns and two rows of 10: the point (10, 10) lies in the middle of the square of
// the first four cell centres. A point left out is named with its reason.
TEST(Observations, BilinearWeights) {
  auto s = grid(3, 2, 10);
  s->head(3, 2) = flow::missing_value;
  flow::ObservationTable obs;
  obs.nobs = 4;
  obs.obs_x(1) = 10, obs.obs_y(1) = 10;
  obs.obs_x(2) = 5, obs.obs_y(2) = 15;   // centre of cell (1, 1)
  obs.obs_x(3) = 25, obs.obs_y(3) = 10;  // centre line of the last column
  obs.obs_name(4) = "P4        ";
  obs.obs_x(4) = 20.5, obs.obs_y(4) = 10;  // beside the missing head
  std::ostringstream err;
  flow::place_observations(*s, obs, common::Warnings("flowrun", err));
  EXPECT_EQ(obs.obs_col(1), 1);
  EXPECT_EQ(obs.obs_row(1), 1);
  for (int k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(obs.obs_w(1, k), 0.25);
  EXPECT_EQ(obs.obs_w(2, 1), 1.0);
  EXPECT_EQ(obs.obs_col(3), 0);
  EXPECT_EQ(obs.obs_col(4), 0);
  EXPECT_EQ(err.str(),
            "flowrun: observation point 3 (x 25, y 10) is left out: it lies outside the model "
            "or in the outer half of a border cell\n"
            "flowrun: observation point 4 (P4, x 20.5, y 10) is left out: a cell around it has "
            "no head (inactive or dry)\n");
}

// Steps of 10 days with their middles at days 5, 15, 25, ...: the factor is interpolated
// where an interval of the series holds the middle and kept from the step before where
// none does; the first such step is told once, with the factor it took.
TEST(TimeSeries, FactorAtTheMiddleOfEachStep) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> series;  // day, factor
    std::vector<double> factors;                     // of steps 1, 2, ...
    std::string warning;
  };
  const std::string give =
      "; give time-series points in increasing time that span the whole simulated time\n";
  const Case cases[] = {
      {"series from day 10 to day 30", {{10, 0.5}, {30, 1.5}}, {0, 0.75, 1.25, 1.25, 1.25},
       "flowrun: model.dat: the middle of time step 1 of stress period 1 (day 5) lies in no "
       "interval of the time series, so the step takes the recharge factor 0 that the run "
       "starts with (a later step outside the series keeps the factor of the step before it)" +
           give},
      {"series up to day 10", {{0, 2}, {10, 2}}, {2, 2, 2},
       "flowrun: model.dat: the middle of time step 2 of stress period 1 (day 15) lies in no "
       "interval of the time series, so the step keeps the recharge factor of the step "
       "before, 2 (as does every later step outside the series)" + give},
      {"one point", {{0, 3}}, {0, 0},
       "flowrun: model.dat: the middle of time step 1 of stress period 1 (day 5) lies in no "
       "interval of the time series, so the step takes the recharge factor 0 that the run "
       "starts with (a later step outside the series keeps the factor of the step before it)" +
           give},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = grid(1, 1, 1);
    s->model_name = "model.dat";
    s->ts_switch = 1;
    s->nts = static_cast<int>(c.series.size());
    for (int k = 1; k <= s->nts; ++k) {
      s->ts_time(k) = c.series[k - 1].first;
      s->ts_factor(k) = c.series[k - 1].second;
    }
    s->kper = 1;
    s->delt = 10 * 86400.0;
    std::ostringstream err;
    const common::Warnings warn("flowrun", err);
    for (std::size_t k = 1; k <= c.factors.size(); ++k) {
      s->kstep = static_cast<int>(k);
      s->elapsed = s->elapsed + s->delt;
      flow::update_ts_factor(*s, warn);
      EXPECT_DOUBLE_EQ(s->ts_fac, c.factors[k - 1]) << "step " << k;
    }
    EXPECT_EQ(err.str(), c.warning);
  }
}

TEST(FileNames, WrittenOverTheFirstBlank) {
  EXPECT_EQ(flow::hydrograph_name("model.dat     "), "model.dat.HVT ");
  EXPECT_EQ(flow::hydrograph_name("a b"), "a.HVT");
  EXPECT_EQ(flow::flow_field_name("a b  ", 12), "a.b12");
  EXPECT_EQ(flow::flow_field_name("abc", 3), "abc.3");
}

}  // namespace
