// End-to-end tests of transrun: models written by the test, run through the program, and
// their result files compared with values worked out independently (by hand, from a
// conservation law or from the analytical solution of 1D advection-dispersion).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

// A transport model as the program reads it. Reals are written so that they read back as
// the same single-precision values.
struct Model {
  template <class T>
  struct Cells {
    int nx = 0;
    std::vector<T> v;
    T& operator()(int i, int j) { return v[(j - 1) * nx + (i - 1)]; }
    T operator()(int i, int j) const { return v[(j - 1) * nx + (i - 1)]; }
  };

  Model(int columns, int rows) : nx(columns), ny(rows) {
    delx.assign(nx, 1.0f);
    dely.assign(ny, 1.0f);
    for (auto* g : {&flag, &tflag}) *g = {nx, std::vector<int>(nx * ny, 1)};
    for (auto* g : {&conc, &mass_in, &qx, &qy, &src_conc}) *g = {nx, std::vector<float>(nx * ny, 0)};
    thickness = {nx, std::vector<float>(nx * ny, 1)};
    porosity = {nx, std::vector<float>(nx * ny, 0.25f)};
  }

  std::string title = "test model";
  float alpha_l = 0, alpha_t = 0, diff_coef = 0, decay_rate = 0, retard = 1;
  float total_time = 1, step_ctrl = 0;
  int weighting = 1;
  std::array<std::array<int, 2>, 3> btc = {{{1, 1}, {1, 1}, {1, 1}}};
  int nx, ny;
  std::vector<float> delx, dely;
  Cells<int> flag, tflag;
  Cells<float> conc, mass_in, thickness, porosity, qx, qy, src_conc;

  std::string text() const {
    std::ostringstream out;
    out << title << '\n';
    for (float v : {alpha_l, alpha_t, diff_coef, decay_rate, retard, total_time, step_ctrl}) {
      out << real(v) << '\n';
    }
    out << weighting << '\n';
    for (const auto& cell : btc) out << cell[0] << '\n' << cell[1] << '\n';
    out << nx << '\n' << ny << '\n';
    for (float v : delx) out << real(v) << '\n';
    for (float v : dely) out << real(v) << '\n';
    grid(out, flag);
    for (const auto* g : {&conc, &mass_in, &thickness, &porosity, &qx, &qy, &src_conc}) grid(out, *g);
    grid(out, tflag);
    return out.str();
  }

  static std::string real(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
  }
  template <class T>
  void grid(std::ostringstream& out, const Cells<T>& g) const {
    for (int j = 1; j <= ny; ++j) {
      for (int i = 1; i <= nx; ++i) {
        if constexpr (std::is_same_v<T, float>) {
          out << (i > 1 ? " " : "") << real(g(i, j));
        } else {
          out << (i > 1 ? " " : "") << g(i, j);
        }
      }
      out << '\n';
    }
  }
};

std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> values;
  std::string token;
  while (in >> token) values.push_back(std::stod(token));
  return values;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct ConcFile {
  double time = 0;
  int nx = 0, ny = 0;
  std::vector<double> conc;  // row by row
  double at(int i, int j) const { return conc[(j - 1) * nx + (i - 1)]; }
};

ConcFile parse_conc(const std::string& text) {
  const auto rows = lines(text);
  EXPECT_EQ(rows.at(0), " ZEBDATA-4");
  ConcFile f;
  f.time = std::stod(rows.at(1));
  f.nx = std::stoi(rows.at(2));
  f.ny = std::stoi(rows.at(3));
  for (int j = 0; j < f.ny; ++j) {
    for (double v : numbers(rows.at(4 + f.nx + f.ny + j))) f.conc.push_back(v);
  }
  return f;
}

struct Outcome {
  test::RunResult run;
  std::string btc;   // empty when not written
  std::string conc;
  bool btc_written = false, conc_written = false;

  std::vector<std::array<double, 4>> btc_steps() const {
    std::vector<std::array<double, 4>> steps;
    const auto rows = lines(btc);
    for (std::size_t k = 4; k < rows.size(); ++k) {
      const auto v = numbers(rows[k]);
      steps.push_back({v.at(0), v.at(1), v.at(2), v.at(3)});
    }
    return steps;
  }
  // A value the panel shows after its label.
  double panel(const std::string& label) const {
    const auto at = run.out.rfind(label);
    EXPECT_NE(at, std::string::npos) << label;
    if (at == std::string::npos) return NAN;
    return std::stod(run.out.substr(at + label.size()));
  }
  double dt() const { return panel("TIME INCREMENT .......[D]: "); }
  double nsteps() const { return panel("NUMBER OF TIME STEPS ....: "); }
};

