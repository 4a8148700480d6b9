// kriging end to end: answers on standard input, point and grid definition files in a fresh
// folder, the grid value file and the console checked as a user would see them.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

// The console answers that follow the three file names. A brace list such as {2, 1, 0} sets nsel,
// method and model and keeps the default texts for the variogram answers.
struct Settings {
  int nsel = 16;
  int method = 1;
  int model = 0;
  std::string slope = "1", expo = "1", range = "0", nugget = "0";
};

std::string answers(const Settings& s) {
  std::ostringstream text;
  text << "points.dat\ngrid.dat\nout.grd\n"
       << s.nsel << "\n" << s.method << "\n0.5\n0.5\n" << s.model << "\n"
       << s.slope << "\n" << s.expo << "\n" << s.range << "\n" << s.nugget << "\n";
  return text.str();
}

// The point file holds the count on its first line, then "x y z" on each line, in the order given.
void write_points(const test::TempDir& dir, const std::vector<std::array<double, 3>>& points) {
  std::ostringstream text;
  text << points.size() << "\n";
  for (const auto& p : points) text << p[0] << " " << p[1] << " " << p[2] << "\n";
  test::write_file(dir / "points.dat", text.str());
}

// The grid file holds "nx ny", then each x coordinate and each y coordinate on its own line. The
// coordinates stay strings, so a text such as "0.00001" reaches the program exactly as written.
void write_grid(const test::TempDir& dir, const std::vector<std::string>& xg,
                const std::vector<std::string>& yg) {
  std::string text = std::to_string(xg.size()) + " " + std::to_string(yg.size()) + "\n";
  for (const auto& x : xg) text += x + "\n";
  for (const auto& y : yg) text += y + "\n";
  test::write_file(dir / "grid.dat", text);
}

// The node values of a grid value file, row by row.
std::vector<float> node_values(const test::TempDir& dir) {
  // The file holds nx and ny, then the node values. Every later number is read as a value, and
  // their count must equal nx * ny.
  std::istringstream in(test::read_file(dir / "out.grd"));
  int nx = 0, ny = 0;
  in >> nx >> ny;
  std::vector<float> values;
  float v;
  while (in >> v) values.push_back(v);
  EXPECT_EQ(values.size(), std::size_t(nx) * std::size_t(ny));
  return values;
}

