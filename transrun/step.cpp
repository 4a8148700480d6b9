#include "transrun/step.h"

namespace transrun {

namespace {

float store(double value) { return static_cast<float>(value); }

float upstream(float flow) { return flow >= 0 ? 1.0f : 0.0f; }

}  // namespace

void advection_weights(State& s) {
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      if (s.weighting == 1) {
        s.w_im(i, j) = upstream(s.qx(i - 1, j));
        s.w_ip(i, j) = upstream(s.qx(i, j));
        s.w_jm(i, j) = upstream(s.qy(i, j - 1));
        s.w_jp(i, j) = upstream(s.qy(i, j));
      } else if (s.weighting == 2) {
        s.w_im(i, j) = 0.5f;
        s.w_ip(i, j) = 0.5f;
        s.w_jm(i, j) = 0.5f;
        s.w_jp(i, j) = 0.5f;
      }
    }
  }
}

void new_concentrations(State& s) {
  const Grid& c = s.conc;
  const Grid& m = s.thickness;
  const FlagGrid& tf = s.transport_flag;
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      const int flow = s.boundary_flag(i, j);
      const int transport = tf(i, j);
      if (!(flow == 1 && transport == 1)) {
        // A fixed-concentration cell keeps its value; every other cell outside the
        // updated ones is cleared.
        s.conc_new(i, j) = flow < 0 && transport == 1 ? c(i, j) : 0.0f;
        continue;
      }
      const double cij = c(i, j);
      const double mij = m(i, j);
      const double dx = s.delx(i), dy = s.dely(j);

      // Water and solute held per unit concentration: retardation slows every transport
      // term but not decay.
      const float volume = store(static_cast<double>(s.retard) * s.porosity(i, j) * dx * mij * dy);

      const double w_im = s.w_im(i, j), w_ip = s.w_ip(i, j);
      const double w_jm = s.w_jm(i, j), w_jp = s.w_jp(i, j);
      const float advection =
          store(s.qx(i - 1, j) * (w_im * c(i - 1, j) + (1 - w_im) * cij) -
                s.qx(i, j) * (w_ip * cij + (1 - w_ip) * c(i + 1, j)) +
                s.qy(i, j - 1) * (w_jm * c(i, j - 1) + (1 - w_jm) * cij) -
                s.qy(i, j) * (w_jp * cij + (1 - w_jp) * c(i, j + 1)));

      // A net outflow of water is made up by a source of concentration src_conc; a net
      // inflow leaves through a sink at the cell's own concentration.
      const double qnet = s.qnet(i, j);
      const float source = store(qnet >= 0 ? qnet * s.src_conc(i, j) : qnet * cij);

      float d_ip = store(static_cast<double>(s.dxx(i, j)) * dy * (mij + m(i + 1, j)) *
                         (c(i + 1, j) - cij) / (dx + s.delx(i + 1)));
      float d_im = store(static_cast<double>(s.dxx(i - 1, j)) * dy * (mij + m(i - 1, j)) *
                         (c(i - 1, j) - cij) / (dx + s.delx(i - 1)));
      float d_jp = store(static_cast<double>(s.dyy(i, j)) * dx * (mij + m(i, j + 1)) *
                         (c(i, j + 1) - cij) / (dy + s.dely(j + 1)));
      float d_jm = store(static_cast<double>(s.dyy(i, j - 1)) * dx * (mij + m(i, j - 1)) *
                         (c(i, j - 1) - cij) / (dy + s.dely(j - 1)));

      // Cross dispersion needs the concentrations of all eight neighbours.
      float x_ip = 0, x_im = 0, x_jp = 0, x_jm = 0;
      const int ring_flags = tf(i - 1, j - 1) + tf(i, j - 1) + tf(i + 1, j - 1) + tf(i - 1, j) +
                             tf(i + 1, j) + tf(i - 1, j + 1) + tf(i, j + 1) + tf(i + 1, j + 1);
      if (ring_flags >= 8) {
        x_ip = store(static_cast<double>(s.dxy(i, j)) * (mij + m(i + 1, j)) *
                     ((static_cast<double>(c(i + 1, j + 1)) - c(i + 1, j - 1)) +
                      (static_cast<double>(c(i, j + 1)) - c(i, j - 1))) / 8);
        x_im = store(-static_cast<double>(s.dxy(i - 1, j)) * (mij + m(i - 1, j)) *
                     ((static_cast<double>(c(i - 1, j + 1)) - c(i - 1, j - 1)) +
                      (static_cast<double>(c(i, j + 1)) - c(i, j - 1))) / 8);
        x_jp = store(static_cast<double>(s.dyx(i, j)) * (mij + m(i, j + 1)) *
                     ((static_cast<double>(c(i + 1, j + 1)) - c(i - 1, j + 1)) +
                      (static_cast<double>(c(i + 1, j)) - c(i - 1, j))) / 8);
        x_jm = store(-static_cast<double>(s.dyx(i, j - 1)) * (mij + m(i, j - 1)) *
                     ((static_cast<double>(c(i + 1, j - 1)) - c(i - 1, j - 1)) +
                      (static_cast<double>(c(i + 1, j)) - c(i - 1, j))) / 8);
      }

      // A neighbour outside transport closes its face to dispersion (not to advection),
      // unless the face neighbours' flags add up to 4 all the same.
      if (tf(i - 1, j) + tf(i + 1, j) + tf(i, j - 1) + tf(i, j + 1) != 4) {
        if (tf(i - 1, j) == 0) d_im = x_im = 0;
        if (tf(i + 1, j) == 0) d_ip = x_ip = 0;
        if (tf(i, j - 1) == 0) d_jm = x_jm = 0;
        if (tf(i, j + 1) == 0) d_jp = x_jp = 0;
      }

      const double dispersion = static_cast<double>(d_ip) + d_im + d_jp + d_jm + x_ip + x_im +
                                x_jp + x_jm;
      const double v = volume;
      s.conc_new(i, j) = store(cij + s.dt * (advection / v + source / v + s.mass_in(i, j) / v -
                                             s.decay_rate * cij + dispersion / v));
    }
  }
}

void transport_step(common::Console& console, State& s) {
  new_concentrations(s);
  s.sim_time = store(static_cast<double>(s.sim_time) + s.dt);
  common::locate(console, 13, 22);
  console.free("SIMULATION TIME ......[D]: ", s.sim_time);
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) s.conc(i, j) = s.conc_new(i, j);
  }
  s.time_sec = store(static_cast<double>(s.sim_time) * seconds_per_day);
}

}  // namespace transrun