Outcome run_text(const std::string& model_text, const std::string& answers = "names.txt\n") {
  test::TempDir dir;
  test::write_file(dir / "model.dat", model_text);
  test::write_file(dir / "names.txt", "model.dat\nbtc.dat\nconc.dat\n");
  Outcome o;
  o.run = test::run_program("transrun", dir.path(), answers);
  o.btc_written = std::filesystem::exists(dir / "btc.dat");
  o.conc_written = std::filesystem::exists(dir / "conc.dat");
  if (o.btc_written) o.btc = test::read_file(dir / "btc.dat");
  if (o.conc_written) o.conc = test::read_file(dir / "conc.dat");
  return o;
}

Outcome run_model(const Model& m) { return run_text(m.text()); }

// Pore volume times concentration, summed over the transport cells.
double solute_mass(const Model& m, const ConcFile& f) {
  double mass = 0;
  for (int j = 1; j <= m.ny; ++j) {
    for (int i = 1; i <= m.nx; ++i) {
      mass += f.at(i, j) * m.porosity(i, j) * m.delx[i - 1] * m.dely[j - 1] * m.thickness(i, j);
    }
  }
  return mass;
}

double initial_mass(const Model& m) {
  ConcFile f{0, m.nx, m.ny, {}};
  for (int j = 1; j <= m.ny; ++j) {
    for (int i = 1; i <= m.nx; ++i) f.conc.push_back(m.conc(i, j));
  }
  return solute_mass(m, f);
}

// ---------------------------------------------------------------------------------------
// Exact file layouts, worked out by hand.

// Two cells with flow from the first into the second and a third outside transport. The
// discharge 2^-17 per second is 675/1024 per day and every value below is exact.
Model two_cell_model() {
  Model m(3, 1);
  m.total_time = 1;
  m.step_ctrl = -0.5f;
  m.btc = {{{2, 1}, {1, 1}, {0, 0}}};
  m.delx = {1, 1, 2};
  m.porosity = {3, {0.5f, 0.5f, 0}};  // the cell outside transport may hold zeros
  m.qx = {3, {7.62939453125e-06f, 0, 0}};
  m.conc = {3, {1, 0, 7}};
  m.src_conc = {3, {0.5f, 0, 0}};
  m.mass_in = {3, {0, 0, 2.5f}};
  m.flag = {3, {1, 1, 0}};
  m.tflag = {3, {1, 1, 0}};
  return m;
}

// Its fixed step of 0.5 days is longer than the advection limit: half of
// R n dx dy / (q dy) = 0.5 / (675/1024) days, in single precision.
const std::string two_cell_step_warning =
    "transrun: model.dat: the fixed time step of 0.5 days is longer than the stability limit "
    "of 0.37925926 days (the advection limit of cell (1, 1)); the run goes on with the fixed "
    "step\n";

TEST(TransrunFiles, BreakthroughAndConcentrationLayoutsByHand) {
  const Outcome o = run_model(two_cell_model());
  ASSERT_EQ(o.run.status, 0) << o.run.err;
  // Face flow Q = 675/1024 per day; dt / V = 1. Step 1: c1 = 1 - Q + Q/2 (the source
  // refills the outflow at 0.5), c2 = Q. Step 2: c1 = c1 (1 - Q) + Q/2 = 1170377/2^21,
  // c2 = c2 + Q (c1 - c2) = 1397925/2^21.
  EXPECT_EQ(o.btc,
            " ZEBDATA-3\n"
            " 2 1\n"
            " 1 1\n"
            " 0 0\n"
            "  0.4320000000E+05    0.6591796875E+00    0.6704101562E+00    0.0000000000E+00  \n"
            "  0.8640000000E+05    0.6665825844E+00    0.5580792427E+00    0.0000000000E+00  \n");
  EXPECT_EQ(o.conc,
            " ZEBDATA-4\n"
            " 1.00000000\n"
            " 3\n"
            " 1\n"
            " 1.00000000\n"
            " 1.00000000\n"
            " 2.00000000\n"
            " 1.00000000\n"
            " 0.558079243 0.666582584 -9999.00000\n"
            " 1 1 0\n"
            " 0.00000000E+00 0.00000000E+00 2.50000000\n");
}

TEST(TransrunFiles, NoStepsGiveTheHeaderAndTheInitialConcentrations) {
  Model m = two_cell_model();
  m.step_ctrl = -25;  // more than twice the simulated period
  m.total_time = 10;
  const Outcome o = run_model(m);
  ASSERT_EQ(o.run.status, 0) << o.run.err;
  EXPECT_EQ(o.nsteps(), 0);
  EXPECT_EQ(o.btc, " ZEBDATA-3\n 2 1\n 1 1\n 0 0\n");
  EXPECT_EQ(lines(o.conc).at(1), " 0.00000000E+00");
  EXPECT_EQ(lines(o.conc).at(8), " 1.00000000 0.00000000E+00 -9999.00000");
  EXPECT_EQ(o.run.out.find("SIMULATION TIME"), std::string::npos);
}

