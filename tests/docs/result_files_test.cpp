// The result-file reference (docs/result-files.md), kept true by the programs. The result
// files of the examples in examples/ are read here by the layouts of the reference, with a
// small reader of this file's own, and checked against what the reference says of them:
// counts and orders, flowrun's water balance of every stress period, the mass in a
// transport model, paramfit's parameters against its protocol, observation results read
// back as an observation file. The excerpts of the reference (blocks "```text <set>/<file>")
// must be what the programs write on the example sets of the input-file reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/docs/example_blocks.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

// ---- Running the examples ----------------------------------------------------------------

// A program run on the files of a folder, in a scratch copy that lives as long as the test
// program, so that every test reads the same run.
struct ProgramRun {
  std::unique_ptr<test::TempDir> dir;
  test::RunResult result;
  fs::path operator/(const std::string& name) const { return *dir / name; }
};

const ProgramRun& run_in_copy(const std::string& key,
                              const std::map<std::string, std::string>& files,
                              const std::string& program) {
  static std::map<std::string, ProgramRun> runs;
  const auto found = runs.find(key);
  if (found != runs.end()) return found->second;
  ProgramRun run{std::make_unique<test::TempDir>(), {}};
  for (const auto& [name, text] : files) test::write_file(*run.dir / name, text);
  run.result = test::run_program(program, run.dir->path(), files.at(program + ".answers"));
  return runs.emplace(key, std::move(run)).first->second;
}

// `program` on the inputs of examples/<example>, with its answers file there.
const ProgramRun& example(const std::string& name, const std::string& program) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(fs::path(GWS_EXAMPLES) / name)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = test::read_file(entry.path());
    }
  }
  const ProgramRun& run = run_in_copy("examples/" + name + "/" + program, files, program);
  EXPECT_EQ(run.result.status, 0) << program << " on examples/" << name << ": " << run.result.err;
  return run;
}

// ---- Reading by the layouts of the reference ---------------------------------------------

std::vector<std::string> lines_of_text(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> lines_of(const fs::path& path) {
  return lines_of_text(test::read_file(path));
}

// Free format: values set off by blanks.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

double number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  EXPECT_TRUE(!text.empty() && *end == '\0') << "not a number: \"" << text << "\"";
  return value;
}

// A free-format record of integers, as the programs write it.
std::string integers_record(std::initializer_list<int> values) {
  std::string record;
  for (int v : values) {
    record += ' ';
    record += std::to_string(v);
  }
  return record;
}

int integer(const std::string& text) {
  EXPECT_TRUE(std::regex_match(text, std::regex("-?[0-9]+"))) << "not an integer: " << text;
  return std::atoi(text.c_str());
}

// Reads records front to back; each record is one line of a known number of values.
class Records {
 public:
  explicit Records(const fs::path& path) : lines_(lines_of(path)), name_(path.filename()) {}

  std::vector<double> reals(std::size_t count) {
    const std::vector<std::string> w = next_words(count);
    std::vector<double> values;
    for (const std::string& s : w) values.push_back(number(s));
    return values;
  }
  double real() { return reals(1).at(0); }
  int integer_record() { return integer(next_words(1).at(0)); }
  std::string text() { return next_words(1).at(0); }

  std::size_t line() const { return next_; }
  bool at_end() const { return next_ == lines_.size(); }

 private:
  std::vector<std::string> next_words(std::size_t count) {
    if (next_ >= lines_.size()) {
      ADD_FAILURE() << name_ << " ends before line " << next_ + 1;
      return std::vector<std::string>(count, "0");
    }
    const std::string& line = lines_[next_++];
    EXPECT_EQ(line.rfind(' ', 0), 0u) << name_ << " line " << next_ << ": no leading blank";
    std::vector<std::string> w = words(line);
    EXPECT_EQ(w.size(), count) << name_ << " line " << next_ << ": " << line;
    w.resize(count, "0");
    return w;
  }

  std::vector<std::string> lines_;
  std::string name_;
  std::size_t next_ = 0;
};

// A grid of cell values, (i, j) from 1: `ny` records of `nx` values, row 1 first.
struct Grid {
  int nx = 0, ny = 0;
  std::vector<double> v;
  double operator()(int i, int j) const { return v[(j - 1) * nx + (i - 1)]; }
};

Grid read_grid(Records& r, int nx, int ny) {
  Grid g{nx, ny, {}};
  for (int j = 1; j <= ny; ++j) {
    for (double x : r.reals(nx)) g.v.push_back(x);
  }
  return g;
}

// `n` widths, one a record, indexed from 1.
std::vector<double> read_widths(Records& r, int n) {
  std::vector<double> widths(1, 0.0);
  for (int k = 1; k <= n; ++k) widths.push_back(r.real());
  return widths;
}

constexpr double missing_head = -9999.0;

struct Well {
  int col = 0, row = 0;
  double rate = 0;
};

// The flow-field file, record by record.
struct FlowField {
  int mode = 0, nx = 0, ny = 0;
  double time = 0, highest = 0, lowest = 0;
  std::vector<double> dx, dy;  // from index 1
  Grid head, qx, qy, thickness;
  std::vector<Well> wells;
  Grid fixed_source, recharge, leakage, storage, from_storage;
  std::size_t lines = 0;
};

