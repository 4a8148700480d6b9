// tringrid end to end: answers on standard input, point and grid definition files in, grid
// value file, progress line and the estimator's messages out.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

std::string answers(const std::string& points, const std::string& grid, int nsel, int method) {
  return points + "\n" + grid + "\nout.grd\n" + std::to_string(nsel) + "\n" +
         std::to_string(method) + "\n0.5\n";
}

struct GridValues {
  int nx = 0, ny = 0;
  std::vector<double> z;  // row by row
};

GridValues read_grid_values(const std::filesystem::path& file) {
  std::istringstream in(test::read_file(file));
  GridValues g;
  in >> g.nx >> g.ny;
  for (double v; in >> v;) g.z.push_back(v);
  return g;
}

// Data on a plane give that plane at every node: inside the triangulated area, in the
// strips outside its border and in the wedges outside its corners (the grid reaches
// 4 beyond the data on every side, its y coordinates descending).
TEST(Tringrid, ReproducesAPlaneAtEveryNode) {
  const double xg[] = {-4, 0, 2.5, 5, 9, 14}, yg[] = {13, 8, 4, 1, -3};
  struct Selection {
    int method, nsel;
  };
  std::string nearest;
  for (const auto [method, nsel] : {Selection{1, 4}, Selection{2, 1}, Selection{3, 1},
                                    Selection{4, 4}}) {
    test::TempDir dir;
    test::copy_fixture("tringrid/plane.dat", dir.path());
    test::copy_fixture("tringrid/grid.def", dir.path());
    const test::RunResult r =
        test::run_program("tringrid", dir.path(), answers("plane.dat", "grid.def", nsel, method));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Gridding... 20%\rGridding... 40%\rGridding... 60%\rGridding... 80%\r"
                     "Gridding...100%\n");
    const std::string text = test::read_file(dir / "out.grd");
    EXPECT_EQ(text.substr(0, 5), " 6 5\n");
    const GridValues g = read_grid_values(dir / "out.grd");
    ASSERT_EQ(g.z.size(), 30u);
    for (int j = 0; j < 5; ++j) {
      for (int i = 0; i < 6; ++i) {
        const double plane = 2 + 0.5 * xg[i] - 0.25 * yg[j];
        EXPECT_NEAR(g.z[6 * j + i], plane, 1e-5 * (1 + std::fabs(plane)))
            << "method " << method << " node " << i + 1 << ", " << j + 1;
      }
    }
    // Method 4 is the nearest points, as method 1.
    if (method == 1) nearest = text;
    if (method == 4) {
      EXPECT_EQ(text, nearest);
    }
  }
}

// The estimator's messages end only the interpolation: the run goes on, every node that
// gets no value keeps 0.0, the grid value file is written, and the error stream says why.
TEST(Tringrid, EstimatorMessagesLeaveTheNodesAtZero) {
  const std::string progress = "Gridding...100%";
  auto idbvip = [](int md, int ncp, int ndp) {
    auto i6 = [](int v) {
      const std::string s = std::to_string(v);
      return std::string(6 - s.size(), ' ') + s;
    };
    return "\n\n***   IMPROPER INPUT PARAMETER VALUE(S).\n  MD =   " + std::to_string(md) +
           "          NCP =" + i6(ncp) + "          NDP =" + i6(ndp) +
           "          NIP =     1\nERROR DETECTED IN ROUTINE   IDBVIP\n";
  };
  struct Case {
    const char* name;
    const char* points;
    int nsel, method;
    std::string shown;
    std::string reason;
  };
  const std::string identical_or_collinear =
      "identical data points or data points all on one line";
  const Case cases[] = {
      // The first node's call fails its checks and stores nothing, so every later node
      // fails the test against the first call's counts.
      {"three points", "three.dat", 2, 1, progress + idbvip(1, 2, 3) + idbvip(2, 2, 3) + "\n",
       "improper parameters (neighbour count 2, 3 data points)"},
      {"one neighbour", "plane.dat", 1, 1, progress + idbvip(1, 1, 10) + idbvip(2, 1, 10) + "\n",
       "improper parameters (neighbour count 1, 10 data points)"},
      {"identical points", "identical.dat", 2, 1,
       progress +
           "\n\n***   IDENTICAL DATA POINTS.\n  NDP =    5     IP1 =    2     IP2 =    4     XD "
           "=  0.4000E+01     YD =  0.1000E+01\nERROR DETECTED IN ROUTINE   IDTANG\n\n",
       identical_or_collinear},
      {"collinear points", "collinear.dat", 2, 1,
       progress +
           "\n\n***   ALL COLLINEAR DATA POINTS.\n  NDP =    5\nERROR DETECTED IN ROUTINE   "
           "IDTANG\n\n",
       identical_or_collinear},
      // 8 per quadrant are 32 neighbours, more than the 30 a data point can have.
      {"too many neighbours", "many.dat", 8, 2,
       progress +
           "\n\n***   IMPROPER INPUT PARAMETER VALUE(S).\n  NDP =   40     NCP =   32\nERROR "
           "DETECTED IN ROUTINE   IDCLDP\n\n",
       "improper parameters (neighbour count 32, 40 data points)"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    for (const char* f : {"three.dat", "plane.dat", "identical.dat", "collinear.dat", "small.def"}) {
      test::copy_fixture(std::string("tringrid/") + f, dir.path());
    }
    std::string many = "40\n";
    for (int k = 0; k < 40; ++k) {
      many += std::to_string(k % 7 + 0.1 * k) + " " + std::to_string(k / 7 + 0.05 * k * k) + " 1\n";
    }
    test::write_file(dir / "many.dat", many);
    const test::RunResult r =
        test::run_program("tringrid", dir.path(), answers(c.points, "small.def", c.nsel, c.method));
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.shown) << c.name;
    EXPECT_EQ(r.err, "tringrid: grid nodes left at 0.0 for " + c.reason + ": 2\n") << c.name;
    EXPECT_EQ(test::read_file(dir / "out.grd"),
              " 2 1\n   0.0000000E+00   0.0000000E+00\n")
        << c.name;
  }
}

TEST(Tringrid, SelectionMethodOutsideOneToFourIsAnInputError) {
  for (const int method : {0, 5, -1}) {
    test::TempDir dir;
    test::copy_fixture("tringrid/plane.dat", dir.path());
    test::copy_fixture("tringrid/grid.def", dir.path());
    const test::RunResult r =
        test::run_program("tringrid", dir.path(), answers("plane.dat", "grid.def", 3, method));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tringrid: console answer, line 5: expected a selection method 1, 2, 3 or "
                     "4, found " + std::to_string(method) + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.grd"));
  }
}

}  // namespace
