/*
 * Copies the observation points read by the flow library into the calibration state. It then keeps
 * only the points inside a rectangle of four cell centres with usable heads, and gives each one
 * its cell and four bilinear weights. read_observations comes first. place_observations needs the
 * model's cell sizes and heads, and shrinks nobs. require_observations tells from nobs_read
 * whether nothing was read or nothing could be placed.
 */
#include "paramfit/observations.h"

#include "common/error.h"
#include "common/textout.h"
#include "flow/observations.h"

namespace paramfit {

void read_observations(State& s, const common::Warnings& warn) {
  auto in = common::TextInput::open_required(s.obs_file);
  const flow::ObservationTable& table = s.flow.obs;
  flow::read_observations(&in, s.flow.obs, warn);
  s.nobs = table.nobs;
  for (int k = 1; k <= s.nobs; ++k) {
    s.obs_name[k] = table.obs_name(k);
    s.obs_x(k) = table.obs_x(k);
    s.obs_y(k) = table.obs_y(k);
    s.obs_head(k) = table.obs_head(k);
  }
  // This is the count before placement, which require_observations uses to word its error once
  // nobs has fallen to 0.
  s.nobs_read = s.nobs;
}

int place_observations(State& s, const common::Warnings& warn) {
  const flow::State& f = s.flow;
  double total_height = 0;
  for (int j = 1; j <= f.ny; ++j) total_height += f.dely(j);

  int kept = 0;
  for (int p = 1; p <= s.nobs; ++p) {
    const double x = s.obs_x(p), y = s.obs_y(p);
    // Row and column centres are carried from cell to cell as the scan goes, y measured
    // upward from the lower edge of the last row.
    double top = total_height;
    bool placed = false, beside_missing = false;
    for (int j = 1; j <= f.ny - 1 && !placed; ++j) {
      const double base = top - f.dely(j);
      const double yc_j = base + 0.5 * f.dely(j);
      const double yc_below = (base - f.dely(j + 1)) + 0.5 * f.dely(j + 1);
      top = base;
      double left = 0;
      for (int i = 1; i <= f.nx - 1; ++i) {
        const double right = left + f.delx(i);
        const double xc_i = right - 0.5 * f.delx(i);
        const double xc_east = (right + f.delx(i + 1)) - 0.5 * f.delx(i + 1);
        left = right;
        // The bounds are half-open. A point on a lower or east centre line belongs to the next
        // rectangle, so one on the centres of the last row or last column is dropped.
        if (!(xc_i <= x && x < xc_east && yc_below < y && y <= yc_j)) continue;
        // A missing-value corner does not end the search. The point is reported as beside an
        // inactive cell only if no other rectangle takes it.
        if (f.head(i, j) == flow::missing_value || f.head(i + 1, j) == flow::missing_value ||
            f.head(i + 1, j + 1) == flow::missing_value ||
            f.head(i, j + 1) == flow::missing_value) {
          beside_missing = true;
          continue;
        }
        // Kept points are written back at index kept, which never exceeds p, so no point still to
        // be scanned is overwritten.
        ++kept;
        s.obs_col(kept) = static_cast<std::int16_t>(i);
        s.obs_row(kept) = static_cast<std::int16_t>(j);
        // D is negative; the second and third weights come out negated, which the model
        // run's interpolation undoes.
        const double d = (xc_east - xc_i) * (yc_below - yc_j);
        // Example: take xc_i 5, xc_east 15, yc_j 15, yc_below 5 and the point (10, 10). Then d is
        // -100 and the weights are 0.25, -0.25, -0.25, 0.25, which the model run's signs turn into
        // a quarter of each corner head.
        s.obs_w1(kept) = (y - yc_below) * (x - xc_east) / d;
        s.obs_w2(kept) = (y - yc_below) * (x - xc_i) / d;
        s.obs_w3(kept) = (x - xc_east) * (y - yc_j) / d;
        s.obs_w4(kept) = (y - yc_j) * (x - xc_i) / d;
        s.obs_name[kept] = s.obs_name[p];
        s.obs_x(kept) = x;
        s.obs_y(kept) = y;
        s.obs_head(kept) = s.obs_head(p);
        placed = true;
        break;
      }
    }
    if (!placed) {
      const std::string_view inactive =
          "a cell around it is inactive (head -9999.0 in the model file)";
      warn(flow::left_out_point(p, s.obs_name[p], x, y,
                                beside_missing ? inactive : flow::outside_centres()));
    }
  }
  const int dropped = s.nobs - kept;
  s.nobs = kept;
  return dropped;
}

bool ask_stop(Terminal& t, int dropped) {
  common::locate(t.console, 20, 15);
  t.console.record(common::fmt_int(dropped, 3) +
                   " observation points are outside of the model area");
  common::locate(t.console, 21, 15);
  t.console.free("Stop calibration? ........... [Yes/No] <CR=No> ");
  t.console.flush();
  // Three blanks stand for no answer. The end of the answers leaves them in place, so the reply is
  // No.
  std::string answer = "   ";
  try {
    answer = t.answers.read_line(3, "stop question");
  } catch (const common::InputError& e) {
    if (!e.is_end_of_file()) throw;  // the end of the answers counts as an empty answer
  }
  t.console.answer_read();
  const auto first = answer.find_first_not_of(' ');
  const char reply = first == std::string::npos ? ' ' : answer[first];
  if (reply != 'Y' && reply != 'y') return false;
  common::cls(t.console);
  return true;
}

void require_observations(const State& s) {
  if (s.nobs > 0) return;
  const std::string what = s.nobs_read == 0
                               ? "no observation point could be read"
                               : "no observation point lies between four usable cell centres";
  throw common::InputError(common::InputError::Kind::invalid,
                           common::located(common::trim_right(s.obs_file), 0,
                                           what + "; there is nothing to calibrate against"));
}

}  // namespace paramfit