FlowField read_flow_field(const fs::path& path) {
  Records r(path);
  FlowField f;
  EXPECT_EQ(r.text(), "ZEBDATA-2");
  f.mode = r.integer_record();
  f.time = r.real();
  f.nx = r.integer_record();
  f.ny = r.integer_record();
  f.highest = r.real();
  f.lowest = r.real();
  f.dx = read_widths(r, f.nx);
  f.dy = read_widths(r, f.ny);
  for (Grid* g : {&f.head, &f.qx, &f.qy, &f.thickness}) *g = read_grid(r, f.nx, f.ny);
  const int nwel = r.integer_record();
  for (int w = 1; w <= nwel; ++w) {
    Well well;
    well.col = r.integer_record();
    well.row = r.integer_record();
    well.rate = r.real();
    f.wells.push_back(well);
  }
  for (Grid* g : {&f.fixed_source, &f.recharge, &f.leakage, &f.storage, &f.from_storage}) {
    *g = read_grid(r, f.nx, f.ny);
  }
  EXPECT_TRUE(r.at_end()) << path.filename() << " goes on after the flow from storage";
  f.lines = r.line();
  return f;
}

// The terms of the water balance of a flow field, in m3/s.
struct Balance {
  double wells = 0, fixed_sources = 0, recharge = 0, leakage = 0, storage = 0, fixed_heads = 0;
  double largest_cell = 0;  // the largest imbalance of a cell
  double sum() const { return wells + fixed_sources + recharge + leakage + storage + fixed_heads; }
  double inflow() const {  // everything that enters, for a scale of the imbalance
    double in = 0;
    for (double t : {wells, fixed_sources, recharge, leakage, storage, fixed_heads}) {
      if (t > 0) in += t;
    }
    return in;
  }
};

// Flow through the face from cell (i, j) to (i+1, j), or to (i, j+1): the discharge times
// the face, as wide as the cell and as thick as the thicknesses weighted by the other
// cell's width.
double flow_x(const FlowField& f, int i, int j) {
  if (i < 1 || i >= f.nx) return 0.0;
  return f.qx(i, j) * f.dy[j] *
         (f.dx[i + 1] * f.thickness(i, j) + f.dx[i] * f.thickness(i + 1, j)) /
         (f.dx[i] + f.dx[i + 1]);
}

double flow_y(const FlowField& f, int i, int j) {
  if (j < 1 || j >= f.ny) return 0.0;
  return f.qy(i, j) * f.dx[i] *
         (f.dy[j + 1] * f.thickness(i, j) + f.dy[j] * f.thickness(i, j + 1)) /
         (f.dy[j] + f.dy[j + 1]);
}

Balance water_balance(const FlowField& f) {
  auto fixed = [&](int i, int j) { return f.storage(i, j) > 1; };
  auto takes_part = [&](int i, int j) {
    return i >= 1 && i <= f.nx && j >= 1 && j <= f.ny && f.head(i, j) != missing_head &&
           !fixed(i, j);
  };
  Balance b;
  for (int j = 1; j <= f.ny; ++j) {
    for (int i = 1; i <= f.nx; ++i) {
      if (!takes_part(i, j)) continue;
      double well = 0;
      for (const Well& w : f.wells) {
        if (w.col == i && w.row == j) well += w.rate;
      }
      // Inflow through the four faces, each with the cell on its other side.
      struct Face {
        int i, j;
        double inflow;
      };
      const Face faces[] = {{i - 1, j, flow_x(f, i - 1, j)},
                            {i + 1, j, -flow_x(f, i, j)},
                            {i, j - 1, flow_y(f, i, j - 1)},
                            {i, j + 1, -flow_y(f, i, j)}};
      double through_faces = 0;
      for (const Face& face : faces) {
        through_faces += face.inflow;
        if (face.i >= 1 && face.i <= f.nx && face.j >= 1 && face.j <= f.ny &&
            fixed(face.i, face.j)) {
          b.fixed_heads += face.inflow;
        }
      }
      const double sources =
          well + f.fixed_source(i, j) + f.recharge(i, j) + f.leakage(i, j) + f.from_storage(i, j);
      b.wells += well;
      b.fixed_sources += f.fixed_source(i, j);
      b.recharge += f.recharge(i, j);
      b.leakage += f.leakage(i, j);
      b.storage += f.from_storage(i, j);
      b.largest_cell = std::max(b.largest_cell, std::fabs(through_faces + sources));
    }
  }
  return b;
}

// A fixed field of `width` characters holding `pattern`, right-aligned.
void expect_field(const std::string& line, std::size_t at, std::size_t width,
                  const std::string& pattern, const std::string& what) {
  ASSERT_LE(at + width, line.size()) << what << ": " << line;
  const std::string field = line.substr(at, width);
  EXPECT_TRUE(std::regex_match(field, std::regex(" *" + pattern)))
      << what << ": \"" << field << "\" in " << line;
}

std::string fraction_form(int digits) {
  return "-?0\\.[0-9]{" + std::to_string(digits) + "}E[+-][0-9]{2}";
}

// ---- flowrun ------------------------------------------------------------------------------

