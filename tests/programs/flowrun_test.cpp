// End-to-end runs of flowrun on small models, checked against values worked out by hand
// and analytical solutions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

// A grid of cell values, row 1 (top) first.
struct Grid {
  int nx = 0, ny = 0;
  std::vector<double> v;
  Grid() = default;
  Grid(int nx_, int ny_, double value) : nx(nx_), ny(ny_), v(nx_ * ny_, value) {}
  double& operator()(int i, int j) { return v[(j - 1) * nx + (i - 1)]; }
  double operator()(int i, int j) const { return v[(j - 1) * nx + (i - 1)]; }
};

std::string num(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}

struct Well {
  int col, row;
  std::vector<double> rates;  // per stress period
};

// A model file, built from its items.
struct Model {
  int mode = 0, aq_type = 0;
  double aniso = 1;
  int nper = 1, nstep = 1;
  double tmult = 1;
  int nx, ny;
  int ts_switch = 0;
  std::vector<double> delx, dely, period_len;
  std::vector<Well> wells;
  int hyd[6] = {1, 1, 1, 1, 1, 1};  // column and row of the three hydrograph cells
  Grid head, transm, thickness, storage, recharge, bottom, leakance, stage, leak_bottom,
      fixed_source;
  std::vector<std::pair<double, double>> series;

  Model(int nx_, int ny_, double width = 10)
      : nx(nx_), ny(ny_), delx(nx_, width), dely(ny_, width), period_len{1.0},
        head(nx_, ny_, 0), transm(nx_, ny_, 1e-3), thickness(nx_, ny_, 10),
        storage(nx_, ny_, 0), recharge(nx_, ny_, 0), bottom(nx_, ny_, -100),
        leakance(nx_, ny_, 0), stage(nx_, ny_, 0), leak_bottom(nx_, ny_, 0),
        fixed_source(nx_, ny_, 0) {}

  void fix(int i, int j, double h) {
    storage(i, j) = 2;
    head(i, j) = h;
  }

  std::string text() const {
    std::ostringstream out;
    out << "test model\n"
        << mode << "  mode\n" << aq_type << "  aquifer\n" << num(aniso) << "\n"
        << nper << "\n" << nstep << "\n" << num(tmult) << "\n" << wells.size() << "\n"
        << nx << "\n" << ny << "\n" << ts_switch << "\n";
    for (double w : delx) out << num(w) << "\n";
    for (double h : dely) out << num(h) << "\n";
    for (double p : period_len) out << num(p) << "\n";
    for (const Well& w : wells) {
      out << w.col << "\n" << w.row << "\n";
      for (double r : w.rates) out << num(r) << "\n";
    }
    for (int k : hyd) out << k << "\n";
    for (const Grid* g : {&head, &transm, &thickness, &storage, &recharge, &bottom, &leakance,
                          &stage, &leak_bottom, &fixed_source}) {
      for (int j = 1; j <= g->ny; ++j) {
        for (int i = 1; i <= g->nx; ++i) out << num((*g)(i, j)) << (i < g->nx ? " " : "\n");
      }
    }
    out << series.size() << "\n";
    for (auto [t, f] : series) out << num(t) << " " << num(f) << "\n";
    return out.str();
  }
};

struct Solver {
  int max_outer = 50, max_inner = -500;  // negative: no panel
  double head_crit = 1e-10;
  int precond = 0;
  double rewet = 0;
  std::string text() const {
    return std::to_string(max_outer) + "\n" + std::to_string(max_inner) + "\n" +
           num(head_crit) + "\n" + std::to_string(precond) + "\n" + num(rewet) + "\n";
  }
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<double> numbers(const std::string& line) {
  std::vector<double> out;
  std::istringstream in(line);
  for (double x; in >> x;) out.push_back(x);
  return out;
}

// The records of a flow-field file, with its sections located.
struct FlowField {
  std::vector<std::string> rec;
  int nx, ny;
  explicit FlowField(const std::string& text) : rec(lines(text)) {
    nx = std::stoi(rec.at(3));
    ny = std::stoi(rec.at(4));
  }
  int grid_start(int k) const {  // k-th grid before the wells: heads 0, fluxes 1, 2, thickness 3
    return 7 + nx + ny + k * ny;
  }
  int nwel_record() const { return grid_start(4); }
  int after_wells_grid_start(int k) const {  // fixed source 0, recharge 1, leakage 2, ...
    const int nwel = std::stoi(rec.at(nwel_record()));
    return nwel_record() + 1 + 3 * (nwel > 0 ? nwel : 0) + k * ny;
  }
  double value(int start, int i, int j) const { return numbers(rec.at(start + j - 1)).at(i - 1); }
  double head(int i, int j) const { return value(grid_start(0), i, j); }
};

struct ModelRun {
  test::TempDir dir;
  test::RunResult result;
  std::string field(int period = 1) const {
    return test::read_file(dir / ("model.dat." + std::to_string(period)));
  }
  std::string file(const std::string& name) const { return test::read_file(dir / name); }
};

const char* const names_file = "model.dat\nsolver.dat\nobs.dat\nobs.out\nproto.out\n";

void run_model(ModelRun& run, const Model& model, const Solver& solver,
               const std::string& observations = "") {
  test::write_file(run.dir / "names.dat", names_file);
  test::write_file(run.dir / "model.dat", model.text());
  test::write_file(run.dir / "solver.dat", solver.text());
  if (!observations.empty()) test::write_file(run.dir / "obs.dat", observations);
  run.result = test::run_program("flowrun", run.dir.path(), "names.dat\n");
}

// Linear heads between two fixed-head columns.
Model linear_model() {
  Model m(6, 3);
  for (int j = 1; j <= 3; ++j) {
    m.fix(1, j, 20);
    m.fix(6, j, 10);
  }
  return m;
}

TEST(FlowrunSteady, LinearHeadsBetweenFixedColumnsWithBothPreconditioners) {
  for (int precond : {0, 1}) {
    SCOPED_TRACE(precond);
    ModelRun run;
    Solver solver;
    solver.precond = precond;
    run_model(run, linear_model(), solver);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    FlowField field(run.field());
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 6; ++i) EXPECT_NEAR(field.head(i, j), 20 - 2.0 * (i - 1), 1e-8);
    // Darcy: T (dh/dx) / thickness = 1e-3 * 0.2 / 10 across every face of the row.
    EXPECT_NEAR(field.value(field.grid_start(1), 3, 2), 2e-5, 1e-12);
    EXPECT_EQ(field.value(field.grid_start(1), 6, 2), 0.0);
    EXPECT_NEAR(field.value(field.grid_start(2), 3, 2), 0.0, 1e-15);
  }
}