TEST(TransrunFiles, SimulatedTimeIsARunningSingleSum) {
  Model m = two_cell_model();
  m.step_ctrl = -0.1f;
  m.total_time = 3;
  const Outcome o = run_model(m);
  ASSERT_EQ(o.run.status, 0) << o.run.err;
  const auto steps = o.btc_steps();
  ASSERT_EQ(steps.size(), 30u);
  float sim_time = 0;
  for (const auto& step : steps) {
    sim_time = static_cast<float>(static_cast<double>(sim_time) + 0.1f);
    const float seconds = static_cast<float>(sim_time * 86400.0);
    EXPECT_NEAR(step[0], seconds, std::abs(seconds) * 1e-9);  // 10 digits written
  }
  EXPECT_EQ(lines(o.conc).at(1), " " + Model::real(sim_time).substr(0, 10));
}

// ---------------------------------------------------------------------------------------
// Conservation laws.

// A closed 8 by 7 domain with a circulating flow derived from a stream function on the
// cell corners, zero on and next to the edges. Face flows come out exact, so every cell's
// net outflow is exactly 0; dispersion (with cross terms) and advection only move solute.
Model circulation_model() {
  const int nx = 8, ny = 7;
  Model m(nx, ny);
  m.alpha_l = 2;
  m.alpha_t = 0.5f;
  m.diff_coef = 0.01f;
  m.retard = 1.5f;
  m.total_time = 20;
  m.delx = {4, 8, 4, 4, 8, 4, 4, 8};
  m.dely = {8, 4, 4, 8, 4, 8, 4};
  const float thickness = 2;
  auto psi = [&](int a, int b) {  // corner below-right of cell (a, b)
    if (a < 2 || a > nx - 2 || b < 2 || b > ny - 2) return 0;
    return (a - 1) * (nx - 1 - a) * (b - 1) * (ny - 1 - b);
  };
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      // Discharge per second whose face flow per day is (psi difference) * 675 / 512.
      m.qx(i, j) = std::ldexp(static_cast<float>(psi(i, j) - psi(i, j - 1)), -16) /
                   (m.dely[j - 1] * thickness);
      m.qy(i, j) = -std::ldexp(static_cast<float>(psi(i, j) - psi(i - 1, j)), -16) /
                   (m.delx[i - 1] * thickness);
      m.thickness(i, j) = thickness;
      m.porosity(i, j) = 0.2f + 0.05f * ((i + 2 * j) % 4);
      m.conc(i, j) = static_cast<float>((i * 7 + j * 3) % 11);
    }
  }
  return m;
}

TEST(TransrunConservation, ClosedDomainKeepsItsMass) {
  for (int weighting : {1, 2}) {
    SCOPED_TRACE(weighting);
    Model m = circulation_model();
    m.weighting = weighting;
    const Outcome o = run_model(m);
    ASSERT_EQ(o.run.status, 0) << o.run.err;
    ASSERT_GT(o.nsteps(), 50);
    const ConcFile f = parse_conc(o.conc);
    const double before = initial_mass(m);
    EXPECT_NEAR(solute_mass(m, f), before, before * 2e-6);
    // The solute did move.
    EXPECT_GT(std::abs(f.at(4, 4) - m.conc(4, 4)), 0.1);
  }
}

TEST(TransrunConservation, DecayRemovesTheExplicitFactorPerStep) {
  Model m = circulation_model();
  m.decay_rate = 0.05f;
  m.step_ctrl = -0.05f;
  m.total_time = 10;
  const Outcome o = run_model(m);
  ASSERT_EQ(o.run.status, 0) << o.run.err;
  ASSERT_EQ(o.nsteps(), 200);
  const double factor = 1 - static_cast<double>(0.05f) * 0.05f;
  const double expected = initial_mass(m) * std::pow(factor, 200);
  EXPECT_NEAR(solute_mass(m, parse_conc(o.conc)), expected, expected * 2e-6);
}

// Every cell updated, uniform concentration, sources at that concentration and no water
// entering across the edges: nothing changes, whatever the flows.
TEST(TransrunConservation, UniformConcentrationStaysUniform) {
  struct Case {
    int weighting;
    bool edge_outflow;  // central weighting takes half the edge cell's value at an edge
  };
  for (const Case c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
    SCOPED_TRACE(c.weighting);
    Model m(6, 5);
    m.weighting = c.weighting;
    m.alpha_l = 3;
    m.alpha_t = 1;
    m.diff_coef = 0.1f;
    m.total_time = 30;
    unsigned seed = 12345;
    auto next = [&] {  // a fixed sequence in -1..1
      seed = seed * 1103515245u + 12345u;
      return static_cast<float>((seed >> 8) % 2001) / 1000.0f - 1.0f;
    };
    for (int j = 1; j <= m.ny; ++j) {
      for (int i = 1; i <= m.nx; ++i) {
        m.qx(i, j) = 1e-5f * next();
        m.qy(i, j) = 1e-5f * next();
        if (i == m.nx) m.qx(i, j) = c.edge_outflow ? std::abs(m.qx(i, j)) : 0;
        if (j == m.ny) m.qy(i, j) = c.edge_outflow ? std::abs(m.qy(i, j)) : 0;
        m.conc(i, j) = 3;
        m.src_conc(i, j) = 3;
        m.thickness(i, j) = 10 + 5 * next();
        m.porosity(i, j) = 0.3f + 0.1f * next();
      }
    }
    const Outcome o = run_model(m);
    ASSERT_EQ(o.run.status, 0) << o.run.err;
    ASSERT_GT(o.nsteps(), 10);
    for (double v : parse_conc(o.conc).conc) EXPECT_NEAR(v, 3, 3e-5);
  }
}