// examples/flowrun/model.dat: three stress periods (90, 120, 150 days) of 4 steps growing by
// 1.5, 30 by 20 cells of 100 m, transmissivity 5e-3 m2/s (1e-3 in a lens), fixed heads in
// column 1, a river in column 22, two wells, recharge 5e-9 m/s times a time series.
struct FlowExample {
  static constexpr int nx = 30, ny = 20, nper = 3, nstep = 4;
  static constexpr double tmult = 1.5, cell = 100.0;
  static constexpr double period_days[nper] = {90.0, 120.0, 150.0};
  static constexpr int hydrograph_cells[3][2] = {{10, 8}, {22, 10}, {28, 18}};
  static constexpr Well wells[2][nper] = {{{10, 8, -0.010}, {10, 8, -0.015}, {10, 8, -0.005}},
                                          {{15, 14, -0.006}, {15, 14, -0.006}, {15, 14, 0.0}}};
  static constexpr double series[5][2] = {{0, 1.5}, {90, 1.0}, {210, 0.2}, {300, 0.8}, {400, 1.2}};
  static constexpr double recharge = 5e-9, storage = 1e-4, thickness = 30.0;
  static constexpr int river_col = 22;
  static constexpr double river_leakage = 1e-6, river_bottom = 47.0;
  static double river_stage(int j) { return 49.78 - 0.02 * (j - 1); }
  static constexpr double head_crit = 1e-5;  // solver.dat
};

// The ends of the time steps in seconds: each step tmult times the one before, the steps
// of a period filling it.
std::vector<double> step_ends() {
  std::vector<double> ends;
  double t = 0;
  for (double days : FlowExample::period_days) {
    const double length = days * 86400;
    double step =
        length * (1 - FlowExample::tmult) / (1 - std::pow(FlowExample::tmult, FlowExample::nstep));
    for (int k = 1; k <= FlowExample::nstep; ++k, step *= FlowExample::tmult) {
      t += step;
      ends.push_back(t);
    }
  }
  return ends;
}

// The time-series factor at `day`, interpolated linearly.
double series_factor(double day) {
  const auto& s = FlowExample::series;
  for (int k = 0; k + 1 < 5; ++k) {
    if (s[k][0] <= day && day <= s[k + 1][0]) {
      return s[k][1] + (s[k + 1][1] - s[k][1]) * (day - s[k][0]) / (s[k + 1][0] - s[k][0]);
    }
  }
  return 0;
}

fs::path flow_field_file(int period) {
  return example("flowrun", "flowrun") / ("model.dat." + std::to_string(period));
}

TEST(FlowrunResults, HydrographHasItsHeaderAndOneLinePerStep) {
  const std::vector<std::string> lines = lines_of(example("flowrun", "flowrun") / "model.dat.HVT");
  const std::vector<double> ends = step_ends();
  ASSERT_EQ(lines.size(), 8 + ends.size());
  EXPECT_EQ(lines[0], " ZEBDATA-3");
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lines[1 + 2 * k], integers_record({FlowExample::hydrograph_cells[k][0]}));
    EXPECT_EQ(lines[2 + 2 * k], integers_record({FlowExample::hydrograph_cells[k][1]}));
  }
  // Time 0 and the initial heads: four fraction-form fields of 12, each followed by two blanks.
  ASSERT_EQ(lines[7].size(), 56u);
  for (int k = 0; k < 4; ++k) {
    expect_field(lines[7], 14 * k, 12, fraction_form(4), "initial line");
    EXPECT_EQ(lines[7].substr(14 * k + 12, 2), "  ");
    EXPECT_EQ(number(words(lines[7])[k]), k == 0 ? 0.0 : 50.0);
  }
  for (std::size_t n = 0; n < ends.size(); ++n) {
    const std::string& line = lines[8 + n];
    ASSERT_EQ(line.size(), 80u) << line;
    for (int k = 0; k < 4; ++k) {
      expect_field(line, 20 * k, 18, fraction_form(10), "step line");
      EXPECT_EQ(line.substr(20 * k + 18, 2), "  ");
    }
    EXPECT_NEAR(number(words(line)[0]), ends[n], 1e-9 * ends[n]) << "step " << n + 1;
  }
  // The last step of a period shows the heads of the period's flow-field file.
  for (int p = 1; p <= FlowExample::nper; ++p) {
    const FlowField f = read_flow_field(flow_field_file(p));
    const std::vector<std::string> w = words(lines[7 + p * FlowExample::nstep]);
    for (int k = 0; k < 3; ++k) {
      const double head =
          f.head(FlowExample::hydrograph_cells[k][0], FlowExample::hydrograph_cells[k][1]);
      EXPECT_NEAR(number(w[1 + k]), head, 1e-9 * head) << "period " << p << ", cell " << k + 1;
    }
  }
}