// Two points at x = -1 and x = 1 are equally far from the single node at 0, so the estimate is (10
// + 30) / 2 = 20.
TEST(Kriging, WorkedExampleTakesTheMeanOfTwoNeighboursMidway) {
  test::TempDir dir;
  write_points(dir, {{-1, 0, 10}, {1, 0, 30}});
  write_grid(dir, {"0"}, {"0"});
  const test::RunResult run = test::run_program("kriging", dir.path(), answers({2, 1, 0}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(test::read_file(dir / "out.grd"), " 1 1\n   2.0000000E+01\n");
  EXPECT_EQ(run.out, "Gridding...100%\n");
}

TEST(Kriging, OnePointGivesEveryNodeItsValueWithEveryModel) {
  // With a single point, each of the variogram models 0 to 4 must give all 2 * 3 = 6 nodes the
  // point's value, 7.25.
  for (int model = 0; model <= 4; ++model) {
    test::TempDir dir;
    write_points(dir, {{2, 3, 7.25}});
    write_grid(dir, {"0", "10"}, {"-4", "1", "2.5"});
    Settings s{8, 1, model, "1", "1.5", "4", "0.5"};
    const test::RunResult run = test::run_program("kriging", dir.path(), answers(s));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(node_values(dir), std::vector<float>(6, 7.25f)) << "model " << model;
  }
}

// Points 2 and 3 share the place (0, 0). The node at x 0 and the node at x 0.000009 both take 5,
// the value of the earlier point in the file. The node at x 0.00001 lies exactly at the tolerance,
// so it is kriged, and its value matches neither point and is not 0.
TEST(Kriging, ExactHitTakesTheFirstPointInFileOrderAndTheToleranceIsStrict) {
  test::TempDir dir;
  write_points(dir, {{4, 0, 1}, {0, 0, 5}, {0, 0, 9}, {0, 3, 2}});
  // 0.00001 reads as the tolerance itself: that node is not a hit and is kriged.
  write_grid(dir, {"0", "0.00001", "0.000009"}, {"0"});
  // The nugget keeps the system of the two points at one place regular.
  const test::RunResult run =
      test::run_program("kriging", dir.path(), answers({4, 1, 0, "1", "1", "0", "0.5"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<float> z = node_values(dir);
  EXPECT_EQ(z[0], 5.0f);
  EXPECT_NE(z[1], 5.0f);
  EXPECT_NE(z[1], 9.0f);
  EXPECT_NE(z[1], 0.0f);
  EXPECT_EQ(z[2], 5.0f);
}

// 45 points on a slanted lattice with distinct distances from the nodes.
std::vector<std::array<double, 3>> lattice45() {
  std::vector<std::array<double, 3>> points;
  for (int k = 0; k < 45; ++k) {
    // For k = 10: x = 1 * 1.7 + 0.13 * 1 = 1.83 and y = 1 * 2.3 + 0.07 * 1 = 2.37.
    const double x = (k % 9) * 1.7 + 0.13 * (k / 9), y = (k / 9) * 2.3 + 0.07 * (k % 9);
    points.push_back({x, y, 10 + std::sin(x) * 3 + y * 0.5});
  }
  return points;
}

// Method 1 gives the same grid with nsel 45 as with nsel 30, and both equal method 4 with 30.
// Method 4 with 45 differs, so it uses more than 30 points.
TEST(Kriging, NearestPointsAreCappedAtThirtyForMethodOneOnly) {
  auto run_with = [](int nsel, int method) {
    test::TempDir dir;
    write_points(dir, lattice45());
    write_grid(dir, {"0.5", "6.1", "12.9"}, {"1.1", "4.4", "9.6"});
    const test::RunResult run =
        test::run_program("kriging", dir.path(), answers({nsel, method, 4, "0", "0", "5", "0.1"}));
    EXPECT_EQ(run.status, 0) << run.err;
    return test::read_file(dir / "out.grd");
  };
  const std::string method1_45 = run_with(45, 1);
  EXPECT_EQ(method1_45, run_with(30, 1));
  EXPECT_EQ(method1_45, run_with(30, 4));
  const std::string method4_45 = run_with(45, 4);
  EXPECT_NE(method4_45, method1_45);
  EXPECT_EQ(method4_45, run_with(50, 4));  // 45 points: all of them either way
}

// The nodes at (0, 0) and (2, 0) are exact hits and take 3 and 4. Each of the other four nodes
// would need the all-zero system, so it stays 0 and is counted. Read row by row, the grid is 3, 0,
// 4 for y 0 and 0, 0, 0 for y 1.
TEST(Kriging, SingularSystemsLeaveTheirNodesAtZeroAndAreCounted) {
  test::TempDir dir;
  write_points(dir, {{0, 0, 3}, {2, 0, 4}, {0, 2, 5}});
  write_grid(dir, {"0", "1", "2"}, {"0", "1"});
  // Nugget 0 and slope 0: every variogram entry is 0.
  const test::RunResult run =
      test::run_program("kriging", dir.path(), answers({3, 1, 0, "0", "1", "0", "0"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(node_values(dir), (std::vector<float>{3, 0, 4, 0, 0, 0}));
  EXPECT_EQ(run.err, "kriging: grid nodes left at 0.0 for a singular kriging system: 4\n");
}

// Judging by the messages, method 2 selects four times nsel (13 gives 52) and method 3 eight times
// (7 gives 56), while method 4 selects nsel itself. Any selection above 50 is rejected, as are a
// negative nsel, a method outside 1 to 4 and a model outside 0 to 4.
TEST(Kriging, AnswersBeyondWhatTheSystemCanHoldAreInputErrors) {
  struct Case {
    Settings settings;
    int npts;
    std::string message;
  };
  const Case cases[] = {
      {{13, 2, 4, "0", "0", "5", "0"}, 60,
       "kriging: console answer, line 4: nsel 13 with method 2 selects 52 neighbours, more than "
       "the 50 a kriging system holds (number of neighbours)\n"},
      {{7, 3, 4, "0", "0", "5", "0"}, 60,
       "kriging: console answer, line 4: nsel 7 with method 3 selects 56 neighbours, more than "
       "the 50 a kriging system holds (number of neighbours)\n"},
      {{51, 4, 4, "0", "0", "5", "0"}, 60,
       "kriging: console answer, line 4: nsel 51 with method 4 selects 51 neighbours, more than "
       "the 50 a kriging system holds (number of neighbours)\n"},
      {{-1, 1, 4, "0", "0", "5", "0"}, 60,
       "kriging: console answer, line 4: expected 0 or more, found \"-1\" (number of neighbours)\n"},
      {{4, 5, 4, "0", "0", "5", "0"}, 60,
       "kriging: console answer, line 5: expected 1, 2, 3 or 4, found \"5\" (neighbour selection method)\n"},
      {{4, 0, 4, "0", "0", "5", "0"}, 60,
       "kriging: console answer, line 5: expected 1, 2, 3 or 4, found \"0\" (neighbour selection method)\n"},
      {{4, 1, 5, "0", "0", "5", "0"}, 60,
       "kriging: console answer, line 8: expected 0, 1, 2, 3 or 4, found \"5\" (variogram model)\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::vector<std::array<double, 3>> points;
    // With 60 points, no selection here is cut short by a lack of points; the test below shows
    // that 52 neighbours are accepted when only 20 points exist.
    for (int k = 0; k < c.npts; ++k) points.push_back({double(k % 8), double(k / 8), double(k)});
    write_points(dir, points);
    write_grid(dir, {"0.5"}, {"0.5"});
    // A grid file planted beforehand must still hold its text after the rejected run.
    test::write_file(dir / "out.grd", "left alone\n");
    const test::RunResult run = test::run_program("kriging", dir.path(), answers(c.settings));
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(test::read_file(dir / "out.grd"), "left alone\n");
  }
}

// With nsel 13 and method 2, 52 neighbours would be selected, but only 20 points exist, so the run
// succeeds.
TEST(Kriging, ManySectorNeighboursAreFineWhenThePointsAreFewer) {
  test::TempDir dir;
  std::vector<std::array<double, 3>> points;
  for (int k = 0; k < 20; ++k) points.push_back({double(k % 5), double(k / 5), double(k)});
  write_points(dir, points);
  write_grid(dir, {"0.5"}, {"0.5"});
  const test::RunResult run =
      test::run_program("kriging", dir.path(), answers({13, 2, 4, "0", "0", "5", "0"}));
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
