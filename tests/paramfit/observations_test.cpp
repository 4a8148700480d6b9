/*
 * These tests cover the observation points. Each point is placed in the square between four
 * neighbouring cell centres, with bilinear weights. Points outside the model, in the outer half of
 * a border cell or next to an inactive cell are dropped, and the remaining list is compacted. The
 * tests also cover the console question whether to stop, reading the observation file up to 200
 * points, and the error when no point remains. The helpers build a grid of 10 by 10 cells and
 * append points at 1-based positions.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "common/error.h"
#include "paramfit/observations.h"
#include "tests/support/run.h"

namespace {

using paramfit::State;

// Three columns and two rows of 10 by 10: centres at x = 5, 15, 25 and y = 15 (row 1), 5.
std::unique_ptr<State> grid_3_by_2() {
  auto s = std::make_unique<State>();
  s->flow.nx = 3;
  s->flow.ny = 2;
  for (int i = 1; i <= 3; ++i) s->flow.delx(i) = 10;
  for (int j = 1; j <= 2; ++j) s->flow.dely(j) = 10;
  return s;
}

// nobs is incremented first, so the new point takes index nobs, counting from 1. The name is
// fitted to 10 characters.
void add_point(State& s, const std::string& name, double x, double y, double head) {
  ++s.nobs;
  s.obs_name[s.nobs] = common::fit(name, 10);
  s.obs_x(s.nobs) = x;
  s.obs_y(s.nobs) = y;
  s.obs_head(s.nobs) = head;
}

TEST(ObservationPlacement, CellsOfThePartsCases) {
  struct Case {
    double x, y;
    int col, row;  // 0: dropped
  };
  // col and row name the upper-left cell of the square of centres around the point. A point on the
  // centre line of the last column or row has no square beyond it and is dropped. A point on the
  // centre line of column 2 (x = 15) goes to column 2, so a square's lower edge counts as inside
  // it.
  const Case cases[] = {
      {10, 10, 1, 1},  // middle of the first square
      {5, 15, 1, 1},   // centre of the first cell
      {15, 10, 2, 1},  // on the centre line of column 2
      {12, 15, 1, 1},  // on the centre line of row 1
      {25, 10, 0, 0},  // on the centre line of the last column
      {10, 5, 0, 0},   // on the centre line of the last row
      {2, 10, 0, 0},   // outer half of an edge cell
      {10, 17, 0, 0},
  };
  for (const auto& c : cases) {
    auto s = grid_3_by_2();
    add_point(*s, "P", c.x, c.y, 1);
    std::ostringstream err;
    const int dropped = paramfit::place_observations(*s, common::Warnings("paramfit", err));
    EXPECT_EQ(dropped, c.col == 0 ? 1 : 0) << c.x << " " << c.y;
    if (c.col == 0) {
      EXPECT_EQ(err.str(), "paramfit: observation point 1 (P, x " + common::shortest(c.x) +
                               ", y " + common::shortest(c.y) +
                               ") is left out: it lies outside the model or in the outer half "
                               "of a border cell\n");
      continue;
    }
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(s->obs_col(1), c.col) << c.x << " " << c.y;
    EXPECT_EQ(s->obs_row(1), c.row) << c.x << " " << c.y;
  }
  auto s = grid_3_by_2();
  add_point(*s, "P", 10, 10, 1);
  paramfit::place_observations(*s, common::Warnings("paramfit", std::cerr));
  // (10, 10) is the middle of the centres (5, 15), (15, 15), (5, 5) and (15, 5), so every weight
  // is 0.25. w2 and w3 are stored negated, which is why the formula at the next test subtracts
  // them.
  EXPECT_EQ(s->obs_w1(1), 0.25);
  EXPECT_EQ(s->obs_w2(1), -0.25);  // stored negated
  EXPECT_EQ(s->obs_w3(1), -0.25);
  EXPECT_EQ(s->obs_w4(1), 0.25);
}

// Bilinear weights reproduce a plane exactly, so any error shows up beyond 1e-12.
TEST(ObservationPlacement, WeightsReproduceAPlaneOnUnevenCells) {
  auto s = std::make_unique<State>();
  auto& f = s->flow;
  f.nx = 4;
  f.ny = 3;
  const double widths[] = {0, 10, 30, 5, 20}, heights[] = {0, 8, 40, 12};
  for (int i = 1; i <= 4; ++i) f.delx(i) = widths[i];
  for (int j = 1; j <= 3; ++j) f.dely(j) = heights[j];
  // Cell centres: x = 5, 25, 42.5, 55; y (up from the bottom) = 56, 32, 6.
  const double xc[] = {0, 5, 25, 42.5, 55}, yc[] = {0, 56, 32, 6};
  auto plane = [](double x, double y) { return 100 + 0.25 * x - 0.5 * y; };
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 3; ++j) f.head(i, j) = plane(xc[i], yc[j]);
  }
  // (5, 56) sits on the first centre. (54.9, 6.1) lies just inside the last square. (50, 31.9)
  // lies just below the row 2 centre at y = 32, so it belongs to the square of rows 2 and 3.
  const double points[][2] = {{7, 50}, {30, 20}, {50, 31.9}, {5, 56}, {54.9, 6.1}};
  for (const auto& p : points) add_point(*s, "P", p[0], p[1], 0);
  ASSERT_EQ(paramfit::place_observations(*s, common::Warnings("paramfit", std::cerr)), 0);
  for (int k = 1; k <= s->nobs; ++k) {
    const int i = s->obs_col(k), j = s->obs_row(k);
    const double h = s->obs_w1(k) * f.head(i, j) - s->obs_w2(k) * f.head(i + 1, j) -
                     s->obs_w3(k) * f.head(i, j + 1) + s->obs_w4(k) * f.head(i + 1, j + 1);
    EXPECT_NEAR(h, plane(s->obs_x(k), s->obs_y(k)), 1e-12) << k;
    // The point lies in [xc[i], xc[i+1]): on or right of the left centre and strictly left of the
    // right one.
    EXPECT_LE(xc[i], s->obs_x(k));
    EXPECT_LT(s->obs_x(k), xc[i + 1]);
  }
}

TEST(ObservationPlacement, DroppedPointsAreCompactedInFileOrder) {
  auto s = grid_3_by_2();
  // Point four at (20, 10) lies in the square of columns 2 and 3, which includes cell (3, 2). The
  // other five points, with x below 15, lie in the square of columns 1 and 2.
  s->flow.head(3, 2) = -9999.0;  // a missing head makes the square of columns 2, 3 unusable
  add_point(*s, "one", 6, 10, 1.5);
  add_point(*s, "two", 7, 11, 2.5);
  add_point(*s, "three", 8, 12, 3.5);
  add_point(*s, "four", 20, 10, 4.5);
  add_point(*s, "five", 9, 13, 5.5);
  add_point(*s, "six", 10, 14, 6.5);
  std::ostringstream err;
  // The return value counts dropped points. The warning cites the point's position in the file
  // (4), not its place after compaction.
  EXPECT_EQ(paramfit::place_observations(*s, common::Warnings("paramfit", err)), 1);
  EXPECT_EQ(err.str(), "paramfit: observation point 4 (four, x 20, y 10) is left out: a cell "
                       "around it is inactive (head -9999.0 in the model file)\n");
  ASSERT_EQ(s->nobs, 5);
  const char* names[] = {"", "one", "two", "three", "five", "six"};
  const double x[] = {0, 6, 7, 8, 9, 10}, heads[] = {0, 1.5, 2.5, 3.5, 5.5, 6.5};
  // The later points move down one place in file order, carrying name, coordinates and head along.
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(s->obs_name[k], common::fit(names[k], 10));
    EXPECT_EQ(s->obs_x(k), x[k]);
    EXPECT_EQ(s->obs_y(k), x[k] + 4);
    EXPECT_EQ(s->obs_head(k), heads[k]);
  }
}

struct Answer {
  std::string input;
  bool stops;
};

TEST(StopQuestion, ConsoleTextAndAnswers) {
  // A "y" after at most two blanks stops, upper or lower case and with trailing letters. Three
  // blanks, "no", an empty line or the end of input count as No.
  const Answer answers[] = {{"y\n", true},   {" y\n", true},  {"yes\n", true}, {"Y\n", true},
                            {"  y\n", true}, {"   y\n", false}, {"no\n", false}, {"\n", false},
                            {"", false}};
  for (const auto& a : answers) {
    std::ostringstream out, err;
    std::istringstream in(a.input);
    common::Console console(out);
    common::TextInput input(in, "console answer");
    paramfit::Terminal t{console, input, err, in, false};
    const bool stopped = paramfit::ask_stop(t, 3);
    console.finish();
    EXPECT_EQ(stopped, a.stops) << '"' << a.input << '"';
    const std::string question =
        "\x1b[20;14H  3 observation points are outside of the model area"
        "\r\x1b[21;14H Stop calibration? ........... [Yes/No] <CR=No> ";
    // Only a stopping answer adds the codes that clear the screen and home the cursor.
    EXPECT_EQ(out.str(), question + (a.stops ? "\r\x1b[2J\r\x1b[H\n" : "\n")) << a.input;
  }
}

// The end of the file ends the list quietly, blank lines before it included; a record
// that cannot be read, one cut short by the end of the file, and records after the 200th
// are warned of.
TEST(ObservationFile, ListEndsAtTheEndOfTheFileABadRecordOr200Points) {
  test::TempDir dir;
  std::string many;
  // 250 records, W1 to W250, each with x 1, y 2 and head 3.
  for (int k = 1; k <= 250; ++k) {
    many += 'W';
    many += std::to_string(k);
    many += " 1 2 3\n";
  }
  struct Case {
    std::string text;
    int nobs;
    std::string warning = "";
  };

  const std::string file = (dir / "points.obs").string();
  const std::string two_hundred = many.substr(0, many.find("W201 "));
  const std::string list_end =
      "; the observation list ends there with the 1 point read before it\n";
  const std::string beyond = "paramfit: " + file +
                             ": more than 200 observation points; only the first 200 are read\n";
  const Case cases[] = {
      {"", 0, ""},
      {"'well A' 10.5 20 101.25  first\nB,1,2,3\n", 2, ""},
      {"A 1 2 3\n\n  \n\t\n", 1, ""},
      {"A 1 2 3\r\n\r\n", 1, ""},
      {"A 1 2 3", 1, ""},
      {"A 1 2 3\nB 1 x 3\nC 1 2 3\n", 1,
       "paramfit: " + file + ", line 2: expected a real number (observation y), found \"x\"" +
           list_end},
      {"A 1 2 3\nB 1 2\n\n", 1,
       "paramfit: " + file +
           ", line 4: unexpected end of file, expected a real number (observed head)" + list_end},
      {two_hundred + "\n\n", 200, ""},
      {many, 200, beyond},
      {two_hundred + "bad\n", 200, beyond},
  };
  for (const auto& c : cases) {
    test::write_file(dir / "points.obs", c.text);
    State s;
    s.obs_file = common::fit(file, 80);
    std::ostringstream err;
    paramfit::read_observations(s, common::Warnings("paramfit", err));
    EXPECT_EQ(s.nobs, c.nobs) << c.text.substr(0, 40);
    // nobs_read equals nobs here because reading drops no point; placement is not run.
    EXPECT_EQ(s.nobs_read, c.nobs);
    EXPECT_EQ(err.str(), c.warning) << c.text.substr(0, 40);
    if (c.nobs == 2) {
      EXPECT_EQ(s.obs_name[1], "well A    ");
      EXPECT_EQ(s.obs_x(1), 10.5);
      EXPECT_EQ(s.obs_head(1), 101.25);
      EXPECT_EQ(s.obs_name[2], "B         ");
    }
  }
  State s;
  s.obs_file = common::fit((dir / "none.obs").string(), 80);
  EXPECT_THROW(paramfit::read_observations(s, common::Warnings("paramfit", std::cerr)),
               common::InputError);
}

TEST(ObservationFile, NoKeptPointIsAnInputError) {
  State s;
  s.obs_file = common::fit("wells.obs", 80);
  s.nobs_read = 4;
  try {
    // Four points were read, but none is kept (nobs is 0), so there is nothing to calibrate and
    // the call throws.
    paramfit::require_observations(s);
    ADD_FAILURE();
  } catch (const common::InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "wells.obs: no observation point lies between four usable cell centres; there is "
              "nothing to calibrate against");
  }
}

}  // namespace