TEST(FlowrunResults, FlowFieldFilesHoldTheRecordsOfTheReference) {
  const std::vector<double> ends = step_ends();
  for (int p = 1; p <= FlowExample::nper; ++p) {
    SCOPED_TRACE("stress period " + std::to_string(p));
    const FlowField f = read_flow_field(flow_field_file(p));
    const int nx = FlowExample::nx, ny = FlowExample::ny;
    ASSERT_EQ(f.nx, nx);
    ASSERT_EQ(f.ny, ny);
    EXPECT_EQ(f.lines, static_cast<std::size_t>(7 + nx + ny + 9 * ny + 1 + 3 * 2));
    EXPECT_EQ(f.mode, 1);
    const double end = ends[p * FlowExample::nstep - 1];
    const double last_step = end - ends[p * FlowExample::nstep - 2];
    EXPECT_NEAR(f.time, end, 1e-12 * end);
    for (int i = 1; i <= nx; ++i) EXPECT_EQ(f.dx[i], FlowExample::cell);
    for (int j = 1; j <= ny; ++j) EXPECT_EQ(f.dy[j], FlowExample::cell);

    // The wells of the period, in the order of the model file.
    ASSERT_EQ(f.wells.size(), 2u);
    for (int w = 0; w < 2; ++w) {
      EXPECT_EQ(f.wells[w].col, FlowExample::wells[w][p - 1].col);
      EXPECT_EQ(f.wells[w].row, FlowExample::wells[w][p - 1].row);
      EXPECT_EQ(f.wells[w].rate, FlowExample::wells[w][p - 1].rate);
    }
    // Recharge of the last step: rate times area times the factor at the step's middle.
    const double factor = series_factor((end - last_step / 2) / 86400);
    const double area = FlowExample::cell * FlowExample::cell;
    double highest = -1e30, lowest = 1e30;
    for (int j = 1; j <= ny; ++j) {
      for (int i = 1; i <= nx; ++i) {
        const double h = f.head(i, j);
        ASSERT_NE(h, missing_head);  // every cell is active
        highest = std::max(highest, h);
        lowest = std::min(lowest, h);
        EXPECT_EQ(f.thickness(i, j), FlowExample::thickness);
        EXPECT_EQ(f.fixed_source(i, j), 0.0);
        const double recharge = FlowExample::recharge * area * factor;
        EXPECT_NEAR(f.recharge(i, j), recharge, 1e-12 * recharge);
        // Fixed heads in column 1: 1e30 over the cell's area, and no flow from storage.
        if (i == 1) {
          EXPECT_NEAR(f.storage(i, j), 1e30 / area, 1e12);
          EXPECT_EQ(f.from_storage(i, j), 0.0);
          EXPECT_EQ(h, 50.0);
        } else {
          EXPECT_EQ(f.storage(i, j), FlowExample::storage);
        }
        // Leakage from the river: coefficient times area times the stage over the head or
        // the bed, whichever is higher.
        const double leakage =
            i != FlowExample::river_col
                ? 0.0
                : FlowExample::river_leakage * area *
                      (FlowExample::river_stage(j) - std::max(h, FlowExample::river_bottom));
        EXPECT_NEAR(f.leakage(i, j), leakage, 1e-12);
      }
      // No flow across the model's right and lower edges.
      EXPECT_EQ(f.qx(nx, j), 0.0);
    }
    for (int i = 1; i <= nx; ++i) EXPECT_EQ(f.qy(i, ny), 0.0);
    EXPECT_EQ(f.highest, highest);
    EXPECT_EQ(f.lowest, lowest);
    // Water flows to the pumping well 1 from its four sides.
    const Well& well = FlowExample::wells[0][p - 1];
    EXPECT_GT(f.qx(well.col - 1, well.row), 0.0);
    EXPECT_LT(f.qx(well.col, well.row), 0.0);
    EXPECT_GT(f.qy(well.col, well.row - 1), 0.0);
    EXPECT_LT(f.qy(well.col, well.row), 0.0);
  }
}

// Every protocol line has one of the forms of the reference; the period lines run through
// the stress periods and their steps in order.
TEST(FlowrunResults, ProtocolLinesHaveTheFormsOfTheReference) {
  const std::vector<std::string> lines = lines_of(example("flowrun", "flowrun") / "protocol.out");
  const std::string e15 = " *-?[0-9]\\.[0-9]{5}E[+-][0-9]{2}";
  const std::regex forms[] = {
      std::regex("Period=[ 0-9]{3} STEP=[ 0-9]{4}"),
      std::regex("ITERATION=[ 0-9]{3}"),
      std::regex("MAX\\. DELTA H=" + e15 + " at cell \\([ 0-9]{3},[ 0-9]{3}\\)"),
      std::regex("SUM OF DELTA H=" + e15),
      std::regex(" Convergence is reached\\.?"),
      std::regex(" >>>MAX DELTA H < CRITERION"),
      std::regex(" SUM OF DELTA H < CRITERION\\*10\\*NNode"),
      std::regex(" NNode is the number of nodes"),
  };
  std::vector<std::string> periods;
  for (const std::string& line : lines) {
    bool known = false;
    for (const std::regex& form : forms) known = known || std::regex_match(line, form);
    EXPECT_TRUE(known) << line;
    if (line.rfind("Period=", 0) == 0) periods.push_back(line);
  }
  ASSERT_EQ(periods.size(), static_cast<std::size_t>(FlowExample::nper * FlowExample::nstep));
  for (int p = 1; p <= FlowExample::nper; ++p) {
    for (int k = 1; k <= FlowExample::nstep; ++k) {
      char expected[32];
      std::snprintf(expected, sizeof expected, "Period=%3d STEP=%4d", p, k);
      EXPECT_EQ(periods[(p - 1) * FlowExample::nstep + (k - 1)], expected);
    }
  }
}

