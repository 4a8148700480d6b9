// idwgrid end to end: answers on standard input, point and grid definition files in,
// grid value file and progress line out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run.h"

namespace {

// Four corner points (0,0) 10, (2,0) 20, (0,2) 30, (2,2) 40 and a grid of x 0, 1, 2 and
// y 2, 0 (descending: the file's rows follow the file order).
std::string answers(const std::string& method, const std::string& nsel = "4",
                    const std::string& power = "2") {
  return "corners.dat\ngrid3x2.def\nout.grd\n" + nsel + "\n" + method + "\n" + power + "\n";
}

struct IdwRun {
  test::TempDir dir;
  test::RunResult result;
  explicit IdwRun(const std::string& answer_text) {
    test::copy_fixture("gridding/corners.dat", dir.path());
    test::copy_fixture("gridding/grid3x2.def", dir.path());
    result = test::run_program("idwgrid", dir.path(), answer_text);
  }
  std::string grid_values() const { return test::read_file(dir / "out.grd"); }
};

// Worked by hand: a node on a corner takes its value; (1, 2) is 1 from two corners and
// sqrt(5) from the others: (30 + 40 + 10/5 + 20/5) / (1 + 1 + 1/5 + 1/5) = 31.666...;
// (1, 0): (10 + 20 + 30/5 + 40/5) / 2.4 = 18.333...
TEST(Idwgrid, EstimatesEveryNodeAndWritesTheGridValueFile) {
  IdwRun run(answers("1"));
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.grid_values(),
            " 3 2\n"
            "   3.0000000E+01   3.1666666E+01   4.0000000E+01\n"
            "   1.0000000E+01   1.8333334E+01   2.0000000E+01\n");
  EXPECT_EQ(run.result.out, "Gridding...   50%\rGridding...  100%\n");
  EXPECT_EQ(run.result.err, "");
}

TEST(Idwgrid, MethodZeroIsMethodOne) {
  IdwRun one(answers("1", "2"));
  IdwRun zero(answers("0", "2"));
  ASSERT_EQ(zero.result.status, 0) << zero.result.err;
  EXPECT_EQ(zero.grid_values(), one.grid_values());
  EXPECT_EQ(zero.result.err, "");
}

// A method outside 1 to 4, or an nsel that takes no point, leaves every node at 0.0: the
// run ends normally, and the error stream says how many nodes and why.
TEST(Idwgrid, NodesWithoutAPointStayZeroAndAreCounted) {
  const struct {
    std::string method, nsel, reason;
  } cases[] = {
      {"5", "4", "for selection method 5, which is not 1 to 4"},
      {"-1", "4", "for selection method -1, which is not 1 to 4"},
      {"1", "0", "for nsel 0, which takes no point"},
      {"2", "-3", "for nsel -3, which takes no point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    IdwRun run(answers(c.method, c.nsel));
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.result.out, "Gridding...   50%\rGridding...  100%\n");
    EXPECT_EQ(run.grid_values(),
              " 3 2\n"
              "   0.0000000E+00   0.0000000E+00   0.0000000E+00\n"
              "   0.0000000E+00   0.0000000E+00   0.0000000E+00\n");
    EXPECT_EQ(run.result.err, "idwgrid: grid nodes left at 0.0 " + c.reason + ": 6\n");
  }
}

TEST(Idwgrid, InputErrorsWriteNoGridValueFile) {
  struct Case {
    std::string answers;
    std::string grid_definition;  // replaces the fixture when not empty
    std::string error;
  };
  const Case cases[] = {
      {answers("1", "4", "-1"), "",
       "idwgrid: console answer, line 6: expected a power of 0 or more, found -1\n"},
      {answers("1", "4", "nan"), "",
       "idwgrid: console answer, line 6: expected a real number (power of the inverse "
       "distances), found \"nan\"\n"},
      {answers("1", "4", "1e308"), "",
       "idwgrid: console answer, line 6: power of the inverse distances: 1e308 is beyond "
       "single precision (at most 3.4e38)\n"},
      {"corners.dat\ngrid3x2.def\nout.grd\n4\n1\n", "",
       "idwgrid: console answer, line 6: unexpected end of file, expected a real number "
       "(power of the inverse distances)\n"},
      {answers("1"), "2001 1\n",
       "idwgrid: grid3x2.def, line 1: number of grid x coordinates 2001 exceeds the capacity "
       "of 2000\n"},
      {"missing.dat\ngrid3x2.def\nout.grd\n4\n1\n2\n", "",
       "idwgrid: missing.dat: the file cannot be opened for reading (No such file or directory)\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::copy_fixture("gridding/corners.dat", dir.path());
    test::copy_fixture("gridding/grid3x2.def", dir.path());
    if (!c.grid_definition.empty()) test::write_file(dir / "grid3x2.def", c.grid_definition);
    test::write_file(dir / "out.grd", "left alone\n");
    const test::RunResult result = test::run_program("idwgrid", dir.path(), c.answers);
    EXPECT_EQ(result.status, 2) << c.error;
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(test::read_file(dir / "out.grd"), "left alone\n") << c.error;
  }
}

}  // namespace
