#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "transrun/state.h"
#include "transrun/step.h"

namespace {

// A 3 by 3 model of unit cells (volume factor 1, dt 1) without flow, with every normal and
// cross dispersion coefficient 1, so that the centre cell's change is the sum of its open
// dispersion terms. Neighbour concentrations are distinct powers of two.
transrun::State dispersion_only() {
  transrun::State s;
  s.nx = 3;
  s.ny = 3;
  s.retard = 1;
  s.dt = 1;
  for (int j = 0; j <= 4; ++j) {
    s.dely(j) = 1;
    for (int i = 0; i <= 4; ++i) {
      s.delx(i) = 1;
      s.thickness(i, j) = 1;
      s.porosity(i, j) = 1;
      s.dxx(i, j) = s.dxy(i, j) = s.dyy(i, j) = s.dyx(i, j) = 1;
    }
  }
  const int values[3][3] = {{16, 4, 32}, {1, 0, 2}, {64, 8, 128}};  // [j-1][i-1]
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 3; ++i) {
      s.conc(i, j) = static_cast<float>(values[j - 1][i - 1]);
      s.boundary_flag(i, j) = 1;
      s.transport_flag(i, j) = 1;
    }
  }
  return s;
}

TEST(TransrunStep, ClosedFacesAndCrossTermsFollowTheNeighbourFlags) {
  // Terms of the centre cell by hand: Dim = 1, Dip = 2, Djm = 4, Djp = 8;
  // Xip = ((128 - 32) + (8 - 4)) / 4 = 25, Xim = -((64 - 16) + (8 - 4)) / 4 = -13,
  // Xjp = ((128 - 64) + (2 - 1)) / 4 = 16.25, Xjm = -((32 - 16) + (2 - 1)) / 4 = -4.25.
  constexpr int big = std::numeric_limits<int>::max();
  struct Case {
    const char* what;
    std::array<int, 9> flags;  // transport flags row by row: NW N NE / W C E / SW S SE
    float expected;
  };
  const std::vector<Case> cases = {
      {"all in transport", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 39},
      {"a corner outside: no cross terms", {1, 1, 0, 1, 1, 1, 1, 1, 1}, 15},
      {"west outside closes its face", {1, 1, 1, 0, 1, 1, 1, 1, 1}, 14},
      {"flags 2 0 1 1 add up to 4: nothing closes", {1, 1, 1, 0, 1, 2, 1, 1, 1}, 39},
      {"west and north closed, no cross terms", {1, 0, 1, 0, 1, 2, 1, 1, 1}, 10},
      {"west closed with its cross term, others cross", {2, 1, 1, 0, 1, 1, 1, 1, 1}, 51},
      // Flags count with their whole value, however large: the sums must not wrap around
      // (in 32 bits the first would come to -8, the second's face sum to exactly 4).
      {"eight neighbours of the largest flag", {big, big, big, big, 1, big, big, big, big}, 39},
      {"face flags 0, big, big, 6 do not add up to 4", {1, big, 1, 0, 1, big, 1, 6, 1}, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    transrun::State s = dispersion_only();
    for (int k = 0; k < 9; ++k) s.transport_flag(1 + k % 3, 1 + k / 3) = c.flags[k];
    transrun::loop_coefficients(s);
    transrun::new_concentrations(s);
    EXPECT_EQ(s.conc_new(2, 2), c.expected);
  }
}

TEST(TransrunStep, CellStatesDecideWhichCellsAreUpdatedKeptOrCleared) {
  struct Case {
    int flow, transport;
    float expected;  // initial concentration 5, no exchange with the neighbours
  };
  const std::vector<Case> cases = {
      {1, 1, 5}, {-1, 1, 5}, {-3, 1, 5}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, {-1, 0, 0}, {1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flow) + " " + std::to_string(c.transport));
    transrun::State s = dispersion_only();
    for (int j = 1; j <= 3; ++j) {
      for (int i = 1; i <= 3; ++i) s.conc(i, j) = 5;
    }
    s.boundary_flag(2, 2) = c.flow;
    s.transport_flag(2, 2) = c.transport;
    s.decay_rate = 0.1f;  // an updated cell decays: 5 - 0.5
    transrun::loop_coefficients(s);
    transrun::new_concentrations(s);
    EXPECT_FLOAT_EQ(s.conc_new(2, 2), c.flow == 1 && c.transport == 1 ? 4.5f : c.expected);
  }
}

// One unit cell of porosity 1 with a face flow across the model's edge at column nx and a
// net outflow made up by its source; dt 0.25.
TEST(TransrunStep, EdgeFlowsAndSourcesWithUpstreamWeighting) {
  struct Case {
    const char* what;
    float edge_flow;  // qx(1, 1), volume per day; > 0 leaves the model
    float expected;
  };
  // Concentration 1, source concentration 3. Outflow 2: advection -2, source +6;
  // inflow -2 brings the ring's 0 and the net inflow leaves through a sink: -2.
  const std::vector<Case> cases = {
      {"outflow", 2, 1 + 0.25f * (-2 + 6)},
      {"inflow", -2, 1 + 0.25f * (0 - 2)},
      {"still", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    transrun::State s;
    s.nx = s.ny = 1;
    s.retard = 1;
    s.dt = 0.25f;
    s.weighting = 1;
    s.delx(1) = s.dely(1) = s.thickness(1, 1) = s.porosity(1, 1) = 1;
    s.boundary_flag(1, 1) = s.transport_flag(1, 1) = 1;
    s.conc(1, 1) = 1;
    s.src_conc(1, 1) = 3;
    s.qx(1, 1) = c.edge_flow;
    s.qnet(1, 1) = c.edge_flow;
    transrun::advection_weights(s);
    transrun::loop_coefficients(s);
    transrun::new_concentrations(s);
    EXPECT_EQ(s.conc_new(1, 1), c.expected);
  }
}

TEST(TransrunStep, AdvectionWeights) {
  struct Case {
    int weighting;
    std::array<float, 4> expected;  // w_im, w_ip, w_jm, w_jp of cell (2, 2)
  };
  // Flow into the cell from the west and north (positive), out of it to the east
  // (negative: towards column 2 from column 3) and none to the south.
  for (const Case& c : {Case{1, {1, 0, 1, 1}}, Case{2, {0.5f, 0.5f, 0.5f, 0.5f}},
                        Case{0, {0, 0, 0, 0}}, Case{3, {0, 0, 0, 0}}}) {
    SCOPED_TRACE(c.weighting);
    transrun::State s;
    s.nx = s.ny = 3;
    s.weighting = c.weighting;
    s.qx(1, 2) = 1;
    s.qx(2, 2) = -1;
    s.qy(2, 1) = 1;
    s.qy(2, 2) = 0;
    transrun::advection_weights(s);
    EXPECT_EQ(s.w_im(2, 2), c.expected[0]);
    EXPECT_EQ(s.w_ip(2, 2), c.expected[1]);
    EXPECT_EQ(s.w_jm(2, 2), c.expected[2]);
    EXPECT_EQ(s.w_jp(2, 2), c.expected[3]);
  }
}

}  // namespace