// ---------------------------------------------------------------------------------------
// A column of 60 cells with a fixed concentration 1 in the first cell and a pore velocity
// of 1 per day, dispersivity 1, central weighting and a small time step, against the
// solution of Ogata and Banks for a constant-concentration inlet at the first cell centre.
TEST(TransrunAnalytical, OneDimensionalColumnFollowsTheErfcSolution) {
  Model m(60, 1);
  m.alpha_l = 1;
  m.weighting = 2;
  m.step_ctrl = 0.01f;
  m.total_time = 20;
  m.btc = {{{11, 1}, {16, 1}, {21, 1}}};
  const double porosity = 0.25, velocity = 1, dispersion = 1;
  for (int i = 1; i <= m.nx; ++i) {
    m.qx(i, 1) = static_cast<float>(porosity * velocity / 86400);
  }
  m.flag(1, 1) = -1;
  m.conc(1, 1) = 1;
  const Outcome o = run_model(m);
  ASSERT_EQ(o.run.status, 0) << o.run.err;
  const auto steps = o.btc_steps();
  ASSERT_EQ(steps.size(), 2000u);
  auto exact = [&](double x, double t) {
    const double s = 2 * std::sqrt(dispersion * t);
    return 0.5 * (std::erfc((x - velocity * t) / s) +
                  std::exp(velocity * x / dispersion) * std::erfc((x + velocity * t) / s));
  };
  for (std::size_t k = 199; k < steps.size(); k += 200) {
    const double t = steps[k][0] / 86400;
    SCOPED_TRACE(t);
    EXPECT_NEAR(steps[k][1], exact(10, t), 0.01);
    EXPECT_NEAR(steps[k][2], exact(15, t), 0.01);
    EXPECT_NEAR(steps[k][3], exact(20, t), 0.01);
  }
}


// ---------------------------------------------------------------------------------------
// Time step and number of steps, through the panel and the breakthrough file.

// Two unit cells of porosity 0.25 with a face flow q = 675/1024 per day from the first
// into the second, and none across the edges; no dispersion. Limits by hand: advection
// R * 0.25 / q (halved), net outflow and inflow 0.25 / q (not halved).
Model limit_model(float retard) {
  Model m(2, 1);
  m.retard = retard;
  m.total_time = 3;
  m.qx(1, 1) = 7.62939453125e-06f;
  return m;
}

Model inactive_row_model() {
  Model m(2, 2);
  m.alpha_l = 1;
  m.alpha_t = 0.5f;
  m.total_time = 3;
  m.qx(1, 2) = 7.62939453125e-06f;
  for (int i = 1; i <= 2; ++i) {
    m.flag(i, 1) = m.tflag(i, 1) = 0;
    m.porosity(i, 1) = 0;
    m.thickness(i, 1) = 0;
  }
  return m;
}