// Uniform recharge R between fixed heads h0 at x = 0 and x = L: h = h0 + R x (L - x) / (2 T),
// which the five-point scheme reproduces exactly at the cell centres.
TEST(FlowrunSteady, RechargeParabolaBetweenFixedHeads) {
  const int nx = 11;
  Model m(nx, 1, 10);
  const double t = 2e-3, r = 1e-8;
  for (int i = 1; i <= nx; ++i) {
    m.transm(i, 1) = t;
    m.recharge(i, 1) = r;
  }
  m.fix(1, 1, 5);
  m.fix(nx, 1, 5);
  ModelRun run;
  run_model(run, m, Solver());
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  FlowField field(run.field());
  const double length = 10.0 * (nx - 1);
  for (int i = 1; i <= nx; ++i) {
    const double x = 10.0 * (i - 1);
    // Recharge per unit area over a strip of unit width: h'' = -R / T.
    EXPECT_NEAR(field.head(i, 1), 5 + r * x * (length - x) / (2 * t), 1e-8) << i;
  }
}

// A single column: the neighbours above and below couple the cells (grid of one column).
TEST(FlowrunSteady, SingleColumnGivesLinearHeads) {
  for (int precond : {0, 1}) {
    SCOPED_TRACE(precond);
    Model m(1, 7, 5);
    m.fix(1, 1, 3);
    m.fix(1, 7, 15);
    m.hyd[0] = 1, m.hyd[1] = 4;
    ModelRun run;
    Solver solver;
    solver.precond = precond;
    run_model(run, m, solver);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    FlowField field(run.field());
    for (int j = 1; j <= 7; ++j) EXPECT_NEAR(field.head(1, j), 3 + 2.0 * (j - 1), 1e-8) << j;
    EXPECT_NEAR(numbers(lines(run.file("model.dat.HVT")).at(8)).at(1), 9.0, 1e-8);
  }
}

// One active cell with storage S A draining through conductance C to a fixed head of 0:
// implicit Euler gives h' = (S A / dt) h / (S A / dt + C) per step; the steps grow by tmult.
TEST(FlowrunTransient, StorageCellDrainsToFixedHead) {
  Model m(2, 1, 100);
  m.mode = 1;
  m.nstep = 3;
  m.tmult = 2;
  m.period_len = {700};
  m.fix(1, 1, 0);
  m.head(2, 1) = 10;
  m.storage(2, 1) = 0.2;
  m.transm(1, 1) = m.transm(2, 1) = 1e-4;
  m.hyd[0] = 2, m.hyd[1] = 1;
  ModelRun run;
  run_model(run, m, Solver());
  ASSERT_EQ(run.result.status, 0) << run.result.err;

  const double storage = 0.2 * 100 * 100, conductance = 1e-4;
  const double period = 700 * 86400.0;
  double h = 10, t = 0, dt = period / 7;  // steps of 1/7, 2/7 and 4/7 of the period
  const std::vector<std::string> hvt = lines(run.file("model.dat.HVT"));
  ASSERT_EQ(hvt.size(), 11u);
  double h_before_last = h, last_dt = dt;
  for (int k = 1; k <= 3; ++k) {
    h_before_last = h;
    last_dt = dt;
    h = storage / dt * h / (storage / dt + conductance);
    t += dt;
    const std::vector<double> line = numbers(hvt.at(7 + k));
    EXPECT_NEAR(line.at(0), t, 1e-9 * t);
    EXPECT_NEAR(line.at(1), h, 1e-8) << k;
    dt *= 2;
  }
  FlowField field(run.field());
  EXPECT_NEAR(std::stod(field.rec.at(2)), period, 1e-6);
  // Storage coefficient and the flow from storage over the last step.
  EXPECT_NEAR(field.value(field.after_wells_grid_start(3), 2, 1), 0.2, 1e-15);
  EXPECT_NEAR(field.value(field.after_wells_grid_start(4), 2, 1),
              (h_before_last - h) * storage / last_dt, 1e-12);
}

