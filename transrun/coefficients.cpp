#include "transrun/coefficients.h"

#include <cmath>
#include <limits>
#include <string>

#include "common/error.h"
#include "common/textout.h"

namespace transrun {

namespace {

enum class Face { x, y };

// Dispersion tensor of a face from the velocity components (vx, vy) there: the normal term
// (longitudinal dispersivity along the face normal) and the cross term. Diffusion is
// scaled by porosity and retardation, the dispersivity terms are not.
void tensor(const State& s, Face face, double vx, double vy, double porosity, float& normal,
            float& cross) {
  const double vx2 = vx * vx, vy2 = vy * vy;
  const float v = store(std::sqrt(vx2 + vy2));
  const double diffusion = s.diff_coef * porosity * s.retard;
  if (v == 0) {
    normal = store(diffusion);
    cross = 0;
    return;
  }
  const double alpha_l = s.alpha_l, alpha_t = s.alpha_t;
  const double mechanical = face == Face::x ? alpha_l * vx2 + alpha_t * vy2
                                            : alpha_t * vx2 + alpha_l * vy2;
  normal = store(mechanical / v + diffusion);
  cross = store((alpha_l - alpha_t) * vx * vy / v);
}

// " (the advection limit of cell (3, 4))", or nothing while the starting value holds.
std::string limit_origin(const StepLimit& limit) {
  if (limit.what == nullptr) return "";
  std::string text = std::string(" (the ") + limit.what + " limit";
  if (limit.i > 0) {
    text += " of cell (" + std::to_string(limit.i) + ", " + std::to_string(limit.j) + ")";
  }
  return text + ")";
}

[[noreturn]] void bad_step(const State& s, const std::string& what) {
  throw common::InputError(common::InputError::Kind::invalid,
                           common::located(common::trim_right(s.model_file), 0, what));
}

}  // namespace

void StepLimit::offer(const State& s, float t, const char* kind, int i, int j) {
  // A cell that the time loop does not update needs no stable step: inactive cells often
  // hold a porosity or thickness of 0, whose limit of 0 would only stop the run. The decay
  // limit (cell 0, 0) always counts.
  const bool updated =
      i == 0 || (s.boundary_flag(i, j) == 1 && s.transport_flag(i, j) == 1);
  if (!updated && !(t > 0)) return;
  if (t < dt) {
    dt = t;
    what = kind;
    this->i = i;
    this->j = j;
  }
}

void face_dispersion(State& s) {
  const int nx = s.nx, ny = s.ny;
  // x-faces: the cross component is the mean of the four y-faces of the two cells.
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      s.face_vx(i, j) = s.qx(i, j);
      s.face_vy(i, j) = store(0.25 * (static_cast<double>(s.qy(i, j)) + s.qy(i, j - 1) +
                                      s.qy(i + 1, j - 1) + s.qy(i + 1, j)));
    }
  }
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      tensor(s, Face::x, s.face_vx(i, j), s.face_vy(i, j), s.porosity(i, j), s.dxx(i, j),
             s.dxy(i, j));
    }
  }
  // y-faces: the cross component is the mean of the four x-faces of the two cells.
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      s.face_vx(i, j) = store(0.25 * (static_cast<double>(s.qx(i - 1, j)) + s.qx(i - 1, j + 1) +
                                      s.qx(i, j + 1) + s.qx(i, j)));
      s.face_vy(i, j) = s.qy(i, j);
    }
  }
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      tensor(s, Face::y, s.face_vx(i, j), s.face_vy(i, j), s.porosity(i, j), s.dyy(i, j),
             s.dyx(i, j));
    }
  }
}

StepLimit dispersion_advection_limit(const State& s) {
  StepLimit limit;
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      // Explicit dispersion is stable while dt stays below half the cell's dispersion
      // time; dispersion along one axis alone limits the step as well.
      const float dxx = s.dxx(i, j), dyy = s.dyy(i, j);
      const double rate = dxx / (static_cast<double>(s.delx(i)) * s.delx(i)) +
                          dyy / (static_cast<double>(s.dely(j)) * s.dely(j));
      if ((dxx != 0 && dyy != 0) || rate > 0) {
        limit.offer(s, store(0.5 * s.retard * s.porosity(i, j) / rate), "dispersion", i, j);
      }
    }
  }
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      // Courant limit: the water of the cell's pore volume leaves through its faces once.
      if (s.qx(i, j) != 0 || s.qy(i, j) != 0) {
        limit.offer(s,
                    store(static_cast<double>(s.retard) * s.porosity(i, j) * s.delx(i) *
                          s.dely(j) /
                          (std::fabs(static_cast<double>(s.qx(i, j))) * s.dely(j) +
                           std::fabs(static_cast<double>(s.qy(i, j))) * s.delx(i))),
                    "advection", i, j);
      }
    }
  }
  limit.dt = store(0.5 * limit.dt);
  return limit;
}

