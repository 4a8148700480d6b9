/*
 * Reads the observation points into the ObservationTable, places each point in a square of four
 * cell centres, interpolates the heads there and writes the hydrograph lines.
 * write_observation_results runs place_observations again on every call, so which squares a point
 * may use depends on which heads are missing at that moment. place_observations walks only the
 * obs.nobs points that read_observations has kept. The hydrograph header, with time 0, comes
 * before the per-step lines.
 */
#include "flow/observations.h"

#include <cmath>
#include <string>

#include "common/error.h"

namespace flow {

namespace {

// The name is kept whole here so that a name longer than obs_name_length can be warned of before
// the table cuts it.
struct Record {
  std::string name;  // whole, as the file gives it
  double x = 0, y = 0, head = 0;
  int name_line = 0;
};

enum class RecordEnd { read, end_of_file, cut_short, bad };

// One record of the observation file. The end of the file before its first value is the
// end of the list (a file may end in blank lines); the end of the file inside the record
// cuts it short; a value that cannot be read makes it bad. `error` gets the reader's
// message of the last two.
RecordEnd read_record(common::TextInput& in, Record& r, std::string& error) {
  // Set only once the name has been read, so the end of the file before the name ends the list,
  // while the end of the file after it cuts the record short.
  bool begun = false;
  try {
    common::ListRead read = in.read();
    read.text(r.name, "observation name");
    r.name_line = in.line_number();
    begun = true;
    read.item(r.x, "observation x").item(r.y, "observation y").item(r.head, "observed head");
  } catch (const common::InputError& e) {
    if (e.is_end_of_file() && !begun) return RecordEnd::end_of_file;
    error = e.message();
    return e.is_end_of_file() ? RecordEnd::cut_short : RecordEnd::bad;
  }
  return RecordEnd::read;
}

}  // namespace

void read_observations(common::TextInput* in, ObservationTable& obs,
                       const common::Warnings& warn) {
  obs.nobs = 0;
  // Stays true with no file; only a bad record clears it.
  obs.obs_read_ok = in != nullptr;
  if (in == nullptr) return;
  std::string error;
  for (int k = 1; k <= max_obs; ++k) {
    // The record starts from the table's current entries; the table changes only after a record
    // has been read in full.
    Record r{obs.obs_name(k), obs.obs_x(k), obs.obs_y(k), obs.obs_head(k)};
    const RecordEnd end = read_record(*in, r, error);
    if (end == RecordEnd::end_of_file) return;
    if (end != RecordEnd::read) {
      // A record cut short by the end of the file ends the list as the end of the file
      // does; only a bad record spoils it.
      if (end == RecordEnd::bad) obs.obs_read_ok = false;
      warn(error + "; the observation list ends there with the " +
           common::counted(obs.nobs, "point") + " read before it");
      return;
    }
    // fit keeps obs_name_length characters, so names that differ only beyond them come out alike.
    obs.obs_name(k) = common::fit(r.name, obs_name_length);
    // Names that differ only beyond the kept characters come out alike in the results.
    if (common::trim_right(r.name).size() > obs_name_length) {
      warn(in->name(), r.name_line,
           "point name " + common::quoted(r.name) + " is kept in " +
               std::to_string(obs_name_length) + " characters, as " +
               common::quoted(common::trim_right(obs.obs_name(k))));
    }
    obs.obs_x(k) = r.x;
    obs.obs_y(k) = r.y;
    obs.obs_head(k) = r.head;
    // Counts the points kept so far, so the points read before a failed record stay in the list.
    obs.nobs = k;
  }
  // One more read after max_obs points tells whether the file held more than the table takes; the
  // warning names no line.
  Record beyond;
  if (read_record(*in, beyond, error) != RecordEnd::end_of_file) {
    warn(in->name(), 0,
         "more than " + std::to_string(max_obs) + " observation points; only the first " +
             std::to_string(max_obs) + " are read");
  }
}

std::string left_out_point(int k, const std::string& name, double x, double y,
                           std::string_view reason) {
  // An empty name leaves the parentheses with just the coordinates.
  const std::string shown = common::escaped(common::trim_right(name));
  return "observation point " + std::to_string(k) + " (" + (shown.empty() ? "" : shown + ", ") +
         "x " + common::shortest(x) + ", y " + common::shortest(y) + ") is left out: " +
         std::string(reason);
}

std::string_view outside_centres() {
  return "it lies outside the model or in the outer half of a border cell";
}

void place_observations(const State& s, ObservationTable& obs, const common::Warnings& warn) {
  const int nx = s.nx, ny = s.ny;
  // Cell centres: x from the left edge, y upward from the lower edge of row ny.
  common::Array1<double, 0, max_cols + 1> xc, yc;
  // yc is measured upward from the lower edge of row ny, with row 1 at the top. For example, two
  // rows 10 high give a height of 20, yc(1) = 20 - 10 + 5 = 15 and yc(2) = 20 - 20 + 5 = 5.
  double height = 0;
  for (int j = 1; j <= ny; ++j) height += s.dely(j);
  double above = 0, left = 0;
  for (int j = 1; j <= ny; ++j) {
    above += s.dely(j);
    yc(j) = height - above + s.dely(j) / 2;
  }
  for (int i = 1; i <= nx; ++i) {
    xc(i) = left + s.delx(i) / 2;
    left += s.delx(i);
  }
  for (int k = 1; k <= obs.nobs; ++k) {
    const double x = obs.obs_x(k), y = obs.obs_y(k);
    obs.obs_col(k) = 0;
    obs.obs_row(k) = 0;
    bool beside_missing = false;
    // The squares run from centre i to i+1 and from row j to j+1, so a point in the outer half of
    // a border cell lies in none. The search stops at the first square found.
    for (int j = 1; j <= ny - 1 && obs.obs_col(k) == 0; ++j) {
      for (int i = 1; i <= nx - 1; ++i) {
        // The bounds are half-open: x takes its left centre line and y its upper one, so a point
        // on a shared centre line belongs to a single square.
        if (!(xc(i) <= x && x < xc(i + 1) && yc(j + 1) < y && y <= yc(j))) continue;
        if (s.head(i, j) == missing_value || s.head(i + 1, j) == missing_value ||
            s.head(i, j + 1) == missing_value || s.head(i + 1, j + 1) == missing_value) {
          beside_missing = true;
          continue;
        }
        const double area = (xc(i + 1) - xc(i)) * (yc(j) - yc(j + 1));
        obs.obs_col(k) = i;
        obs.obs_row(k) = j;
        // These are bilinear weights that add up to 1. Weight 1 goes with head(i, j), the
        // upper-left centre, and becomes 1 exactly there. A point at the square's middle gets 0.25
        // for each corner.
        obs.obs_w(k, 1) = (xc(i + 1) - x) * (y - yc(j + 1)) / area;
        obs.obs_w(k, 2) = (x - xc(i)) * (y - yc(j + 1)) / area;
        obs.obs_w(k, 3) = (xc(i + 1) - x) * (yc(j) - y) / area;
        obs.obs_w(k, 4) = (x - xc(i)) * (yc(j) - y) / area;
        break;
      }
    }
    if (obs.obs_col(k) == 0) {
      warn(left_out_point(k, obs.obs_name(k), x, y,
                          beside_missing ? "a cell around it has no head (inactive or dry)"
                                         : outside_centres()));
    }
  }
}

void write_observation_results(common::OutFile& out, State& s, const common::Warnings& warn) {
  ObservationTable& obs = s.obs;
  place_observations(s, obs, warn);
  // Heads that are not finite are still written; this only counts them for the warning.
  int beyond = 0;
  for (int k = 1; k <= obs.nobs; ++k) {
    const int i = obs.obs_col(k), j = obs.obs_row(k);
    // Points left unplaced (column 0) get no line.
    if (i == 0) continue;
    obs.obs_hcalc(k) = obs.obs_w(k, 1) * s.head(i, j) + obs.obs_w(k, 2) * s.head(i + 1, j) +
                       obs.obs_w(k, 3) * s.head(i, j + 1) +
                       obs.obs_w(k, 4) * s.head(i + 1, j + 1);
    if (!std::isfinite(obs.obs_hcalc(k))) ++beyond;
    out.record(observation_result_line(obs.obs_name(k), obs.obs_x(k), obs.obs_y(k),
                                       obs.obs_hcalc(k)));
  }
  warn_heads_beyond(warn, common::shown_file_name(out.name()), beyond);
}

void warn_heads_beyond(const common::Warnings& warn, const std::string& file, int count) {
  if (count == 0) return;
  warn(file, 0,
       common::counted(count, "value") +
           " beyond double precision written as Infinity or -Infinity, in the interpolated "
           "heads");
}

std::string observation_result_line(const std::string& name, double x, double y, double head) {
  return "  " + common::fit(name, obs_name_length) + ", " + common::fmt_fixed(x, 12, 6) +
         ", " + common::fmt_fixed(y, 12, 6) + ", " + common::fmt_fixed(head, 12, 6);
}

void write_hydrograph_header(common::OutFile& out, const State& s) {
  out.free("ZEBDATA-3");
  for (int k = 1; k <= hydrograph_cells; ++k) {
    out.free(s.hyd_col(k));
    out.free(s.hyd_row(k));
  }
  // The leading 0 fills the time column of the lines that write_hydrograph_line writes. The heads
  // are those held in s when this is called.
  std::string line = common::fmt_frac_exp(0.0, 12, 4) + "  ";
  for (int k = 1; k <= hydrograph_cells; ++k) {
    line += common::fmt_frac_exp(s.head(s.hyd_col(k), s.hyd_row(k)), 12, 4) + "  ";
  }
  out.record(line);
}

void write_hydrograph_line(common::OutFile& out, State& s) {
  // The time is s.elapsed, written wider than the header's time column.
  std::string line = common::fmt_frac_exp(s.elapsed, 18, 10) + "  ";
  for (int k = 1; k <= hydrograph_cells; ++k) {
    const int i = s.hyd_col(k), j = s.hyd_row(k);
    s.hyd_head(k) = s.head(i, j);
    // An unconfined cell (aq_type 1) whose head lies below the bottom reports the bottom; hyd_head
    // keeps the reported value.
    if (s.aq_type == 1 && s.head(i, j) < s.bottom(i, j)) s.hyd_head(k) = s.bottom(i, j);
    line += common::fmt_frac_exp(s.hyd_head(k), 18, 10) + "  ";
  }
  out.record(line);
}

}  // namespace flow
