/*
 * Tests the gridding file readers and writers, the grid value field, the progress record and the
 * estimate_grid row loop. Each file test writes its input into a test::TempDir, calls the reader,
 * and then compares the values read, the exact warning text, or the InputError message that
 * error_of catches. Warnings go either to the shared quiet stream or to a per-test stream that is
 * checked byte for byte. The writer tests read the output file back and check its line layout and
 * 16-character fields.
 */
#include "gridding/files.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/textout.h"
#include "tests/support/run.h"

namespace {

using gridding::GridDefinition;
using gridding::NodeValues;
using gridding::Points;

// Warnings of reads whose warnings a test does not look at.
std::ostringstream unheard;
// Every test shares one sink, so `unheard` collects the warnings of all the reads that use
// `quiet`, and nothing ever reads it.
const common::Warnings quiet("idwgrid", unheard);

// Returns the InputError message, or "no error" if the read returns normally; any other exception
// escapes and fails the test.
std::string error_of(const std::function<void()>& read) {
  try {
    read();
  } catch (const common::InputError& e) {
    return e.what();
  }
  return "no error";
}

TEST(GriddingFiles, AnswersGiveThreeWholeLineFileNames) {
  // The first name keeps its inner blank and the second carries trailing blanks; all three are
  // compared after common::fit to 80 characters.
  std::istringstream in("my points.dat\ngrid.def   \nout.grd\n5\n");
  common::TextInput answers(in, "console answer");
  const gridding::FileNames names = gridding::read_file_names(answers);
  EXPECT_EQ(names.points, common::fit("my points.dat", 80));
  EXPECT_EQ(names.grid_definition, common::fit("grid.def", 80));
  EXPECT_EQ(names.grid_values, common::fit("out.grd", 80));
}

TEST(GriddingFiles, PointRecordsMayRunOverLinesOrCarryComments) {
  test::TempDir dir;
  // Traced: the count line ends in text; record 1 runs over two lines; record 2 takes 4 5 6 and
  // leaves 7 8 unread; record 3 is comma separated, so -1e1 gives x = -10 and .5 gives z = 0.5.
  test::write_file(dir / "points.dat", "3 points\n1.5 2.5\n 3.5\n4 5 6 7 8\n-1e1,2.,.5 comment\n");
  Points points;
  gridding::read_points((dir / "points.dat").string(), points, quiet);
  ASSERT_EQ(points.npts, 3);
  EXPECT_EQ(points.x(1), 1.5f);
  EXPECT_EQ(points.y(1), 2.5f);
  EXPECT_EQ(points.z(1), 3.5f);
  EXPECT_EQ(points.x(2), 4.0f);
  EXPECT_EQ(points.z(2), 6.0f);
  EXPECT_EQ(points.x(3), -10.0f);
  EXPECT_EQ(points.z(3), 0.5f);
}

// Records after the counted ones are not read: those that read as three reals, up to the
// end of the file or the first read that is none, are counted in a warning.
TEST(GriddingFiles, FurtherPointRecordsAreCounted) {
  test::TempDir dir;
  const std::string name = (dir / "points.dat").string();
  const std::string raise = "; raise the number of points to ";
  const struct {
    std::string text, warning;
  } cases[] = {
      {"1\n1 2 3\n", ""},
      {"1\n1 2 3\n\n  \n", ""},
      {"1\n1 2 3\nend of the survey\n4 5 6\n", ""},
      {"1\n1 2 3\n4 5 6 a comment\n", "1 further point record follows and is not read" +
                                            raise + "2 to use it"},
      // A record may run over two lines, blank lines between records are passed over, and a
      // line of text ends the records.
      {"1\n1 2 3\n4 5\n6\n\n7,8,9\nnotes: 10 11 12\n13 14 15\n",
       "2 further point records follow and are not read" + raise + "3 to use them"},
      // A slash before the third value ends the read: no record.
      {"0\n1 2 3\n4 5 /\n6 7 8\n",
       "1 further point record follows and is not read" + raise + "1 to use it"},
      {"0\n1 2 3\n4 5", "1 further point record follows and is not read" + raise +
                               "1 to use it"},
  };
  for (const auto& c : cases) {
    test::write_file(name, c.text);
    Points points;
    std::ostringstream err;
    gridding::read_points(name, points, common::Warnings("idwgrid", err));
    // The count is the text before the first newline, for example "1" or "0", as the warning
    // quotes it.
    const std::string count = c.text.substr(0, c.text.find('\n'));
    EXPECT_EQ(err.str(), c.warning.empty() ? "" : "idwgrid: " + name + ", line 1: the number "
                                                  "of points is " + count + ", but " +
                                                  c.warning + "\n")
        << c.text;
  }
  // At the capacity the count cannot be raised.
  std::string full = "2000\n";
  // The loop runs for p = 0 through 2000, so it writes 2001 records, one more than the count and
  // the capacity of 2000.
  for (int p = 0; p <= 2000; ++p) full += "1 2 3\n";
  test::write_file(name, full);
  Points points;
  std::ostringstream err;
  gridding::read_points(name, points, common::Warnings("idwgrid", err));
  EXPECT_EQ(err.str(), "idwgrid: " + name + ", line 1: the number of points is 2000, but 1 "
                       "further point record follows and is not read; the programs read at "
                       "most 2000 points\n");
}

TEST(GriddingFiles, GridCoordinatesKeepTheirFileOrder) {
  test::TempDir dir;
  test::write_file(dir / "grid.def", "3 2\n30\n10\n20\n5.5\n-1\n");
  GridDefinition grid;
  gridding::read_grid_definition((dir / "grid.def").string(), gridding::max_axis, grid);
  ASSERT_EQ(grid.nx, 3);
  ASSERT_EQ(grid.ny, 2);
  EXPECT_EQ(grid.xg(1), 30.0f);
  EXPECT_EQ(grid.xg(2), 10.0f);
  EXPECT_EQ(grid.xg(3), 20.0f);
  EXPECT_EQ(grid.yg(1), 5.5f);
  EXPECT_EQ(grid.yg(2), -1.0f);
}

TEST(GriddingFiles, CountsBeyondTheCapacitiesAreInputErrors) {
  test::TempDir dir;
  struct Case {
    const char* file;
    const char* text;
    int axis_capacity;
    const char* message;  // empty: accepted
  };
  // Points ignore axis_capacity. The messages show capacities of 2000 for max_axis_idwgrid and
  // 2001 for max_axis. 501 by 500 is 250500 nodes, which is over 250000 even though each axis
  // fits.
  const Case cases[] = {
      {"points", "2001\n", 0, "line 1: number of points 2001 exceeds the capacity of 2000"},
      {"points", "-1\n", 0, "line 1: number of points -1 is negative"},
      {"points", "0\n", 0, ""},
      {"grid", "2001 1\n", gridding::max_axis_idwgrid,
       "line 1: number of grid x coordinates 2001 exceeds the capacity of 2000"},
      {"grid", "1 2002\n", gridding::max_axis,
       "line 1: number of grid y coordinates 2002 exceeds the capacity of 2001"},
      {"grid", "3 -2\n", gridding::max_axis, "line 1: number of grid y coordinates -2 is negative"},
      {"grid", "501 500\n", gridding::max_axis,
       "line 1: grid of 501 by 500 nodes exceeds the capacity of 250000 nodes"},
      {"grid", "0 0\n", gridding::max_axis, ""},
  };
  for (const Case& c : cases) {
    const std::string name = (dir / c.file).string();
    test::write_file(name, c.text);
    const std::string error = error_of([&] {
      if (std::string(c.file) == "points") {
        Points points;
        gridding::read_points(name, points, quiet);
      } else {
        GridDefinition grid;
        gridding::read_grid_definition(name, c.axis_capacity, grid);
      }
    });
    // An empty message means the count must be accepted.
    if (*c.message == '\0') {
      EXPECT_EQ(error, "no error") << c.text;
    } else {
      // The reader puts the file name and ", " in front of every message.
      EXPECT_EQ(error, name + ", " + c.message) << c.text;
    }
  }
}

TEST(GriddingFiles, ShortOrMissingFilesAreInputErrors) {
  test::TempDir dir;
  // The second record has only two of its three values before the file ends.
  test::write_file(dir / "points.dat", "2\n1 2 3\n4 5\n");
  Points points;
  EXPECT_NE(error_of([&] { gridding::read_points((dir / "points.dat").string(), points, quiet); })
                .find("unexpected end of file"),
            std::string::npos);
  // The file was never written; `points` is reused from the short read.
  EXPECT_NE(error_of([&] { gridding::read_points((dir / "none.dat").string(), points, quiet); })
                .find("cannot be opened"),
            std::string::npos);
}

TEST(GriddingFiles, GridValueFileHas500ValuesALineAndEveryRowOnANewLine) {
  test::TempDir dir;
  GridDefinition grid;
  // With nx 501, each row is one full line of 500 fields plus a line with node 501. Row 1 is nodes
  // 1 to 501 and row 2 is nodes 502 to 1002, which gives five lines with the header.
  grid.nx = 501;
  grid.ny = 2;
  NodeValues zg;
  zg(1) = 123.45678f;
  zg(2) = -0.4375f;  // exact in single precision; -0.45f is -0.449999988...
  zg(501) = 1.0f;
  zg(502) = -1.5e-20f;
  zg(1002) = 3.0e38f;
  gridding::write_grid_values(common::OutFile((dir / "out.grd").string()), grid, zg);
  const std::string text = test::read_file(dir / "out.grd");

  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u);
  // The header holds nx, then ny.
  EXPECT_EQ(lines[0], " 501 2");
  EXPECT_EQ(lines[1].size(), 500u * 16);
  // Node 3 was never set, and it reads as zero.
  EXPECT_EQ(lines[1].substr(0, 48), "   1.2345678E+02  -4.3750000E-01   0.0000000E+00");
  EXPECT_EQ(lines[2], "   1.0000000E+00");
  EXPECT_EQ(lines[3].substr(0, 16), "  -1.5000000E-20");
  EXPECT_EQ(lines[3].size(), 500u * 16);
  EXPECT_EQ(lines[4], "   3.0000000E+38");
  // The last line is ended too.
  EXPECT_EQ(text.back(), '\n');
}