// The balance of the reference, period by period: every cell's, and the model's. The heads
// are converged to the solver's criterion of 1e-5 m; a head off by that much moves a cell's
// balance by at most the criterion times its conductances (four faces of at most 5e-3 m2/s,
// the river bed's 1e-6 1/s over 1e4 m2), and the model's by the criterion times what joins
// it to the outside: the river bed (20 cells) and the 20 faces to the fixed heads.
TEST(FlowrunResults, WaterBalanceOfEveryPeriodCloses) {
  const double cell_conductance = 4 * 5e-3 + 1e-6 * 1e4;
  const double model_conductance = 20 * 1e-6 * 1e4 + 20 * 5e-3;
  for (int p = 1; p <= FlowExample::nper; ++p) {
    SCOPED_TRACE("stress period " + std::to_string(p));
    const Balance b = water_balance(read_flow_field(flow_field_file(p)));
    EXPECT_LE(b.largest_cell, FlowExample::head_crit * cell_conductance);
    EXPECT_LE(std::fabs(b.sum()), FlowExample::head_crit * model_conductance);
    // Not closed by nothing at all: recharge, the wells, the river, storage and the fixed
    // heads all move water; storage left out, or taken with the wrong sign, would open the
    // balance beyond its tolerance.
    EXPECT_GT(b.recharge, 0.005);
    EXPECT_LT(b.wells, -0.004);
    EXPECT_NE(b.leakage, 0.0);
    EXPECT_NE(b.fixed_heads, 0.0);
    EXPECT_GT(std::fabs(b.storage), 2 * FlowExample::head_crit * model_conductance);
  }
}

// ---- paramfit -----------------------------------------------------------------------------

const ProgramRun& paramfit_example() { return example("paramfit", "paramfit"); }

// The zone lines of the protocol's results block: "Value=" and the value in E12.5.
std::vector<std::string> optimized_values(const std::vector<std::string>& protocol) {
  const auto results = std::find(protocol.begin(), protocol.end(), " Optimized parameters:");
  EXPECT_NE(results, protocol.end()) << "no results block";
  std::vector<std::string> values;
  for (auto line = results; line != protocol.end() && *line != " Comparison:"; ++line) {
    if (line->rfind("Zone ", 0) != 0) continue;
    const auto at = line->find("Value=");
    EXPECT_NE(at, std::string::npos) << *line;
    if (at != std::string::npos) values.push_back(line->substr(at + 6));
  }
  return values;
}

TEST(ParamfitResults, ParameterFileHoldsTheOptimizedParametersOfTheProtocol) {
  const ProgramRun& run = paramfit_example();
  const std::vector<std::string> shown = optimized_values(lines_of(run / "valley.dat.PRF"));
  const std::vector<std::string> par = lines_of(run / "valley.dat.PAR");
  ASSERT_EQ(par.size(), 4u);  // two transmissivity zones, recharge, leakage
  ASSERT_EQ(shown.size(), par.size());
  for (std::size_t k = 0; k < par.size(); ++k) {
    const std::vector<std::string> w = words(par[k]);
    ASSERT_EQ(w.size(), 1u) << par[k];
    ASSERT_EQ(shown[k].size(), 12u) << shown[k];
    // The protocol shows the value with 6 significant digits.
    char expected[32];
    std::snprintf(expected, sizeof expected, "%12.5E", number(w[0]));
    EXPECT_EQ(shown[k], expected) << "parameter " << k + 1;
  }
}

// One pass block per pass, numbered from 1; the results block counts them.
TEST(ParamfitResults, ProtocolHasABlockPerPass) {
  const std::vector<std::string> protocol = lines_of(paramfit_example() / "valley.dat.PRF");
  int passes = 0, counted = -1;
  for (const std::string& line : protocol) {
    if (line.rfind("Iteration:     ", 0) == 0) {
      ASSERT_EQ(line.size(), 15u + 12u) << line;
      EXPECT_EQ(integer(words(line.substr(15))[0]), ++passes);
    }
    if (line.rfind("No. of optimization iterations:   ", 0) == 0) {
      counted = integer(words(line.substr(34))[0]);
    }
  }
  EXPECT_GT(passes, 1);
  EXPECT_EQ(counted, passes);  // ended by convergence: the last pass has its block
}

// examples/paramfit: the zones of the README. The optimized model holds the calibrated
// values, per unit area, in single precision; flowrun reads it.
TEST(ParamfitResults, OptimizedModelHoldsTheParametersInTheirZones) {
  const ProgramRun& run = paramfit_example();
  std::vector<double> par;
  for (const std::string& line : lines_of(run / "valley.dat.PAR")) par.push_back(number(line));
  ASSERT_EQ(par.size(), 4u);
  const std::vector<std::string> lines = lines_of(run / "valley.dat.NEW");
  ASSERT_GT(lines.size(), 11u);
  EXPECT_EQ(lines[0], " ZEBDATA-1");
  // Items 2 to 11, one a line, integers in three characters.
  for (int item : {2, 3, 5, 6, 8, 9, 10, 11}) {
    EXPECT_TRUE(std::regex_match(lines[item - 1], std::regex("[ -]*[0-9]+")) &&
                lines[item - 1].size() == 3)
        << "item " << item << ": \"" << lines[item - 1] << "\"";
  }
  EXPECT_EQ(lines[1], "  0");  // steady
  const int nper = integer(words(lines[4])[0]), nwel = integer(words(lines[7])[0]);
  const int nx = integer(words(lines[8])[0]), ny = integer(words(lines[9])[0]);
  ASSERT_EQ(nx, 20);
  ASSERT_EQ(ny, 15);
  const std::size_t grids = 11 + nx + ny + nper + nwel * (2 + nper) + 6;
  ASSERT_EQ(lines.size(), grids + 10 * ny + 1);  // ten grids and a time series of no points
  // Nine digits give the single-precision value back.
  auto grid_value = [&](int item, int i, int j) {
    return static_cast<float>(number(words(lines[grids + (item - 17) * ny + (j - 1)]).at(i - 1)));
  };
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      EXPECT_EQ(grid_value(18, i, j), static_cast<float>(i <= 10 ? par[0] : par[1]));
      EXPECT_EQ(grid_value(21, i, j), static_cast<float>(par[2]));
      EXPECT_EQ(grid_value(23, i, j), i == 15 ? static_cast<float>(par[3]) : 0.0f);
    }
  }
}