// Steady radial flow to a well: between radii r1 and r2 the drawdown differs by
// Q / (2 pi T) ln(r2 / r1) (Thiem).
TEST(FlowrunSteady, ThiemDrawdownAroundWell) {
  const int n = 41;
  Model m(n, n, 10);
  for (int k = 1; k <= n; ++k) {
    m.fix(k, 1, 0);
    m.fix(k, n, 0);
    m.fix(1, k, 0);
    m.fix(n, k, 0);
  }
  const double q = 1e-3, t = 1e-3;
  m.wells.push_back({21, 21, {-q}});
  for (int k = 2; k <= n - 1; ++k) m.transm(k, 30) = 3e-3;  // a band of other transmissivity
  ModelRun runs[2];
  for (int precond : {0, 1}) {
    Solver solver;
    solver.head_crit = 1e-6;
    solver.precond = precond;
    run_model(runs[precond], m, solver);
    ASSERT_EQ(runs[precond].result.status, 0) << runs[precond].result.err;
  }
  // Both preconditioners reach the same heads to within the criterion.
  FlowField diagonal(runs[0].field()), field(runs[1].field());
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) ASSERT_NEAR(diagonal.head(i, j), field.head(i, j), 1e-5);
  const double pi = std::acos(-1.0);
  for (auto [r1, r2] : {std::pair{4, 8}, std::pair{5, 10}, std::pair{3, 6}}) {
    const double expected = q / (2 * pi * t) * std::log(double(r2) / r1);
    const double computed = field.head(21 - r2, 21) - field.head(21 - r1, 21);
    EXPECT_NEAR(computed, expected, 0.03 * expected) << r1 << " " << r2;
  }
  // The well record of the flow-field file.
  EXPECT_EQ(field.rec.at(field.nwel_record()), " 1");
  EXPECT_EQ(field.rec.at(field.nwel_record() + 1), " 21");
  EXPECT_EQ(field.rec.at(field.nwel_record() + 2), " 21");
  EXPECT_EQ(field.rec.at(field.nwel_record() + 3), " -1.000000000000000E-03");
}

// Leakage: with the head above the layer's bottom the cell exchanges with the stage
// (h = (C h_fixed + L stage) / (C + L) = 5); once the head would fall below the bottom b,
// the inflow is the constant L (stage - b) and h = L (stage - b) / C.
TEST(FlowrunSteady, LeakageAboveAndBelowLayerBottom) {
  for (auto [layer_bottom, expected_head] : {std::pair{2.0, 5.0}, std::pair{7.0, 3.0}}) {
    SCOPED_TRACE(layer_bottom);
    Model m(2, 1, 10);
    m.fix(1, 1, 0);
    m.head(2, 1) = 8;
    m.leakance(2, 1) = 1e-5;  // per unit area: 1e-3 over the cell
    m.stage(2, 1) = 10;
    m.leak_bottom(2, 1) = layer_bottom;
    ModelRun run;
    run_model(run, m, Solver());
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    FlowField field(run.field());
    EXPECT_NEAR(field.head(2, 1), expected_head, 1e-8);
    const double inflow = 1e-3 * (10 - std::max(expected_head, layer_bottom));
    EXPECT_NEAR(field.value(field.after_wells_grid_start(2), 2, 1), inflow, 1e-12);
  }
}

// A cell with a high bottom falls dry when its neighbour drains it, and is wetted again
// when a well raises the neighbour's head above its bottom in the second period.
TEST(FlowrunUnconfined, CellGoesDryAndWetsAgain) {
  Model m(4, 1, 10);
  m.aq_type = 1;
  m.nper = 2;
  m.period_len = {1, 1};
  for (int i = 1; i <= 4; ++i) {
    m.transm(i, 1) = 1e-4;
    m.bottom(i, 1) = 0;
    m.head(i, 1) = 5;
  }
  m.transm(1, 1) = 0;  // inactive
  m.bottom(2, 1) = 8;
  m.head(2, 1) = 9;
  m.fix(4, 1, 5);
  m.wells.push_back({3, 1, {0, 5e-3}});
  m.hyd[0] = 2, m.hyd[1] = 1;
  ModelRun run;
  run_model(run, m, Solver());
  ASSERT_EQ(run.result.status, 0) << run.result.err;

  const std::string protocol = run.file("proto.out");
  EXPECT_NE(protocol.find("(Node [  2,  1] went dry); HEAD= 5.00000E+00 Bottom= 8.00000E+00\n"),
            std::string::npos)
      << protocol;
  const std::vector<std::string> hvt = lines(run.file("model.dat.HVT"));
  ASSERT_EQ(hvt.size(), 10u);
  EXPECT_EQ(numbers(hvt.at(7)).at(1), 9.0);   // initial head
  EXPECT_EQ(numbers(hvt.at(8)).at(1), 8.0);   // dry: its bottom
  EXPECT_GT(numbers(hvt.at(9)).at(1), 8.01);  // wet again
  // Period 1: the dry cell's head is missing and its fluxes 0; period 2: it is wet.
  FlowField dry(run.field(1)), wet(run.field(2));
  EXPECT_EQ(dry.head(2, 1), -9999.0);
  EXPECT_EQ(dry.value(dry.grid_start(1), 2, 1), 0.0);
  EXPECT_NEAR(wet.head(2, 1), wet.head(3, 1), 1e-6);
  EXPECT_GT(wet.head(2, 1), 8.01);
}

// A model at rest (uniform heads, no stresses) stays at rest: no NaN heads.
TEST(FlowrunSteady, ModelAtRestKeepsItsHeads) {
  for (int precond : {0, 1}) {
    Model m = linear_model();
    for (double& h : m.head.v) h = 10;
    Solver solver;
    solver.precond = precond;
    ModelRun run;
    run_model(run, m, solver);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    FlowField field(run.field());
    EXPECT_EQ(field.head(3, 2), 10.0);
    EXPECT_EQ(run.file("proto.out"), "Period=  1 STEP=   1\nITERATION=  1\n");
  }
}