void face_flows(State& s) {
  const int nx = s.nx, ny = s.ny;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      s.qx(i, j) = store(static_cast<double>(s.qx(i, j)) * s.dely(j) *
                         (static_cast<double>(s.thickness(i, j)) + s.thickness(i + 1, j)) / 2);
      s.qy(i, j) = store(static_cast<double>(s.qy(i, j)) * s.delx(i) *
                         (static_cast<double>(s.thickness(i, j)) + s.thickness(i, j + 1)) / 2);
    }
  }
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      s.qnet(i, j) = store((static_cast<double>(s.qx(i, j)) - s.qx(i - 1, j)) +
                           (static_cast<double>(s.qy(i, j)) - s.qy(i, j - 1)));
    }
  }
}

void source_decay_limit(const State& s, StepLimit& limit) {
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      // A source or sink exchanges the cell's water volume once; retardation does not
      // slow the exchange of water.
      if (s.qnet(i, j) != 0) {
        limit.offer(s, store(std::fabs(static_cast<double>(s.porosity(i, j)) * s.delx(i) *
                                       s.thickness(i, j) * s.dely(j) / s.qnet(i, j))),
                    "source and sink", i, j);
      }
    }
  }
  if (s.decay_rate != 0) limit.offer(s, store(1.0 / s.decay_rate), "decay", 0, 0);
}

void prepare_transport(State& s, const common::Warnings& warn) {
  face_dispersion(s);
  // A fixed step (step_ctrl < 0) takes no limit; the limits are still worked out to say
  // when the step goes beyond them.
  StepLimit limit = dispersion_advection_limit(s);
  face_flows(s);
  source_decay_limit(s, limit);
  const bool fixed = s.step_ctrl < 0;
  float dt = limit.dt;
  if (s.step_ctrl > 0 && dt > s.step_ctrl) dt = s.step_ctrl;
  if (fixed) dt = std::fabs(s.step_ctrl);
  s.dt = dt;

  // A zero, negative or non-finite step would run the loop forever or not at all, and a
  // step count beyond a 32-bit count has no defined conversion.
  if (!(dt > 0) || !std::isfinite(dt)) {
    std::string what = "the time step comes out as " + common::free_real(dt) + " days";
    if (!fixed && dt == limit.dt) what += limit_origin(limit);
    bad_step(s, what + "; it must be a positive number");
  }
  if (fixed && limit.what != nullptr && limit.dt > 0 && dt > limit.dt) {
    warn(common::trim_right(s.model_file), 0,
         "the fixed time step of " + common::shortest(dt) +
             " days is longer than the stability limit of " + common::shortest(limit.dt) +
             " days" + limit_origin(limit) + "; the run goes on with the fixed step");
  }
  const double steps = static_cast<double>(s.total_time) / dt + 0.5;
  constexpr double count_limit = 2147483648.0;  // 2^31
  // A negative simulated period gives no steps, however many times the step it spans.
  if (steps <= -count_limit - 1) {
    s.nsteps = 0;
    return;
  }
  if (!(steps < count_limit)) {
    bad_step(s, "the number of time steps (total time " + common::free_real(s.total_time) +
                    " days / time step " + common::free_real(dt) +
                    " days) is beyond " + std::to_string(std::numeric_limits<int>::max()));
  }
  s.nsteps = static_cast<int>(steps);
}

void tell_end_time(const State& s, const common::Warnings& warn) {
  // A simulated time of 0 or below asks for no step; an end beyond single precision has
  // been told with the files that hold it.
  if (!(s.total_time > 0) || !std::isfinite(s.sim_time)) return;
  const double asked = s.total_time, end = s.sim_time;
  if (!(std::fabs(end - asked) > 0.01 * asked)) return;
  const std::string steps = std::to_string(s.nsteps) + " of " + common::shortest(s.dt) + " days";
  const double whole_steps = static_cast<double>(s.nsteps) * s.dt;
  const std::string why =
      std::fabs(whole_steps - asked) > 0.01 * asked
          ? "it takes whole time steps, " + steps +
                " (the simulated time over the time step, rounded); a simulated time of a "
                "whole number of time steps ends the run on it"
          : "the simulated time is a running sum of its time steps, " + steps +
                ", in single precision, which rounds each step; fewer, longer time steps "
                "keep the sum closer";
  warn(common::trim_right(s.model_file), 0,
       "the run ends at " + common::shortest(s.sim_time) + " days, not at the simulated time " +
           "of " + common::shortest(s.total_time) + " days: " + why);
}

void show_time_step(common::Console& console, const State& s) {
  common::locate(console, 9, 22);
  console.free("TIME INCREMENT .......[D]: ", s.dt);
  common::locate(console, 10, 22);
  console.free("NUMBER OF TIME STEPS ....: ", s.nsteps);
}

}  // namespace transrun