// The observation-result file in the columns of the reference; read back as the observation
// file of a flowrun run on the optimized model, it gives the same points and heads.
TEST(ObservationResults, ReadBackAsAnObservationFile) {
  const ProgramRun& fit = paramfit_example();
  const std::vector<std::string> results = lines_of(fit / "wells.out");
  const std::vector<std::string> observed =
      lines_of(fs::path(GWS_EXAMPLES) / "paramfit" / "wells.obs");
  ASSERT_EQ(results.size(), observed.size());  // every well lies in the model
  const std::string fixed = "-?[0-9]+\\.[0-9]{6}";
  for (std::size_t k = 0; k < results.size(); ++k) {
    const std::string& line = results[k];
    ASSERT_EQ(line.size(), 54u) << line;
    EXPECT_EQ(line.substr(0, 2), "  ");
    for (std::size_t comma : {12u, 26u, 40u}) EXPECT_EQ(line.substr(comma, 2), ", ") << line;
    for (std::size_t at : {14u, 28u, 42u}) expect_field(line, at, 12, fixed, "F12.6");
    // Name, x and y of the observation file, in its order.
    const std::vector<std::string> obs = words(observed[k]);
    EXPECT_EQ(line.substr(2, 10), (obs[0] + std::string(10, ' ')).substr(0, 10));
    EXPECT_EQ(number(line.substr(14, 12)), number(obs[1]));
    EXPECT_EQ(number(line.substr(28, 12)), number(obs[2]));
  }

  // flowrun in the same folder: the optimized model, the results as observations.
  test::write_file(fit / "back.names",
                   "valley.dat.NEW\nback.solver\nwells.out\nback.out\nback.protocol\n");
  test::write_file(fit / "back.solver", "50\n0\n1e-7\n1\n0\n");
  const test::RunResult back = test::run_program("flowrun", fit.dir->path(), "back.names\n");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.err, "");
  const std::vector<std::string> again = lines_of(fit / "back.out");
  ASSERT_EQ(again.size(), results.size());
  for (std::size_t k = 0; k < results.size(); ++k) {
    EXPECT_EQ(again[k].substr(0, 42), results[k].substr(0, 42));
    // The optimized model carries single precision; the heads agree to about 1e-6 m.
    EXPECT_NEAR(number(again[k].substr(42)), number(results[k].substr(42)), 1e-5) << again[k];
  }
}

// paramfit's flow field: flowrun's layout in single precision, mode 0; it balances too.
TEST(ParamfitResults, FlowFieldHasFlowrunsLayoutAndBalances) {
  const ProgramRun& run = paramfit_example();
  const FlowField f = read_flow_field(run / "valley.dat.1");
  EXPECT_EQ(f.mode, 0);
  EXPECT_EQ(f.time, 86400.0);
  EXPECT_EQ(f.lines, static_cast<std::size_t>(7 + f.nx + f.ny + 9 * f.ny + 1 + 3 * f.wells.size()));
  // Widths in single precision: nine significant digits.
  EXPECT_EQ(lines_of(run / "valley.dat.1")[7], " 100.000000");
  const Balance b = water_balance(f);
  EXPECT_GT(b.inflow(), 0.01);
  EXPECT_LE(std::fabs(b.sum()), 1e-6 * b.inflow());
}

// ---- transrun -----------------------------------------------------------------------------

// The breakthrough lines: time in seconds, then the three concentrations.
std::vector<std::vector<double>> breakthrough_lines(const std::vector<std::string>& lines) {
  std::vector<std::vector<double>> out;
  for (std::size_t n = 4; n < lines.size(); ++n) {
    EXPECT_EQ(lines[n].size(), 80u) << lines[n];
    for (int k = 0; k < 4; ++k) {
      expect_field(lines[n], 20 * k, 18, fraction_form(10), "breakthrough line");
    }
    std::vector<double> values;
    for (const std::string& w : words(lines[n])) values.push_back(number(w));
    out.push_back(values);
  }
  return out;
}

struct Concentrations {
  double days = 0;
  int nx = 0, ny = 0;
  std::vector<double> dx, dy;  // from index 1
  Grid conc, flag, mass_in;
  std::size_t lines = 0;
};

Concentrations read_concentrations(const fs::path& path) {
  Records r(path);
  Concentrations c;
  EXPECT_EQ(r.text(), "ZEBDATA-4");
  c.days = r.real();
  c.nx = r.integer_record();
  c.ny = r.integer_record();
  c.dx = read_widths(r, c.nx);
  c.dy = read_widths(r, c.ny);
  for (Grid* g : {&c.conc, &c.flag, &c.mass_in}) *g = read_grid(r, c.nx, c.ny);
  EXPECT_TRUE(r.at_end()) << path.filename() << " goes on after the mass inflows";
  c.lines = r.line();
  return c;
}

