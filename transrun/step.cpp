/*
 * Works out the advection weights and each cell's fixed coefficients once per run, then advances
 * all concentrations by one explicit step per call. Both set-up passes read grids that
 * prepare_transport fills, so they follow it. new_concentrations reads only conc and writes
 * conc_new, so every cell uses its neighbours' previous-step values until transport_step copies
 * them back.
 */
#include "transrun/step.h"

namespace transrun {

namespace {

// A flow of 0 counts as coming from the low side; qx(i, j) = -3 gives w_ip = 0, so the face
// carries c(i + 1, j).
float upstream(float flow) { return flow >= 0 ? 1.0f : 0.0f; }

// A difference of two stored values, taken in double precision.
double difference(float a, float b) { return static_cast<double>(a) - b; }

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

void loop_coefficients(State& s) {
  const Grid& m = s.thickness;
  // Flags count with their whole value in the sums, so they are added in 64 bits: a
  // file may hold any 32-bit flag, and the sums must not wrap around.
  auto tf = [&s](int i, int j) -> long long { return s.transport_flag(i, j); };
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      const double mij = m(i, j);
      // Example: dxx = 2, dely = 10, thicknesses 5 and 5, and widths 10 and 10 give 2 * 10 * 10 /
      // 20 = 10; at i = nx the ring copies of thickness and width from prepare_border are used.
      s.disp_x(i, j) = static_cast<double>(s.dxx(i, j)) * s.dely(j) * (mij + m(i + 1, j)) /
                       (static_cast<double>(s.delx(i)) + s.delx(i + 1));
      s.disp_y(i, j) = static_cast<double>(s.dyy(i, j)) * s.delx(i) * (mij + m(i, j + 1)) /
                       (static_cast<double>(s.dely(j)) + s.dely(j + 1));
      s.cross_x(i, j) = static_cast<double>(s.dxy(i, j)) * (mij + m(i + 1, j)) / 8;
      s.cross_y(i, j) = static_cast<double>(s.dyx(i, j)) * (mij + m(i, j + 1)) / 8;

      // Only updated cells read this, and read_model rejects a zero volume factor for them.
      s.inv_volume(i, j) = 1.0 / volume_factor(s, i, j);

      const int flow = s.boundary_flag(i, j);
      const int transport = s.transport_flag(i, j);
      unsigned char mode = cell_cleared;
      if (flow == 1 && transport == 1) {
        mode = cell_updated;
        // Cross dispersion needs the concentrations of all eight neighbours.
        if (tf(i - 1, j - 1) + tf(i, j - 1) + tf(i + 1, j - 1) + tf(i - 1, j) + tf(i + 1, j) +
                tf(i - 1, j + 1) + tf(i, j + 1) + tf(i + 1, j + 1) >= 8) {
          // The test is on the sum, so with flags of 0 and 1 it holds only when all eight
          // neighbours are 1.
          mode |= cross_terms;
        }
        // A neighbour outside transport closes its face to dispersion (not to advection),
        // unless the face neighbours' flags add up to 4 all the same.
        if (tf(i - 1, j) + tf(i + 1, j) + tf(i, j - 1) + tf(i, j + 1) != 4) {
          // Only a flag of exactly 0 closes a face; flags 0, 1, 1, 1 towards i - 1, i + 1, j - 1,
          // j + 1 sum to 3 and set closed_im alone.
          if (tf(i - 1, j) == 0) mode |= closed_im;
          if (tf(i + 1, j) == 0) mode |= closed_ip;
          if (tf(i, j - 1) == 0) mode |= closed_jm;
          if (tf(i, j + 1) == 0) mode |= closed_jp;
        }
      } else if (flow < 0 && transport == 1) {
        // A cell in transport with a negative flow flag keeps its concentration; every other
        // combination is cleared to 0 each step.
        mode = cell_fixed;
      }
      s.mode(i, j) = mode;
    }
  }
}

