#include "flow/conductance.h"

#include <cmath>

namespace flow {

namespace {

void confined(State& s) {
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      const double t1 = s.transm(i, j), t2 = s.transm(i + 1, j), t3 = s.transm(i, j + 1);
      double denominator = t1 * s.delx(i + 1) + t2 * s.delx(i);
      s.cond_x(i, j) = denominator == 0 ? 0.0 : 2 * t1 * t2 * s.dely(j) / denominator;
      denominator = t1 * s.dely(j + 1) + t3 * s.dely(j);
      s.cond_y(i, j) =
          denominator == 0 ? 0.0 : 2 * s.aniso * t1 * t3 * s.delx(i) / denominator;
    }
  }
}

double saturated(const State& s, int i, int j) {
  const double b = s.head(i, j) - s.bottom(i, j);
  return b > 0 ? b : 0.0;
}

// Conductances of an unconfined aquifer from conductivity times the saturated thickness
// `thickness`(s, i, j) of each cell; an inactive or dry cell conducts nothing.
template <class Thickness>
void unconfined_conductances(State& s, Thickness thickness) {
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      s.cond_x(i, j) = 0;
      s.cond_y(i, j) = 0;
      if (s.transm(i, j) == 0) continue;
      const double t1 = s.transm(i, j) * thickness(s, i, j);
      const double t2 = s.transm(i + 1, j) * thickness(s, i + 1, j);
      const double t3 = s.transm(i, j + 1) * thickness(s, i, j + 1);
      double denominator = t1 * s.delx(i + 1) + t2 * s.delx(i);
      s.cond_x(i, j) = denominator == 0 ? 0.0 : (2 * t1 * t2 / denominator) * s.dely(j);
      denominator = t1 * s.dely(j + 1) + t3 * s.dely(j);
      s.cond_y(i, j) =
          denominator == 0 ? 0.0 : (2 * s.aniso * t1 * t3 / denominator) * s.delx(i);
    }
  }
}

// A dry cell is wetted by its first neighbour (west, north, east, south) that is wet and
// stands more than the threshold above the dry cell's own bottom.
void try_rewet(State& s, IntNodeGrid& dry_flag, int i, int j) {
  const int di[] = {-1, 0, 1, 0};
  const int dj[] = {0, -1, 0, 1};
  for (int k = 0; k < 4; ++k) {
    const int ni = i + di[k], nj = j + dj[k];
    if (ni < 1 || nj < 1 || ni > s.nx || nj > s.ny) continue;
    if (dry_flag(ni, nj) != 0) continue;
    const double t = s.head(ni, nj) - s.bottom(i, j);
    if (!(t > s.rewet_thresh)) continue;
    s.head(i, j) = s.bottom(i, j) + 0.1 * t;
    dry_flag(i, j) = 2;
    s.transm(i, j) = s.transm_read(i, j);
    return;
  }
}

void unconfined(State& s, IntNodeGrid& dry_flag, common::OutFile& protocol) {
  for (int j = 1; j <= s.ny; ++j)
    for (int i = 1; i <= s.nx; ++i)
      if (dry_flag(i, j) == 2) dry_flag(i, j) = 0;

  // Column by column: a cell sees the new state of its west and north neighbours.
  for (int i = 1; i <= s.nx; ++i) {
    for (int j = 1; j <= s.ny; ++j) {
      if (dry_flag(i, j) == 1) {
        try_rewet(s, dry_flag, i, j);
      } else if (s.head(i, j) <= s.bottom(i, j)) {
        protocol.record("(Node [" + common::fmt_int(i, 3) + "," + common::fmt_int(j, 3) +
                        "] went dry); HEAD=" + common::fmt_exp(s.head(i, j), 12, 5) +
                        " Bottom=" + common::fmt_exp(s.bottom(i, j), 12, 5));
        dry_flag(i, j) = 1;
        s.transm(i, j) = 0;
        s.head(i, j) = dry_head;
      }
    }
  }

  unconfined_conductances(s, saturated);
}

}  // namespace

void trans(State& s, IntNodeGrid& dry_flag, common::OutFile& protocol) {
  if (s.aq_type == 0) {
    confined(s);
  } else {
    unconfined(s, dry_flag, protocol);
  }
}

void trans(State& s, const Smoothing& smoothing) {
  if (s.aq_type == 0) {
    confined(s);
    return;
  }
  // At or below r the thickness is a + b exp((h - bottom - r) / b): r with slope 1 at r,
  // and 0.1 r far below the bottom.
  const double r = smoothing.resid_thick, a = 0.1 * r, b = r - a;
  unconfined_conductances(s, [&](const State& st, int i, int j) {
    const double saturated = st.head(i, j) - st.bottom(i, j);
    return saturated <= r ? a + b * std::exp((saturated - r) / b) : saturated;
  });
}

}  // namespace flow