// A grid value is a blank and fmt_exp(value, 15, 7); the writer forms most of them with
// its own integer arithmetic, which must give the same bytes for every float: zeros of
// both signs, infinities, not-a-numbers, subnormals, the extremes, exact halves that round
// to even, values whose last digit rounds up with a carry, the floats beside every power
// of ten, and a sweep over the bit patterns of all exponents.
TEST(GriddingFiles, GridValuesAreTheFixedExponentField) {
  using limits = std::numeric_limits<float>;
  std::vector<float> values = {
      0.0f, -0.0f, limits::infinity(), -limits::infinity(), limits::quiet_NaN(),
      -limits::quiet_NaN(), limits::denorm_min(), -limits::denorm_min(), 1e-40f,
      limits::min(), std::nextafter(limits::min(), 0.0f), limits::max(), -limits::max(),
      257.0f / 256,       // 1.00390625: a tie, kept even as 1.0039062
      771.0f / 256,       // 3.01171875: a tie, rounded up to the even 3.0117188
      1.3f,               // 1.29999995...: rounds up through every digit
      16777216.0f, 123456792.0f, 9.9999998e21f, 1e-10f, 1.8e19f, 2e19f};
  // Covers each power of ten from 1e-45 to 1e38 and the float on either side of it, in both signs.
  for (int k = -45; k <= 38; ++k) {
    const float p = std::pow(10.0f, static_cast<float>(k));
    for (const float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, limits::infinity())}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  // The step of 16411 across all 2^32 patterns gives about 261700 floats, spread over every
  // exponent.
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 16411) {
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  int differ = 0;
  for (const float v : values) {
    char field[16];
    gridding::grid_value_field(v, field);
    std::string expected = " ";
    expected += common::fmt_exp(v, 15, 7);
    // Every mismatch is counted, but only the first ten are reported.
    if (std::string(field, 16) != expected && ++differ <= 10) {
      ADD_FAILURE() << std::hex << std::bit_cast<std::uint32_t>(v) << ": \""
                    << std::string(field, 16) << "\"";
    }
  }
  EXPECT_EQ(differ, 0);
  // Two adjacent fields show that the call writes exactly 16 characters. They also show that -0.0
  // comes out as an unsigned zero.
  char fields[32];
  gridding::grid_value_field(257.0f / 256, fields);
  gridding::grid_value_field(-0.0f, fields + 16);
  EXPECT_EQ(std::string(fields, 32), "   1.0039062E+00   0.0000000E+00");
}