// The exact records of the result files of a steady run of one period and one step.
TEST(FlowrunFiles, ExactRecords) {
  Model m = linear_model();
  m.hyd[0] = 2, m.hyd[1] = 2, m.hyd[2] = 0, m.hyd[3] = 0, m.hyd[4] = 7, m.hyd[5] = 4;
  m.wells.push_back({3, 2, {0.0}});
  ModelRun run;
  // Cell (1, 1) centre, the middle of the square of (1,1)..(2,2), the last row's centre
  // (not placed), a name cut to 10 characters, and a point left of the first centre.
  run_model(run, m, Solver(),
            "P1 5 25 1.0\n'P 2' 10 20 0\nlast 25 5 0\nabcdefghijkl 35 15 0\nout 4 20 0\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;

  EXPECT_EQ(run.file("model.dat.HVT"),
            " ZEBDATA-3\n 2\n 2\n 0\n 0\n 7\n 4\n"
            "  0.0000E+00    0.0000E+00    0.0000E+00    0.0000E+00  \n"
            "  0.8640000000E+05    0.1800000000E+02    0.0000000000E+00    0.0000000000E+00  \n");
  EXPECT_EQ(run.file("obs.out"),
            "  P1        ,     5.000000,    25.000000,    20.000000\n"
            "  P 2       ,    10.000000,    20.000000,    19.000000\n"
            "  abcdefghij,    35.000000,    15.000000,    14.000000\n");

  FlowField field(run.field());
  const std::vector<std::string> head_records(field.rec.begin(), field.rec.begin() + 7);
  EXPECT_EQ(head_records, (std::vector<std::string>{" ZEBDATA-2", " 0", " 86400.00000000000",
                                                    " 6", " 3", " 20.00000000000000",
                                                    " 10.00000000000000"}));
  EXPECT_EQ(field.rec.at(7), " 10.00000000000000");
  const std::string first_row = field.rec.at(field.grid_start(0));
  EXPECT_EQ(first_row.substr(0, 19), " 20.00000000000000 ");
  EXPECT_EQ(first_row.substr(first_row.size() - 18), " 10.00000000000000");
  EXPECT_EQ(numbers(first_row).size(), 6u);
  // Sections: 7 records, 6 widths, 3 heights, 4 grids, nwel and one well, 5 grids.
  EXPECT_EQ(field.rec.size(), 7u + 6 + 3 + 4 * 3 + 1 + 3 + 5 * 3);
  EXPECT_EQ(field.rec.at(field.nwel_record()), " 1");
  // Thickness of a confined model as read; storage 1e30 / area at the fixed heads.
  EXPECT_EQ(field.value(field.grid_start(3), 2, 2), 10.0);
  EXPECT_EQ(field.rec.at(field.after_wells_grid_start(3)),
            " 1.000000000000000E+28 0.000000000000000E+00 0.000000000000000E+00"
            " 0.000000000000000E+00 0.000000000000000E+00 1.000000000000000E+28");

  const std::vector<std::string> protocol = lines(run.file("proto.out"));
  ASSERT_GE(protocol.size(), 5u);
  EXPECT_EQ(protocol.at(0), "Period=  1 STEP=   1");
  EXPECT_EQ(protocol.at(1), "ITERATION=  1");
  EXPECT_EQ(protocol.at(2).substr(0, 13), "MAX. DELTA H=");
  EXPECT_EQ(protocol.at(2).size(), 13u + 15 + 10 + 3 + 1 + 3 + 1);
  EXPECT_EQ(protocol.at(3).substr(0, 15), "SUM OF DELTA H=");
  EXPECT_EQ(protocol.back(), "ITERATION=  2");  // the second inner loop converges at once
}

// Derived names: ".HVT" over the first blank and the three characters after it; "." and
// the period number for the flow-field files; a name without a blank is extended.
TEST(FlowrunFiles, DerivedFileNames) {
  struct Case {
    std::string model_line, hvt, field1, field2;
  };
  const std::string long_name(80, 'm');
  for (const Case& c : {Case{"a b", "a.HVT", "a.b1", "a.b2"},
                        Case{"mod.dat   x", "mod.dat.HVT", "mod.dat.1 x", "mod.dat.2 x"},
                        Case{"m.d  comment", "m.d.HVTmment", "m.d.1comment", "m.d.2comment"},
                        Case{long_name, long_name + ".HVT", long_name + ".1", long_name + ".2"}}) {
    SCOPED_TRACE(c.model_line);
    ModelRun run;
    Model m = linear_model();
    m.nper = 2;
    m.period_len = {1, 1};
    const std::string model_file = c.model_line;  // opened with the whole name
    test::write_file(run.dir / "names.dat",
                     c.model_line + "\nsolver.dat\nobs.dat\nobs.out\nproto.out\n");
    test::write_file(run.dir / model_file, m.text());
    test::write_file(run.dir / "solver.dat", Solver().text());
    run.result = test::run_program("flowrun", run.dir.path(), "names.dat\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_TRUE(std::filesystem::exists(run.dir / c.hvt));
    EXPECT_TRUE(std::filesystem::exists(run.dir / c.field1));
    EXPECT_TRUE(std::filesystem::exists(run.dir / c.field2));
  }
}

// The console of a run with the panel off, and of a run with the panel on.
TEST(FlowrunConsole, DialogueAndPanel) {
  ModelRun quiet;
  run_model(quiet, linear_model(), Solver());
  EXPECT_EQ(quiet.result.out,
            "Enter the name of the name-file: "
            "\r\x1b[2J\r\x1b[H\r\x1b[2;19H PRECONDITIONED CONJUGATE-GRADIENT METHOD"
            "\r\x1b[23;24H  Read File: model.dat "
            "\r\x1b[2J\r\x1b[H\r\x1b[22;29H CALCULATING! \n");
  ModelRun panel;
  Solver solver;
  solver.max_inner = 0;
  run_model(panel, linear_model(), solver);
  EXPECT_NE(panel.result.out.find("\r\x1b[2;19H PRECONDITIONED CONJUGATE-GRADIENT METHOD"
                                  "\r\x1b[10;17H  PERIOD .......................             1"),
            std::string::npos);
  EXPECT_NE(panel.result.out.find("\r\x1b[13;17H  INNER ITERATION ..............             1"),
            std::string::npos);
}

// A name file that does not open is named with the reason and asked for again; the end of
// the answers stops the run.
TEST(FlowrunErrors, NameFileAskedAgainUntilEndOfInput) {
  test::TempDir dir;
  const test::RunResult r =
      test::run_program("flowrun", dir.path(), "missing.dat\n\nnm\x9B" "2J\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "Enter the name of the name-file: \nEnter the name of the name-file: \n"
                   "Enter the name of the name-file: \nEnter the name of the name-file: \n");
  // A name that a terminal would act on is shown escaped.
  EXPECT_EQ(r.err, "flowrun: missing.dat: the file does not exist\n"
                   "flowrun: \"\": no file name was given\n"
                   "flowrun: nm\\x9B2J: the file does not exist\n"
                   "flowrun: console answer, line 4: unexpected end of file, expected a line"
                   " (name of the name file)\n");
}

// A control character in a file name is an input error naming the answer or line, not a
// name to ask for again.
TEST(FlowrunErrors, ControlCharacterInAFileName) {
  test::TempDir dir;
  const test::RunResult answer = test::run_program("flowrun", dir.path(), "names\x1b.dat\n");
  EXPECT_EQ(answer.status, 2);
  EXPECT_EQ(answer.err, "flowrun: console answer, line 1: expected a file name without control "
                        "characters (name of the name file), found \"names\\x1B.dat\"\n");
  test::write_file(dir / "names.dat", "model.dat\nsolver.dat\nobs.dat\nobs.out\nproto\r.out\n");
  const test::RunResult line = test::run_program("flowrun", dir.path(), "names.dat\n");
  EXPECT_EQ(line.status, 2);
  EXPECT_EQ(line.err, "flowrun: names.dat, line 5: expected a file name without control "
                      "characters (protocol file name), found \"proto\\x0D.out\"\n");
}

TEST(FlowrunErrors, MissingModelFile) {
  test::TempDir dir;
  test::write_file(dir / "names.dat", names_file);
  const test::RunResult r = test::run_program("flowrun", dir.path(), "names.dat\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "Enter the name of the name-file: \nThe file model.dat" + std::string(71, ' ') +
                       " does not exist!\n");
  // Also on the error stream, for a run whose console goes to a file.
  EXPECT_EQ(r.err,
            "flowrun: solver.dat: the file does not exist; without its settings no time step "
            "converges\nflowrun: model.dat: the file does not exist\n");
  // The protocol and observation-result files are checked before the model, but neither is
  // created by a run that stops there.
  EXPECT_FALSE(std::filesystem::exists(dir / "proto.out"));
  EXPECT_FALSE(std::filesystem::exists(dir / "obs.out"));
}

// Values beyond the capacities or the grid, and settings that cannot work, are input
// errors naming the item, before any result file is begun.
TEST(FlowrunErrors, InputErrorsNameTheItem) {
  struct Case {
    std::function<void(Model&, Solver&)> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](Model& m, Solver&) { m.nx = 152; }, "model.dat, line 9: number of columns 152 is outside 1..151"},
      {[](Model& m, Solver&) { m.ny = 0; }, "model.dat, line 10: number of rows 0 is outside 1..151"},
      {[](Model& m, Solver&) { m.nper = 25; }, "model.dat, line 5: number of stress periods 25 is outside 0..24"},
      {[](Model& m, Solver&) { m.wells.resize(101, Well{1, 1, {0}}); },
       "model.dat, line 8: number of wells 101 is outside 0..100"},
      {[](Model& m, Solver&) { m.series.resize(46); },
       "number of time-series points 46 is outside 0..45"},
      {[](Model& m, Solver&) { m.wells.push_back({7, 1, {0}}); }, "well column 7 is outside 1..6"},
      {[](Model& m, Solver&) { m.wells.push_back({1, 0, {0}}); }, "well row 0 is outside 1..3"},
      {[](Model& m, Solver&) { m.hyd[4] = 8; }, "hydrograph column 8 is outside 0..7"},
      {[](Model& m, Solver&) { m.hyd[1] = -1; }, "hydrograph row -1 is outside 0..4"},
      {[](Model& m, Solver&) { m.mode = 1, m.tmult = 0; },
       "model.dat, line 7: time-step multiplier must be above 0 in a transient model"},
      {[](Model& m, Solver&) { m.mode = 1, m.period_len = {0}; },
       "stress period length must be above 0 in a transient model"},
      // Positive, yet the third step underflows to 0 s, or tmult^nstep overflows and the
      // first step comes out as 0 s.
      {[](Model& m, Solver&) { m.mode = 1, m.nstep = 3, m.tmult = 1e-200; },
       "model.dat, line 21: time-step multiplier gives a step of no length in this stress period"},
      {[](Model& m, Solver&) { m.mode = 1, m.nstep = 40, m.tmult = 1e10; },
       "time-step multiplier gives a step of no length in this stress period"},
      // Steady models too write the times of their steps: a period of length 0 in two
      // steps of factor -1 has steps of 0 * 2 / 0 s, 1e308 a first step beyond double
      // precision.
      {[](Model& m, Solver&) { m.nstep = 2, m.tmult = -1, m.period_len = {0}; },
       "model.dat, line 21: time-step multiplier gives steps whose lengths are not finite in "
       "this stress period (2 steps, each -1 times as long as the one before)"},
      {[](Model& m, Solver&) { m.tmult = 1e308; },
       "time-step multiplier gives steps whose lengths are not finite in this stress period (1 "
       "steps, each 1e+308 times as long as the one before)"},
      // Widths that add up beyond double precision, cells of no area or one beyond it, and
      // values per unit area beyond it over a cell.
      {[](Model& m, Solver&) { m.delx[1] = m.delx[2] = 1e308; },
       "model.dat, line 14: width of column 3 must be at most 1.79e+308 with the columns "
       "before it (the model's width), found 1e+308"},
      {[](Model& m, Solver&) { m.dely[1] = m.dely[2] = 1e308; },
       "model.dat, line 19: height of row 2 must be such that the area of the cell in column "
       "1 (width 10 times height) lies above 0 and within double precision, found 1e+308"},
      {[](Model& m, Solver&) { m.delx.assign(6, 1e-170), m.dely.assign(3, 1e-170); },
       "model.dat, line 18: height of row 1 must be such that the area of the cell in column "
       "1 (width 1e-170 times height) lies above 0 and within double precision, found 1e-170"},
      {[](Model& m, Solver&) { m.recharge(2, 3) = 1e307; },
       "recharge rate of column 2, row 3 must be such that times the cell's area (10 by 10) "
       "it lies within double precision, found 1e+307"},
      {[](Model& m, Solver&) { m.leakance(4, 1) = -1e307; },
       "leakage coefficient of column 4, row 1 must be such that times the cell's area (10 "
       "by 10) it lies within double precision, found -1e+307"},
      {[](Model& m, Solver&) { m.mode = 1, m.storage(3, 2) = -1e307; },
       "storage coefficient of column 3, row 2 must be such that times the cell's area (10 "
       "by 10) it lies within double precision, found -1e+307"},
      {[](Model& m, Solver&) { m.delx[2] = 0; }, "width of column 3 must be above 0, found 0"},
      {[](Model& m, Solver&) { m.dely[1] = -5; }, "height of row 2 must be above 0, found -5"},
      {[](Model&, Solver& s) { s.precond = 2; }, "solver.dat, line 4: preconditioner 2 is outside 0..1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Model m = linear_model();
    Solver solver;
    c.change(m, solver);
    ModelRun run;
    run_model(run, m, solver);
    EXPECT_EQ(run.result.status, 2);
    EXPECT_NE(run.result.err.find(c.message), std::string::npos) << run.result.err;
    EXPECT_FALSE(std::filesystem::exists(run.dir / "model.dat.HVT"));
  }
}

// A steady model may have a period of length 0: its storage terms are 0. (With tmult -1
// and two steps the first step's length would be 0 * 2 / 0, not a number: an input error.)
TEST(FlowrunSteady, PeriodOfLengthZero) {
  Model m = linear_model();
  m.period_len = {0};
  ModelRun run;
  run_model(run, m, Solver());
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  FlowField field(run.field());
  EXPECT_NEAR(field.head(3, 1), 16.0, 1e-8);
  EXPECT_EQ(field.value(field.after_wells_grid_start(4), 1, 1), 0.0);
}

// Values near the limits of double precision that the conductances, the sources or the
// solver's sums cannot hold made every head not a number, and the run went on to the end
// with status 0. Once a step's heads are not finite the run stops, with one line on
// standard error naming the step and the likely cause; the result files end with the step
// before. Two steady periods of two steps each.
TEST(FlowrunErrors, HeadsThatAreNotFiniteStopTheRun) {
  const std::string conductances =
      "the heads are not finite (the conductances lie beyond double precision: "
      "transmissivities or conductivities, saturated thicknesses, cell widths or the "
      "anisotropy factor too large for them)";
  const std::string too_large =
      "the heads are not finite (the heads or sources are too large for the conductances: the "
      "heads or the solver's sums lie beyond double precision)";
  const std::string first_step = "; the run stops before its result files hold a time step\n";
  struct Case {
    const char* what;
    std::function<void(Model&)> change;
    std::string err;
    std::size_t hydrograph_lines;  // header and initial line: 8
    int fields;                    // flow-field files written
  };
  const Case cases[] = {
      {"transmissivities", [](Model& m) { m.transm = Grid(6, 3, 1e308); },
       "flowrun: stress period 1, time step 1: " + conductances + first_step, 8, 0},
      {"anisotropy", [](Model& m) { m.aniso = 1e308; },
       "flowrun: stress period 1, time step 1: " + conductances + first_step, 8, 0},
      {"initial heads", [](Model& m) { m.head(3, 2) = 1e308; },
       "flowrun: stress period 1, time step 1: " + too_large + first_step, 8, 0},
      {"a well of the second period", [](Model& m) { m.wells.push_back({3, 2, {0, -1e308}}); },
       "flowrun: stress period 2, time step 1: " + too_large +
           "; the run stops, its result files ending with the time step before\n",
       10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = linear_model();
    m.nper = 2;
    m.nstep = 2;
    m.period_len = {1, 1};
    c.change(m);
    ModelRun run;
    run_model(run, m, Solver());
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, c.err);
    EXPECT_NE(run.result.out.find("FAILED TO CONVERGE! SAVE THE RESULT AND STOP EXECUTION"),
              std::string::npos);
    EXPECT_EQ(lines(run.file("model.dat.HVT")).size(), c.hydrograph_lines);
    EXPECT_EQ(std::filesystem::exists(run.dir / "model.dat.1"), c.fields >= 1);
    EXPECT_FALSE(std::filesystem::exists(run.dir / "model.dat.2"));
    if (c.fields >= 1) {
      EXPECT_EQ(run.field().find("NaN"), std::string::npos);
    }
  }
}

// Without a solver-control file no outer iteration runs: a model of one period stops after
// writing its flow-field file, saying so on the error stream too; a model of several
// periods goes on.
TEST(FlowrunErrors, SolverFailure) {
  ModelRun one;
  Model m = linear_model();
  test::write_file(one.dir / "names.dat", names_file);
  test::write_file(one.dir / "model.dat", m.text());
  one.result = test::run_program("flowrun", one.dir.path(), "names.dat\n");
  EXPECT_EQ(one.result.status, 1);
  EXPECT_NE(one.result.out.find("\r\x1b[18;9H FAILED TO CONVERGE! SAVE THE RESULT AND STOP"
                                " EXECUTION\n"),
            std::string::npos);
  EXPECT_EQ(one.result.err.substr(0, one.result.err.find('\n') + 1),
            "flowrun: stress period 1, time step 1: the solve did not converge, as the maximum "
            "number of outer iterations is 0; a model of one stress period stops here, with the "
            "flow field of the last iteration in model.dat.1\n");
  EXPECT_EQ(lines(one.file("model.dat.HVT")).size(), 8u);
  // No conductance was ever computed, so every cell counts as conducting nothing.
  EXPECT_EQ(FlowField(one.field()).head(2, 1), -9999.0);
  EXPECT_EQ(one.file("proto.out"), "Period=  1 STEP=   1\n");

  ModelRun two;
  m.nper = 2;
  m.period_len = {1, 1};
  test::write_file(two.dir / "names.dat", names_file);
  test::write_file(two.dir / "model.dat", m.text());
  two.result = test::run_program("flowrun", two.dir.path(), "names.dat\n");
  EXPECT_EQ(two.result.status, 0);
  EXPECT_NE(two.result.out.find("FAILED TO CONVERGE! SAVE THE RESULT AND CONTINUE EXECUTION"),
            std::string::npos);
  EXPECT_EQ(lines(two.file("model.dat.HVT")).size(), 10u);
  EXPECT_TRUE(std::filesystem::exists(two.dir / "model.dat.2"));
}

// The warning of a model of one period of one step, the only one with observation results,
// run without its observation file.
const std::string no_observation_file =
    "flowrun: obs.dat: the file does not exist, so the observation-result file obs.out stays "
    "empty; name an observation file that can be read on line 3 of names.dat\n";

// A run with a plausible mistake in its input, and one without it: their console output,
// result files and exit status are the same, and only the first warns.
struct Compared {
  test::RunResult result;
  std::map<std::string, std::string> files;
};

Compared run_with(const Model& model, const std::optional<std::string>& solver,
                  const std::optional<std::string>& observations) {
  test::TempDir dir;
  test::write_file(dir / "names.dat", names_file);
  test::write_file(dir / "model.dat", model.text());
  if (solver) test::write_file(dir / "solver.dat", *solver);
  if (observations) test::write_file(dir / "obs.dat", *observations);
  Compared c;
  c.result = test::run_program("flowrun", dir.path(), "names.dat\n");
  c.files = test::files_of(dir.path(), {"names.dat", "model.dat", "solver.dat", "obs.dat"});
  return c;
}

void expect_same_run(const Compared& run, const Compared& reference) {
  EXPECT_EQ(run.result.status, reference.result.status);
  EXPECT_EQ(run.result.out, reference.result.out);
  EXPECT_EQ(run.files, reference.files);
}

// Observation files that end before their end, or hold more than 200 points, and points
// that get no head. A file that ends in blank lines or without a final newline is read
// without a word. Cell (3, 2) is inactive; the points A and B get heads.
TEST(FlowrunWarnings, ObservationFiles) {
  Model m = linear_model();
  m.transm(3, 2) = 0;
  const std::string good = "A 10 20 1\nB 40 12 1\n";
  std::string many, two_hundred;
  for (int k = 1; k <= 200; ++k) two_hundred += "A 10 20 1\n";
  many = two_hundred + "A 10 20 1\n";
  struct Case {
    const char* what;
    std::string observations;
    std::optional<std::string> reference;  // the same input without the mistake
    std::string warnings;
  };
  const Case cases[] = {
      {"bad record", "A 10 20 1\nB 40 12 x\nC 40 20 1\n", std::nullopt,
       "flowrun: obs.dat, line 2: expected a real number (observed head), found \"x\"; the "
       "observation list ends there with the 1 point read before it\n"
       "flowrun: obs.dat: no observation results are written, as the file has a record that "
       "cannot be read\n"},
      {"record cut short by the end of the file", good + "C 40\n", good,
       "flowrun: obs.dat, line 4: unexpected end of file, expected a real number (observation "
       "y); the observation list ends there with the 2 points read before it\n"},
      {"blank lines at the end", good + "\n   \n\n", good, ""},
      // Names are kept in 10 characters; a quoted name may hold blanks, and the blanks
      // that pad a name are no part of it.
      {"names cut to 10 characters",
       "Piezometer_North_12 10 20 1\n'Piezometer North 13' 40 12 1\n'Piezometer   ' 10 20 1\n",
       "Piezometer 10 20 1\nPiezometer 40 12 1\nPiezometer 10 20 1\n",
       "flowrun: obs.dat, line 1: point name \"Piezometer_North_12\" is kept in 10 characters, "
       "as \"Piezometer\"\n"
       "flowrun: obs.dat, line 2: point name \"Piezometer North 13\" is kept in 10 characters, "
       "as \"Piezometer\"\n"},
      {"no newline at the end", good.substr(0, good.size() - 1), good, ""},
      {"more than 200 points", many, two_hundred,
       "flowrun: obs.dat: more than 200 observation points; only the first 200 are read\n"},
      {"points without a head", "A 10 20 1\nout 2 20 1\nB 40 12 1\nnear 27 12 1\n", good,
       "flowrun: observation point 2 (out, x 2, y 20) is left out: it lies outside the model "
       "or in the outer half of a border cell\n"
       "flowrun: observation point 4 (near, x 27, y 12) is left out: a cell around it has no "
       "head (inactive or dry)\n"},
  };
  const std::string solver = Solver().text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Compared run = run_with(m, solver, c.observations);
    const Compared reference = run_with(m, solver, c.reference);
    ASSERT_EQ(run.result.status, 0);
    EXPECT_EQ(run.result.err, c.warnings);
    EXPECT_EQ(reference.result.err, c.reference ? "" : no_observation_file);
    expect_same_run(run, reference);
  }
  const std::vector<std::string> results = lines(run_with(m, solver, good).files.at("obs.out"));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].substr(0, 37), "  A         ,    10.000000,    20.000");
  EXPECT_EQ(results[1].substr(0, 37), "  B         ,    40.000000,    12.000");
}