// examples/transrun: 40 by 20 cells, breakthrough cells (8, 6), (20, 12), (35, 19).
TEST(TransrunResults, BreakthroughAndConcentrationFilesAgree) {
  const ProgramRun& run = example("transrun", "transrun");
  const std::vector<std::string> btc = lines_of(run / "plume.btc");
  ASSERT_GT(btc.size(), 4u);
  EXPECT_EQ(btc[0], " ZEBDATA-3");
  const int cells[3][2] = {{8, 6}, {20, 12}, {35, 19}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(btc[1 + k], integers_record({cells[k][0], cells[k][1]}));
  }
  const std::vector<std::vector<double>> steps = breakthrough_lines(btc);
  // A line per step, at whole time steps.
  const double step = steps[0][0];
  for (std::size_t n = 0; n < steps.size(); ++n) {
    EXPECT_NEAR(steps[n][0], (n + 1) * step, 1e-5 * (n + 1) * step);
  }

  const Concentrations c = read_concentrations(run / "plume.con");
  ASSERT_EQ(c.nx, 40);
  ASSERT_EQ(c.ny, 20);
  EXPECT_EQ(c.lines, static_cast<std::size_t>(4 + c.nx + c.ny + 3 * c.ny));
  EXPECT_NEAR(c.days * 86400, steps.back()[0], 1e-6 * steps.back()[0]);
  // The last breakthrough line shows the final concentrations at (column, row).
  for (int k = 0; k < 3; ++k) {
    const double final = c.conc(cells[k][0], cells[k][1]);
    EXPECT_GT(final, 0.0) << "cell " << k + 1;
    EXPECT_NEAR(steps.back()[1 + k], final, 1e-7 * final) << "cell " << k + 1;
  }
}

// A model without decay from which nothing flows out: the water flows diagonally towards
// the lower right, but a few short steps keep the solute far from the edges, which close
// the model to dispersion. Mass enters in two cells; the mass in the model, from the
// concentration file and the model's retardation, porosity and thickness, is the mass put
// in.
TEST(TransrunResults, MassInTheModelIsTheMassPutIn) {
  const int nx = 16, ny = 14;
  const double retard = 1.5, thickness = 4.0;
  auto porosity = [](int i, int j) { return 0.2 + 0.01 * ((i + 2 * j) % 5); };
  auto width = [](int i) { return 8.0 + (i % 3); };
  auto height = [](int j) { return 6.0 + (j % 4); };
  auto inflow = [](int i, int j) {
    return i == 4 && j == 3 ? 50.0 : i == 6 && j == 5 ? 20.0 : 0.0;
  };
  std::ostringstream m;
  m << "'mass test'\n2.0\n0.5\n0.01\n0.0\n" << retard << "\n6.0\n-1.0\n1\n";
  m << "4\n3\n6\n5\n1\n1\n" << nx << "\n" << ny << "\n";
  for (int i = 1; i <= nx; ++i) m << width(i) << "\n";
  for (int j = 1; j <= ny; ++j) m << height(j) << "\n";
  auto grid = [&](auto value) {
    for (int j = 1; j <= ny; ++j) {
      for (int i = 1; i <= nx; ++i) m << (i > 1 ? " " : "") << value(i, j);
      m << "\n";
    }
  };
  grid([](int, int) { return 1; });                               // flow boundary flag
  grid([](int, int) { return 0; });                               // initial concentration
  grid(inflow);                                                   // mass inflow per day
  grid([&](int, int) { return thickness; });                      // thickness
  grid(porosity);                                                 // porosity
  grid([](int, int) { return 1e-6; });                            // qx
  grid([](int, int) { return 1e-6; });                            // qy
  grid([](int, int) { return 0; });                               // source concentration
  grid([&](int i, int j) { return i == nx && j == 1 ? 0 : 1; });  // transport flag
  const ProgramRun& run = run_in_copy("mass",
                                      {{"names.txt", "model.txt\nmass.btc\nmass.con\n"},
                                       {"model.txt", m.str()},
                                       {"transrun.answers", "names.txt\n"}},
                                      "transrun");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  ASSERT_EQ(run.result.err, "");

  const Concentrations c = read_concentrations(run / "mass.con");
  EXPECT_EQ(c.days, 6.0);  // six fixed steps of a day
  EXPECT_EQ(lines_of(run / "mass.btc").size(), 4u + 6u);
  double mass = 0, put_in = 0;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      put_in += c.mass_in(i, j) * c.days;
      if (c.conc(i, j) == -9999.0) {
        EXPECT_TRUE(i == nx && j == 1) << "cell " << i << ", " << j;
        continue;
      }
      // The solute stays away from the right and lower edges, where water leaves.
      if (i >= nx - 1 || j >= ny - 1) {
        EXPECT_EQ(c.conc(i, j), 0.0) << "cell " << i << ", " << j;
      }
      mass += retard * porosity(i, j) * thickness * c.dx[i] * c.dy[j] * c.conc(i, j);
    }
  }
  EXPECT_EQ(c.conc(nx, 1), -9999.0);
  EXPECT_EQ(put_in, 70.0 * 6.0);
  EXPECT_NEAR(mass, put_in, 1e-5 * put_in);
}