TEST(GriddingFiles, GridValueFileOfNoRowsHoldsItsFirstLineOnly) {
  test::TempDir dir;
  GridDefinition grid;
  // ny stays at its default, and the header shows it as 0, so no row lines follow.
  grid.nx = 4;
  NodeValues zg;
  gridding::write_grid_values(common::OutFile((dir / "out.grd").string()), grid, zg);
  EXPECT_EQ(test::read_file(dir / "out.grd"), " 4 0\n");
}

TEST(GriddingFiles, ProgressRecordsCountUpTo100) {
  // The percentage is 100*row/rows, truncated: 2/3 gives 66 and 1/200 gives 0. The third argument
  // is the width of the number field, so width 5 pads 33 to "   33".
  EXPECT_EQ(gridding::progress_record(1, 3, 3), "+Gridding... 33%");
  EXPECT_EQ(gridding::progress_record(2, 3, 3), "+Gridding... 66%");
  EXPECT_EQ(gridding::progress_record(3, 3, 3), "+Gridding...100%");
  EXPECT_EQ(gridding::progress_record(1, 200, 3), "+Gridding...  0%");
  EXPECT_EQ(gridding::progress_record(14, 200, 3), "+Gridding...  7%");
  EXPECT_EQ(gridding::progress_record(1, 3, 5), "+Gridding...   33%");
  EXPECT_EQ(gridding::progress_record(3, 3, 5), "+Gridding...  100%");
}

