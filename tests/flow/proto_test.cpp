/*
 * Checks the status panel that flow::proto writes to a console. panel() fills a State with fixed
 * period, step, iteration and head-change values and returns the written text. Each row is placed
 * at its row from 10 on, column 17, by an escape sequence, and rows are separated by carriage
 * returns. Modes 0 and 2 give the same six rows; only mode 1 adds the simulation-time row, where
 * 1.5 * 86400 seconds shows as 1.500 days.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "flow/proto.h"

namespace {

std::string panel(int mode, double max_dh) {
  auto s = std::make_unique<flow::State>();
  s->mode = mode;
  s->kper = 2;
  s->kstep = 13;
  s->n_outer = 3;
  s->n_inner = 1234567;
  s->max_dh = max_dh;
  s->head_crit = 1e-6;
  s->elapsed = 1.5 * 86400;
  std::ostringstream out;
  common::Console console(out);
  flow::proto(console, *s);
  return out.str();
}

TEST(SolverPanel, RowsOfSteadyAndTransientRuns) {
  const std::string rows_10_to_15 =
      "\x1b[10;17H  PERIOD .......................             2"
      "\r\x1b[11;17H  TIME STEP ....................            13"
      "\r\x1b[12;17H  OUTER ITERATION ..............             3"
      "\r\x1b[13;17H  INNER ITERATION ..............       1234567"
      "\r\x1b[14;17H  MAX. HEAD CHANGE...........[L]    0.0000E+00"
      "\r\x1b[15;17H  HEAD CHANGE CRITERION......[L]    1.0000E-06";
  EXPECT_EQ(panel(0, 0.0), rows_10_to_15);
  EXPECT_EQ(panel(2, 0.0), rows_10_to_15);
  EXPECT_EQ(panel(1, 0.0),
            rows_10_to_15 + "\r\x1b[16;17H  SIMULATION TIME ...........[D]         1.500");
}

}  // namespace
