/*
 * Checks the exact escape sequences of the optimization panel: frame clears the screen and writes
 * 36 characters of an 80-character title at row 2, column 26 of the cursor code, and proto writes
 * five solver rows starting at row 16, column 19.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "common/textin.h"
#include "paramfit/panel.h"

namespace {

TEST(Panel, FrameClearsAndShows36CharactersAtColumn27) {
  std::ostringstream out;
  common::Console console(out);
  paramfit::frame(console, common::fit(" LEVENBERG-MARQUARDT-METHOD", 80));
  console.finish();
  EXPECT_EQ(out.str(), "\x1b[2J\r\x1b[H\r\x1b[2;26H LEVENBERG-MARQUARDT-METHOD         \n");
}

TEST(Panel, SolverRows16To20) {
  auto f = std::make_unique<flow::State>();
  f->n_outer = 2;
  f->n_inner = 17;
  f->max_dh = 1.23456e-3;
  f->head_crit = 1e-6;
  std::ostringstream out;
  common::Console console(out);
  paramfit::proto(console, *f);
  EXPECT_EQ(out.str(),
            "\x1b[16;19HInformation from the PCG solver:"
            "\r\x1b[17;19HOuter iteration ................           2"
            "\r\x1b[18;19HInner iteration ................          17"
            "\r\x1b[19;19HMax. head change.............[L]  1.2346E-03"
            "\r\x1b[20;19HHead change criterion........[L]  1.0000E-06");
  // Without active cells the largest change stays -1e25, which does not fit the field.
  f->max_dh = -9.999999562023526e+24;
  std::ostringstream out2;
  common::Console console2(out2);
  paramfit::proto(console2, *f);
  // Ten asterisks fill the ten characters that a value such as 1.2346E-03 takes.
  EXPECT_NE(out2.str().find("[L]  **********\r"), std::string::npos);
}

}  // namespace