void new_concentrations(State& s) {
  const Grid& c = s.conc;
  const double dt = s.dt, decay_rate = s.decay_rate;
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      const unsigned char mode = s.mode(i, j);
      if ((mode & cell_kind) != cell_updated) {
        s.conc_new(i, j) = (mode & cell_kind) == cell_fixed ? c(i, j) : 0.0f;
        continue;
      }
      const double cij = c(i, j);

      const double w_im = s.w_im(i, j), w_ip = s.w_ip(i, j);
      const double w_jm = s.w_jm(i, j), w_jp = s.w_jp(i, j);
      // Inflow through the low faces minus outflow through the high faces; for example, w_ip = 1,
      // qx(i, j) = 4 and cij = 2 take 8 out per day.
      const float advection =
          store(s.qx(i - 1, j) * (w_im * c(i - 1, j) + (1 - w_im) * cij) -
                s.qx(i, j) * (w_ip * cij + (1 - w_ip) * c(i + 1, j)) +
                s.qy(i, j - 1) * (w_jm * c(i, j - 1) + (1 - w_jm) * cij) -
                s.qy(i, j) * (w_jp * cij + (1 - w_jp) * c(i, j + 1)));

      // A net outflow of water is made up by a source of concentration src_conc; a net
      // inflow leaves through a sink at the cell's own concentration.
      const double qnet = s.qnet(i, j);
      const float source = store(qnet >= 0 ? qnet * s.src_conc(i, j) : qnet * cij);

      // The face towards i - 1 uses the conductance stored at column i - 1, so each face serves
      // both of its cells with opposite signs.
      float d_ip = store(s.disp_x(i, j) * (c(i + 1, j) - cij));
      float d_im = store(s.disp_x(i - 1, j) * (c(i - 1, j) - cij));
      float d_jp = store(s.disp_y(i, j) * (c(i, j + 1) - cij));
      float d_jm = store(s.disp_y(i, j - 1) * (c(i, j - 1) - cij));
      float x_ip = 0, x_im = 0, x_jp = 0, x_jm = 0;
      if (mode & cross_terms) {
        x_ip = store(s.cross_x(i, j) * (difference(c(i + 1, j + 1), c(i + 1, j - 1)) +
                                        difference(c(i, j + 1), c(i, j - 1))));
        x_im = store(-s.cross_x(i - 1, j) * (difference(c(i - 1, j + 1), c(i - 1, j - 1)) +
                                             difference(c(i, j + 1), c(i, j - 1))));
        x_jp = store(s.cross_y(i, j) * (difference(c(i + 1, j + 1), c(i - 1, j + 1)) +
                                        difference(c(i + 1, j), c(i - 1, j))));
        x_jm = store(-s.cross_y(i, j - 1) * (difference(c(i + 1, j - 1), c(i - 1, j - 1)) +
                                             difference(c(i + 1, j), c(i - 1, j))));
      }
      if (mode & closed_im) d_im = x_im = 0;
      if (mode & closed_ip) d_ip = x_ip = 0;
      if (mode & closed_jm) d_jm = x_jm = 0;
      if (mode & closed_jp) d_jp = x_jp = 0;

      const double dispersion = static_cast<double>(d_ip) + d_im + d_jp + d_jm + x_ip + x_im +
                                x_jp + x_jm;
      const double inv_v = s.inv_volume(i, j);
      // Every term but decay is divided by the volume factor; with dt = 0.5, cij = 10, decay 0.1
      // and nothing else, the result is 10 - 0.5 = 9.5.
      s.conc_new(i, j) = store(cij + dt * (advection * inv_v + source * inv_v +
                                           s.mass_in(i, j) * inv_v - decay_rate * cij +
                                           dispersion * inv_v));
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
  // Derived from the rounded running sum, so its rounding carries into the breakthrough times.
  s.time_sec = store(static_cast<double>(s.sim_time) * seconds_per_day);
}

}  // namespace transrun