// Without a solver-control file every setting stays 0, exactly as with a file of zeros:
// a model of one period stops at its first step, a model of two periods goes on and says
// at the end how many steps failed.
TEST(FlowrunWarnings, SolverControlFileMissing) {
  const std::string missing =
      "flowrun: solver.dat: the file does not exist; without its settings no time step "
      "converges\n";
  const std::string failed =
      "flowrun: 2 of 2 time steps did not converge; the run went on with their last heads\n";
  const std::string stop =
      "flowrun: stress period 1, time step 1: the solve did not converge, as the maximum "
      "number of outer iterations is 0; a model of one stress period stops here, with the flow "
      "field of the last iteration in model.dat.1\n";
  Model one = linear_model(), two = linear_model();
  two.nper = 2;
  two.period_len = {1, 1};
  const std::string zeros = "0\n0\n0\n0\n0\n";
  const struct {
    const Model& model;
    int status;
    std::string warnings, reference_warnings;
  } cases[] = {{one, 1, stop + missing + no_observation_file, stop + no_observation_file},
               {two, 0, missing + failed, failed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model.nper);
    const Compared run = run_with(c.model, std::nullopt, std::nullopt);
    const Compared reference = run_with(c.model, zeros, std::nullopt);
    EXPECT_EQ(run.result.status, c.status);
    EXPECT_EQ(run.result.err, c.warnings);
    EXPECT_EQ(reference.result.err, c.reference_warnings);
    expect_same_run(run, reference);
  }
  EXPECT_EQ(run_with(two, Solver().text(), std::nullopt).result.err, "");
}