// ---- fieldgen -----------------------------------------------------------------------------

// examples/fieldgen: three realizations of 50 by 40 cells, log10 mean -4.0 and standard
// deviation 0.5.
TEST(FieldgenResults, RealizationsHaveTheAskedMeanAndSpread) {
  const ProgramRun& run = example("fieldgen", "fieldgen");
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE("realization " + std::to_string(k));
    const std::vector<std::string> lines = lines_of(run / ("perm." + std::to_string(k)));
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines[0], "  50  40");
    double sum = 0, squares = 0;
    const int n = 50 * 40;
    for (int j = 1; j <= 40; ++j) {
      const std::vector<std::string> w = words(lines[j]);
      ASSERT_EQ(w.size(), 50u);
      for (const std::string& s : w) {
        const double value = number(s);
        ASSERT_GT(value, 0.0);
        sum += std::log10(value);
        squares += std::log10(value) * std::log10(value);
      }
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, -4.0, 1e-6);
    EXPECT_NEAR(std::sqrt((squares - n * mean * mean) / (n - 1)), 0.5, 1e-5);
  }
  EXPECT_FALSE(fs::exists(run / "perm.4"));
}

// ---- gridding -----------------------------------------------------------------------------

// examples/gridding: 21 x coordinates and 17 y coordinates.
TEST(GriddingResults, GridValueFilesHaveARowPerYCoordinate) {
  for (const auto& [program, file] :
       {std::pair{"idwgrid", "heads_idw.grd"}, std::pair{"kriging", "heads_krig.grd"},
        std::pair{"tringrid", "heads_tri.grd"}}) {
    SCOPED_TRACE(program);
    const std::vector<std::string> lines = lines_of(example("gridding", program) / file);
    ASSERT_EQ(lines.size(), 1u + 17u);
    EXPECT_EQ(lines[0], " 21 17");
    for (std::size_t j = 1; j < lines.size(); ++j) {
      ASSERT_EQ(lines[j].size(), 21u * 16u) << lines[j];
      for (std::size_t i = 0; i < 21; ++i) {
        expect_field(lines[j], 16 * i, 16, "-?[0-9]\\.[0-9]{7}E[+-][0-9]{2}", "node value");
        EXPECT_EQ(lines[j][16 * i], ' ');
      }
    }
  }
  // Inverse-distance weights give means of the heads: within their range.
  const std::vector<std::string> idw = lines_of(example("gridding", "idwgrid") / "heads_idw.grd");
  std::vector<std::string> points = lines_of(fs::path(GWS_EXAMPLES) / "gridding" / "wells.dat");
  double low = 1e30, high = -1e30;
  for (std::size_t k = 1; k < points.size(); ++k) {
    const std::vector<std::string> w = words(points[k]);
    if (w.size() < 3) continue;
    low = std::min(low, number(w[2]));
    high = std::max(high, number(w[2]));
  }
  for (std::size_t j = 1; j < idw.size(); ++j) {
    for (const std::string& w : words(idw[j])) {
      EXPECT_GE(number(w), low - 1e-5);
      EXPECT_LE(number(w), high + 1e-5);
    }
  }
}

// ---- Excerpts -----------------------------------------------------------------------------

std::string without_trailing_blanks(const std::string& line) {
  const auto end = line.find_last_not_of(' ');
  return end == std::string::npos ? "" : line.substr(0, end + 1);
}

// Every excerpt is a run of whole lines of the file that the programs of its set (in the
// input-file reference) write. Trailing blanks, which editors drop, are not compared.
TEST(ResultFilesReference, ExcerptsAreWhatTheProgramsWrite) {
  const docs::ExampleBlocks inputs = docs::read_example_blocks(GWS_INPUT_FILES);
  const docs::ExampleBlocks excerpts = docs::read_example_blocks(GWS_RESULT_FILES);
  for (const std::string& fault : excerpts.faults) {
    ADD_FAILURE() << "an excerpt needs the info string \"text <set>/<file>\", once per file: "
                  << fault;
  }
  EXPECT_FALSE(excerpts.sets.empty());
  for (const auto& [set, files] : excerpts.sets) {
    const auto found = inputs.sets.find(set);
    ASSERT_NE(found, inputs.sets.end()) << "no set " << set << " in the input-file reference";
    for (const auto& [file, excerpt] : files) {
      SCOPED_TRACE(set + "/" + file);
      // The run of the set's program that writes the file.
      std::vector<std::string> written;
      for (const auto& [input, text] : found->second) {
        if (!input.ends_with(".answers")) continue;
        const std::string program = input.substr(0, input.size() - 8);
        const ProgramRun& run =
            run_in_copy("reference/" + set + "/" + program, found->second, program);
        if (fs::exists(run / file)) written = lines_of(run / file);
      }
      ASSERT_FALSE(written.empty()) << "no program of the set writes " << file;
      std::vector<std::string> shown = lines_of_text(excerpt);
      for (std::string& line : written) line = without_trailing_blanks(line);
      for (std::string& line : shown) line = without_trailing_blanks(line);
      EXPECT_NE(std::search(written.begin(), written.end(), shown.begin(), shown.end()),
                written.end())
          << "the excerpt is not a run of lines of the file";
    }
  }
}

}  // namespace