TEST(GriddingFiles, EstimateGridVisitsRowsInFileOrderAfterTheirProgressLine) {
  GridDefinition grid;
  grid.nx = 2;
  grid.ny = 3;
  grid.xg(1) = 10;
  grid.xg(2) = 20;
  grid.yg(1) = 3;
  grid.yg(2) = 2;
  grid.yg(3) = 1;
  NodeValues zg;
  std::ostringstream out;
  {
    common::Console console(out);
    // The callback receives node (i, j) and its coordinates, and it stores zp into zg at (j-1)*nx
    // + i. For example, i 1, j 2 gives zg(3) = 10 + 2 = 12.
    gridding::estimate_grid(console, grid, gridding::progress_width, zg,
                            [&](int i, int j, float xp, float yp, float& zp) {
                              zp = xp + yp;
                              // Each progress text is 15 characters. When row j's nodes are
                              // visited, j texts and the j-1 carriage returns between them have
                              // been written. So each row's line comes before its nodes, and its
                              // separator comes after them.
                              EXPECT_EQ(out.str().size(), static_cast<std::size_t>(15 * j + j - 1))
                                  << "node " << i << ", " << j;
                            });
  }
  // The console text has no leading '+': each line but the last ends in a carriage return, and the
  // last ends in a newline.
  EXPECT_EQ(out.str(), "Gridding... 33%\rGridding... 66%\rGridding...100%\n");
  EXPECT_EQ(zg(1), 13.0f);
  EXPECT_EQ(zg(2), 23.0f);
  EXPECT_EQ(zg(3), 12.0f);
  EXPECT_EQ(zg(6), 21.0f);
}

}  // namespace