TEST(TransrunTimeStep, RulesOfTheStepAndItsCount) {
  const double q = 675.0 / 1024;
  struct Case {
    const char* what;
    Model model;
    double dt;
  };
  auto with = [](Model m, auto change) {
    change(m);
    return m;
  };
  const std::vector<Case> cases = {
      {"unhalved net-flow limit below the halved advection limit", limit_model(3), 0.25 / q},
      {"halved advection limit decides", limit_model(1), 0.5 * 0.25 / q},
      {"control above the limit", with(limit_model(3), [](Model& m) { m.step_ctrl = 10; }),
       0.25 / q},
      {"control below the limit", with(limit_model(3), [](Model& m) { m.step_ctrl = 0.1f; }),
       0.1f},
      {"fixed step whatever the limits",
       with(limit_model(3), [](Model& m) { m.step_ctrl = -0.03125f; }), 0.03125},
      {"decay limit", with(limit_model(3), [](Model& m) { m.decay_rate = 5; }), 0.2f},
      {"no flow, no diffusion, no decay: half of 100000 days",
       with(limit_model(3), [](Model& m) { m.qx(1, 1) = 0; }), 50000},
      // Dispersivity 5 over cells of width 1, no transverse dispersion: dxx = 5 q, dyy = 0;
      // the dispersion limit 0.5 * 0.25 / (5 q) still holds, halved.
      {"one row with longitudinal dispersion only",
       with(limit_model(1), [](Model& m) { m.alpha_l = 5; }), 0.5 * 0.125 / (5 * q)},
      // Row 1 inactive with porosity 0, row 2 flowing: the inactive cells see the mean
      // flow of row 2 at their lower faces and get limits of 0, which do not count. In
      // row 2: dxx = q, dyy = 0.125 q at the first cell, which decides.
      {"inactive cells without porosity beside the flow", inactive_row_model(),
       0.5 * 0.125 / (1.125 * q)},
      {"pure diffusion: dxx = dyy = 0.02 * 0.25",
       with(limit_model(1), [](Model& m) { m.qx(1, 1) = 0; m.diff_coef = 0.02f; }),
       0.5 * 0.5 * 0.25 / (0.02 * 0.25 * 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = run_model(c.model);
    ASSERT_EQ(o.run.status, 0) << o.run.err;
    const float dt = static_cast<float>(c.dt);
    EXPECT_NEAR(o.dt(), dt, dt * 1e-7);
    const int nsteps = static_cast<int>(3.0 / dt + 0.5);
    EXPECT_EQ(o.nsteps(), nsteps);
    EXPECT_EQ(o.btc_steps().size(), static_cast<std::size_t>(nsteps));
  }
}

TEST(TransrunTimeStep, CountRoundsTheRatioToTheNearestWhole) {
  const std::pair<float, int> cases[] = {{4, 3}, {3, 3}, {25, 0}, {6.6f, 2}};
  for (const auto& [dt, nsteps] : cases) {
    SCOPED_TRACE(dt);
    Model m = limit_model(1);
    m.total_time = 10;
    m.step_ctrl = -dt;
    const Outcome o = run_model(m);
    ASSERT_EQ(o.run.status, 0) << o.run.err;
    EXPECT_EQ(o.nsteps(), nsteps);
    EXPECT_EQ(o.btc_steps().size(), static_cast<std::size_t>(nsteps));
  }
}

// A negative simulated period gives no steps, however many times the fixed step it spans:
// the run is that of a period of 0 days.
TEST(TransrunTimeStep, NegativePeriodGivesNoSteps) {
  Model m = limit_model(1);
  m.conc(1, 1) = 1;
  m.step_ctrl = -1e-6f;
  m.total_time = 0;
  const Outcome none = run_model(m);
  m.total_time = -1e4f;
  const Outcome negative = run_model(m);
  EXPECT_EQ(negative.run.status, 0);
  EXPECT_EQ(negative.run.err, "");
  EXPECT_EQ(negative.nsteps(), 0);
  EXPECT_EQ(negative.run.out, none.run.out);
  EXPECT_EQ(negative.btc, none.btc);
  EXPECT_EQ(negative.conc, none.conc);
}

// A fixed step longer than the stability limits that a step of 0 would have taken is
// warned of, naming the limit that decides; the run goes on with the fixed step.
TEST(TransrunWarnings, FixedStepLongerThanTheStabilityLimit) {
  auto with = [](Model m, auto change) {
    change(m);
    return m;
  };
  const std::string goes_on = "; the run goes on with the fixed step\n";
  const struct {
    const char* what;
    Model model;
    std::string warning;
  } cases[] = {
      // Advection 0.25 / q (halved) below the net-flow limit 0.25 / q, q = 675/1024.
      {"advection limit", with(limit_model(1), [](Model& m) { m.step_ctrl = -0.5f; }),
       "transrun: model.dat: the fixed time step of 0.5 days is longer than the stability "
       "limit of 0.18962963 days (the advection limit of cell (1, 1))" + goes_on},
      {"decay limit 1 / 5",
       with(limit_model(3), [](Model& m) { m.decay_rate = 5, m.step_ctrl = -0.5f; }),
       "transrun: model.dat: the fixed time step of 0.5 days is longer than the stability "
       "limit of 0.2 days (the decay limit)" + goes_on},
      // Pure diffusion: half of 0.5 * 0.25 / (0.02 * 0.25 * 2). The simulated time is one
      // step, so that the run ends where it was asked to.
      {"dispersion limit", with(limit_model(1), [](Model& m) {
         m.qx(1, 1) = 0, m.diff_coef = 0.02f, m.step_ctrl = -10, m.total_time = 10;
       }),
       "transrun: model.dat: the fixed time step of 10 days is longer than the stability "
       "limit of 6.25 days (the dispersion limit of cell (1, 1))" + goes_on},
      {"below every limit", with(limit_model(1), [](Model& m) { m.step_ctrl = -0.03125f; }), ""},
      {"no limit at all", with(limit_model(1), [](Model& m) {
         m.qx(1, 1) = 0, m.step_ctrl = -1e6f, m.total_time = 1e6f;
       }),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = run_model(c.model);
    EXPECT_EQ(o.run.status, 0);
    EXPECT_EQ(o.run.err, c.warning);
    EXPECT_EQ(o.dt(), -c.model.step_ctrl);
  }
}

// The unstable run of a step twice the advection limit: its console and result files as
// they were before the warning.
TEST(TransrunWarnings, RunWithTheFixedStepIsUnchanged) {
  Model m = limit_model(1);
  m.conc(1, 1) = 1;
  m.btc = {{{1, 1}, {2, 1}, {1, 1}}};
  m.step_ctrl = -0.5f;
  const Outcome o = run_model(m);
  EXPECT_EQ(o.run.status, 0);
  EXPECT_NE(o.run.err.find("the fixed time step of 0.5 days"), std::string::npos);
  std::string shown = "Enter the name of the name-file: \r\x1b[2J\r\x1b[H"
                      "\r\x1b[9;21H TIME INCREMENT .......[D]:  0.500000000"
                      "\r\x1b[10;21H NUMBER OF TIME STEPS ....:  6";
  for (const char* t : {"0.500000000", "1.00000000", "1.50000000", "2.00000000", "2.50000000",
                        "3.00000000"}) {
    shown += std::string("\r\x1b[13;21H SIMULATION TIME ......[D]:  ") + t;
  }
  EXPECT_EQ(o.run.out, shown + "\n");
  EXPECT_EQ(o.btc,
            " ZEBDATA-3\n 1 1\n 2 1\n 1 1\n"
            "  0.4320000000E+05   -0.3183593750E+00    0.1318359375E+01   -0.3183593750E+00  \n"
            "  0.8640000000E+05    0.1013526917E+00   -0.8394241333E+00    0.1013526917E+00  \n"
            "  0.1296000000E+06   -0.3226658702E-01    0.4008577764E+00   -0.3226658702E-01  \n"
            "  0.1728000000E+06    0.1027236879E-01   -0.1701558083E+00    0.1027236879E-01  \n"
            "  0.2160000000E+06   -0.3270304762E-02    0.6771337241E-01   -0.3270304762E-02  \n"
            "  0.2592000000E+06    0.1041132025E-02   -0.2586862631E-01    0.1041132025E-02  \n");
  EXPECT_EQ(o.conc,
            " ZEBDATA-4\n 3.00000000\n 2\n 1\n 1.00000000\n 1.00000000\n 1.00000000\n"
            " 1.04113203E-03 -2.58686263E-02\n 1 1\n 0.00000000E+00 0.00000000E+00\n");
}

// ---------------------------------------------------------------------------------------
// Input and errors.

TEST(TransrunInput, WrongNameFileIsAskedForAgainOnAClearedScreen) {
  const Outcome o = run_text(two_cell_model().text(), "wrong.txt\nnames.txt\n");
  ASSERT_EQ(o.run.status, 0) << o.run.err;
  EXPECT_EQ(o.run.out,
            "Enter the name of the name-file: \r\x1b[2J\r\x1b[H"
            "\nEnter the name of the name-file: \r\x1b[2J\r\x1b[H"
            "\r\x1b[9;21H TIME INCREMENT .......[D]:  0.500000000"
            "\r\x1b[10;21H NUMBER OF TIME STEPS ....:  2"
            "\r\x1b[13;21H SIMULATION TIME ......[D]:  0.500000000"
            "\r\x1b[13;21H SIMULATION TIME ......[D]:  1.00000000\n");
  // The wrong answer is named at once, below the cleared screen, with the reason.
  EXPECT_EQ(o.run.err, "transrun: wrong.txt: the file does not exist\n" + two_cell_step_warning);
}

// The free-format layout: every read starts on a new line and ignores the rest of its
// last line; a blank first line is passed over by the title read.
TEST(TransrunInput, FreeFormatVariantsReadTheSameModel) {
  const std::string plain = two_cell_model().text();
  const auto plain_lines = lines(plain);
  auto join = [](const std::vector<std::string>& rows, const std::string& end) {
    std::string text;
    for (const auto& row : rows) text += row + end;
    return text;
  };
  std::vector<std::string> commented = plain_lines, split = plain_lines;
  commented[0] = "'two cells' and a comment";
  for (int k = 1; k <= 16; ++k) commented[k] += " 99 a comment";
  const int first_grid_row = 17 + 3 + 1;
  for (int k = first_grid_row; k < first_grid_row + 9; ++k) {
    split[k].replace(split[k].find(' '), 1, "\n");
    split[k] += " 5 5 beyond the row";
  }
  const std::pair<const char*, std::string> variants[] = {
      {"blank first line, title of two words", "\n  my model\n" + join({plain_lines.begin() + 1, plain_lines.end()}, "\n")},
      {"values followed by comments", join(commented, "\n")},
      {"rows split over lines, extra values", join(split, "\n")},
      {"CR LF line ends", join(plain_lines, "\r\n")},
  };
  const Outcome reference = run_text(plain);
  ASSERT_EQ(reference.run.status, 0);
  for (const auto& [what, text] : variants) {
    SCOPED_TRACE(what);
    const Outcome o = run_text(text);
    ASSERT_EQ(o.run.status, 0) << o.run.err;
    EXPECT_EQ(o.btc, reference.btc);
    EXPECT_EQ(o.conc, reference.conc);
  }
}

TEST(TransrunInput, BadModelsStopBeforeAnyResultFile) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  auto model = [](auto change) {
    Model m = two_cell_model();
    change(m);
    return m.text();
  };
  auto replace_line = [](const std::string& text, int line, const std::string& by) {
    auto rows = lines(text);
    rows.at(line - 1) = by;
    std::string out;
    for (const auto& row : rows) out += row + "\n";
    return out;
  };
  const std::string plain = two_cell_model().text();
  const std::vector<Case> cases = {
      {"too many columns", replace_line(plain, 16, "151"),
       "model.dat, line 16: number of columns 151 is outside 1..150"},
      {"no rows", replace_line(plain, 17, "0"),
       "model.dat, line 17: number of rows 0 is outside 1..150"},
      {"breakthrough column beyond the ring", model([](Model& m) { m.btc[1] = {5, 1}; }),
       "model.dat, line 13: breakthrough cell 2 (5, 1) is outside 0..4 by 0..2"},
      {"breakthrough row below 0", model([](Model& m) { m.btc[2] = {1, -1}; }),
       "model.dat, line 15: breakthrough cell 3 (1, -1) is outside 0..4 by 0..2"},
      {"updated cell without porosity", model([](Model& m) { m.porosity(2, 1) = 0; }),
       "model.dat: cell (2, 1) takes part in transport with a porosity of 0"},
      {"updated cell without thickness", model([](Model& m) { m.thickness(1, 1) = 0; }),
       "model.dat: cell (1, 1) takes part in transport with a thickness of 0"},
      {"column of width 0", model([](Model& m) { m.delx[1] = 0; }),
       "model.dat, line 19: width of column 2 must be above 0, found 0"},
      {"row of negative width outside transport", model([](Model& m) {
         m.dely[0] = -10;
         for (int i = 1; i <= m.nx; ++i) m.tflag(i, 1) = 0;
       }),
       "model.dat, line 21: width of row 1 must be above 0, found -10"},
      {"no retardation factor", model([](Model& m) { m.retard = 0; }),
       "model.dat: cell (1, 1) takes part in transport with a retardation factor of 0"},
      {"a limit below the smallest single value gives a step of 0", model([](Model& m) {
         m.porosity(1, 1) = 1e-30f;
         m.qx(1, 1) = 1e17f;
         m.step_ctrl = 0;
       }),
       "model.dat: the time step comes out as 0.00000000E+00 days (the advection limit of "
       "cell (1, 1)); it must be a positive number"},
      {"negative decay gives a negative step", model([](Model& m) {
         m.decay_rate = -0.5f;
         m.step_ctrl = 0;
       }),
       "model.dat: the time step comes out as -2.00000000 days (the decay limit)"},
      {"more steps than a count holds", model([](Model& m) {
         m.step_ctrl = -1e-6f;
         m.total_time = 1e4f;
       }),
       "model.dat: the number of time steps (total time 10000.0000 days / time step "
       "9.99999997E-07 days) is beyond 2147483647"},
      {"a weighting beyond the integers", replace_line(plain, 9, "99999999999"),
       "model.dat, line 9: advection weighting: 99999999999 is beyond the range of an integer "
       "(at most 2147483647)"},
      {"a dispersivity beyond single precision", replace_line(plain, 2, "-1e39"),
       "model.dat, line 2: longitudinal dispersivity: -1e39 is beyond single precision (at "
       "least -3.4e38)"},
      {"text for a number", replace_line(plain, 2, "abc"),
       "model.dat, line 2: expected a real number (longitudinal dispersivity), found \"abc\""},
      {"file ends early", plain.substr(0, plain.rfind("1 1 0")),
       "model.dat, line 30: unexpected end of file, expected an integer (transport flag, row 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = run_text(c.text);
    EXPECT_EQ(o.run.status, 2);
    EXPECT_EQ(o.run.err.rfind("transrun: " + c.message, 0), 0u) << o.run.err;
    EXPECT_FALSE(o.btc_written);
    EXPECT_FALSE(o.conc_written);
  }
}

TEST(TransrunInput, MissingFilesAndTheEndOfTheAnswers) {
  struct Case {
    const char* what;
    std::string names;    // content of names.txt
    std::string answers;
    std::string message;
    std::string before = "";  // warnings before the message
  };
  const std::vector<Case> cases = {
      {"no answer at all", "model.dat\nbtc.dat\nconc.dat\n", "",
       "console answer, line 1: unexpected end of file, expected a line (name of the name-file)"},
      {"answers end after a wrong name", "model.dat\nbtc.dat\nconc.dat\n", "wrong.txt\n",
       "console answer, line 2: unexpected end of file",
       "transrun: wrong.txt: the file does not exist\n"},
      {"control character in the answer", "model.dat\nbtc.dat\nconc.dat\n",
       std::string("names.txt\0\n", 11),
       "console answer, line 1: expected a file name without control characters (name of the "
       "name-file), found \"names.txt\\x00\""},
      {"tab in a file name", "model.dat\nbtc.dat\tx\nconc.dat\n", "names.txt\n",
       "names.txt, line 2: expected a file name without control characters (breakthrough file "
       "name), found \"btc.dat\\x09x\""},
      {"name file of two lines", "model.dat\nbtc.dat\n", "names.txt\n",
       "names.txt, line 3: unexpected end of file, expected a line (concentration file name)"},
      {"missing model file", "nothing.dat\nbtc.dat\nconc.dat\n", "names.txt\n",
       "nothing.dat: the file cannot be opened for reading"},
      {"breakthrough file in a missing folder", "model.dat\nno/btc.dat\nconc.dat\n",
       "names.txt\n", "no/btc.dat: the file cannot be created"},
      {"concentration file in a missing folder", "model.dat\nbtc.dat\nno/conc.dat\n",
       "names.txt\n", "no/conc.dat: the file cannot be created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::write_file(dir / "model.dat", two_cell_model().text());
    test::write_file(dir / "names.txt", c.names);
    const auto run = test::run_program("transrun", dir.path(), c.answers);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind(c.before + "transrun: " + c.message, 0), 0u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "btc.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "conc.dat"));
  }
}

// The largest grid: the ring at column and row 151 is read by every edge cell, and a
// breakthrough cell may lie on it (concentration 0).
TEST(TransrunInput, LargestGridRunsAtCapacity) {
  Model m(150, 150);
  m.alpha_l = 1;
  m.alpha_t = 0.2f;
  m.step_ctrl = -0.1f;
  m.total_time = 0.2f;
  m.btc = {{{150, 150}, {151, 151}, {1, 1}}};
  for (int j = 1; j <= m.ny; ++j) {
    for (int i = 1; i <= m.nx; ++i) {
      m.qx(i, j) = 1e-6f;
      m.qy(i, j) = 1e-6f;
      m.conc(i, j) = 1;
      m.src_conc(i, j) = 1;
    }
  }
  const Outcome o = run_model(m);
  ASSERT_EQ(o.run.status, 0) << o.run.err;
  const auto steps = o.btc_steps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_NEAR(steps[1][1], 1, 1e-6);  // uniform, outflow only at the edges
  EXPECT_EQ(steps[1][2], 0);
  EXPECT_NEAR(steps[1][3], 1, 1e-6);
}

// ---------------------------------------------------------------------------------------
// A fixed model with every feature (variable widths and thicknesses, sources and sinks,
// inflow across an edge, an inactive block, cells outside transport, a fixed cell, mass
// inflow, decay, retardation, cross dispersion), whose results of the straightforward
// implementation are kept: faster code must give them within single-precision rounding.
TEST(TransrunReference, ResultsOfAFixedModelAreKept) {
  test::TempDir dir;
  test::copy_fixture("transrun/reference_model.dat", dir.path());
  test::write_file(dir / "names.txt", "reference_model.dat\nbtc.dat\nconc.dat\n");
  const auto run = test::run_program("transrun", dir.path(), "names.txt\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string data = std::string(GWS_TEST_DATA) + "/transrun/";
  for (const auto& [result, reference] : {std::pair{"btc.dat", "reference_btc.dat"},
                                          std::pair{"conc.dat", "reference_conc.dat"}}) {
    SCOPED_TRACE(result);
    const auto got = lines(test::read_file(dir / result));
    const auto want = lines(test::read_file(data + reference));
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      if (want[k] == " ZEBDATA-3" || want[k] == " ZEBDATA-4") {
        EXPECT_EQ(got[k], want[k]);
        continue;
      }
      const auto g = numbers(got[k]), w = numbers(want[k]);
      ASSERT_EQ(g.size(), w.size()) << "line " << k + 1;
      double scale = 0;
      for (double v : w) scale = std::max(scale, v == -9999.0 ? 0.0 : std::abs(v));
      for (std::size_t n = 0; n < w.size(); ++n) {
        EXPECT_NEAR(g[n], w[n], 1e-6 * scale + 1e-30) << "line " << k + 1 << ", value " << n + 1;
      }
    }
  }
}

}  // namespace