// A negative storage term makes a pivot change its sign: the run ends with the message.
TEST(FlowrunErrors, CholeskyPivotOfWrongSign) {
  Model m = linear_model();
  m.mode = 1;
  m.storage(3, 2) = -0.9;
  m.period_len = {0.001};
  Solver solver;
  solver.precond = 1;
  ModelRun run;
  run_model(run, m, solver);
  EXPECT_EQ(run.result.status, 1);
  EXPECT_NE(run.result.out.find(
                "\n\n\n CHOLESKY DIAGONAL LESS THAN ZERO --                 EXECUTION TERMINATED"
                " (MATRIX NOT DIAGONALLY DOMINANT))\n"),
            std::string::npos)
      << run.result.out;
  EXPECT_EQ(run.result.err,
            "Press Enter to Continue.\n"
            "flowrun: stress period 1, time step 1: the incomplete Cholesky factorisation met a "
            "pivot of the wrong sign (the matrix is not diagonally dominant); the run stops\n" +
                no_observation_file);
}

// Outer iterations of one inner iteration each (max_inner 0 gives two) end when the head
// change of an outer iteration meets the criterion.
TEST(FlowrunFiles, ProtocolConvergenceLines) {
  Solver solver;
  solver.max_inner = -1;
  solver.head_crit = 1e-3;
  ModelRun run;
  run_model(run, linear_model(), solver);
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string protocol = run.file("proto.out");
  const bool by_max = protocol.find("\n Convergence is reached.\n >>>MAX DELTA H < CRITERION\n") !=
                      std::string::npos;
  const bool by_sum = protocol.find("\n Convergence is reached\n SUM OF DELTA H < CRITERION*10*NNode\n"
                                    " NNode is the number of nodes\n") != std::string::npos;
  EXPECT_TRUE(by_max || by_sum) << protocol;
  EXPECT_NE(protocol.find("ITERATION=  3\n"), std::string::npos) << protocol;
}

}  // namespace
