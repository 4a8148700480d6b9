#include "transrun/model.h"

#include <string>

#include "common/error.h"
#include "common/run_files.h"

namespace transrun {

namespace {

constexpr std::size_t name_length = 80;
constexpr std::size_t title_length = 30;

[[noreturn]] void invalid(const common::TextInput& in, int line, const std::string& what) {
  throw common::InputError(common::InputError::Kind::invalid,
                           common::located(in.name(), line, what));
}

// A count read alone on its line and checked against 1..limit where it is read.
int read_size(common::TextInput& in, int limit, const std::string& label) {
  int value = 0;
  in.read_one(value, label);
  if (value < 1 || value > limit) {
    invalid(in, in.line_number(),
            label + " " + std::to_string(value) + " is outside 1.." + std::to_string(limit));
  }
  return value;
}

// A grid: one read per row j = 1..ny, each taking the row's nx values.
template <class G>
void read_grid(common::TextInput& in, G& grid, int nx, int ny, const std::string& label) {
  for (int j = 1; j <= ny; ++j) {
    const std::string row_label = label + ", row " + std::to_string(j);
    auto read = in.read();
    for (int i = 1; i <= nx; ++i) read.item(grid(i, j), row_label);
  }
}

// The factor that makes the volume of an updated cell 0, or empty when there is none.
std::string zero_volume_factor(const State& s, int i, int j) {
  if (s.retard == 0) return "a retardation factor of 0";
  if (s.porosity(i, j) == 0) return "a porosity of 0";
  if (s.thickness(i, j) == 0) return "a thickness of 0";
  if (volume_factor(s, i, j) == 0) return "a volume factor that rounds to 0";
  return {};
}

}  // namespace

void read_name_file(common::Console& console, common::TextInput& answers, State& state,
                    const common::Warnings& warn) {
  for (;;) {
    console.free("Enter the name of the name-file: ");
    const std::string name = answers.read_file_name(name_length, "name of the name-file");
    console.answer_read();
    common::cls(console);
    if (auto names = common::TextInput::open(name, common::FolderName::missing)) {
      state.model_file = names->read_file_name(name_length, "transport model file name");
      state.btc_file = names->read_file_name(name_length, "breakthrough file name");
      state.conc_file = names->read_file_name(name_length, "concentration file name");
      // Both results are checked before the model is read, and replaced only once it is.
      state.files.reads("name file", name);
      state.files.reads("transport model file", state.model_file);
      state.files.writes("breakthrough file", state.btc_file);
      state.files.writes("concentration file", state.conc_file);
      state.files.check();
      return;
    }
    warn(common::shown_file_name(name), 0, common::TextInput::why_not_opened(name));
  }
}

void read_model(State& s, const common::Warnings& warn) {
  common::TextInput in = common::TextInput::open_required(s.model_file);

  s.trans_title = std::string(title_length, ' ');
  in.read().text(s.trans_title, title_length, "title");
  in.read_one(s.alpha_l, "longitudinal dispersivity");
  in.read_one(s.alpha_t, "transverse dispersivity");
  in.read_one(s.diff_coef, "diffusion coefficient");
  in.read_one(s.decay_rate, "decay rate");
  in.read_one(s.retard, "retardation factor");
  in.read_one(s.total_time, "total time");
  in.read_one(s.step_ctrl, "time-step control");
  in.read_one(s.weighting, "advection weighting");
  // Any other weighting leaves every face weight at 0: each face then carries the
  // concentration of its cell on the higher column or row side, downstream of a flow
  // towards higher columns and rows.
  if (s.weighting != 1 && s.weighting != 2) {
    warn(in.name(), in.line_number(),
         "advection weighting " + std::to_string(s.weighting) +
             " is neither 1 (upstream) nor 2 (central), so every face takes its concentration "
             "from the cell on its higher column or row side; write 1 for upstream or 2 for "
             "central weighting");
  }
  common::Array1<int, 1, btc_cells> btc_line;
  for (int k = 1; k <= btc_cells; ++k) {
    in.read_one(s.btc_col(k), "column of breakthrough cell " + std::to_string(k));
    in.read_one(s.btc_row(k), "row of breakthrough cell " + std::to_string(k));
    btc_line(k) = in.line_number();
  }
  s.nx = read_size(in, max_cols, "number of columns");
  s.ny = read_size(in, max_rows, "number of rows");

  // A breakthrough cell on the ring reads concentration 0; a front end writes 0 0 for a
  // cell it does not use.
  for (int k = 1; k <= btc_cells; ++k) {
    if (s.btc_col(k) < 0 || s.btc_col(k) > s.nx + 1 || s.btc_row(k) < 0 ||
        s.btc_row(k) > s.ny + 1) {
      invalid(in, btc_line(k),
              "breakthrough cell " + std::to_string(k) + " (" + std::to_string(s.btc_col(k)) +
                  ", " + std::to_string(s.btc_row(k)) + ") is outside 0.." +
                  std::to_string(s.nx + 1) + " by 0.." + std::to_string(s.ny + 1));
    }
  }

  // The faces between cells and the volumes of cells divide by the widths.
  for (int i = 1; i <= s.nx; ++i) {
    const std::string label = "width of column " + std::to_string(i);
    in.read_one(s.delx(i), label);
    common::check_value(in, s.delx(i) > 0, s.delx(i), label, "above 0");
  }
  for (int j = 1; j <= s.ny; ++j) {
    const std::string label = "width of row " + std::to_string(j);
    in.read_one(s.dely(j), label);
    common::check_value(in, s.dely(j) > 0, s.dely(j), label, "above 0");
  }
  read_grid(in, s.boundary_flag, s.nx, s.ny, "flow boundary flag");
  read_grid(in, s.conc, s.nx, s.ny, "initial concentration");
  read_grid(in, s.mass_in, s.nx, s.ny, "mass inflow");
  read_grid(in, s.thickness, s.nx, s.ny, "thickness");
  read_grid(in, s.porosity, s.nx, s.ny, "porosity");
  read_grid(in, s.qx, s.nx, s.ny, "qx");
  read_grid(in, s.qy, s.nx, s.ny, "qy");
  read_grid(in, s.src_conc, s.nx, s.ny, "source concentration");
  read_grid(in, s.transport_flag, s.nx, s.ny, "transport flag");

  // The time loop divides by the volume factor of every cell it updates; cells it does
  // not update (inactive, fixed, outside transport) may hold zeros.
  for (int j = 1; j <= s.ny; ++j) {
    for (int i = 1; i <= s.nx; ++i) {
      if (s.boundary_flag(i, j) != 1 || s.transport_flag(i, j) != 1) continue;
      const std::string factor = zero_volume_factor(s, i, j);
      if (!factor.empty()) {
        invalid(in, 0, "cell (" + std::to_string(i) + ", " + std::to_string(j) +
                           ") takes part in transport with " + factor);
      }
    }
  }
}

void prepare_border(State& s) {
  const int nx = s.nx, ny = s.ny;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      s.qx(i, j) = static_cast<float>(s.qx(i, j) * seconds_per_day);
      s.qy(i, j) = static_cast<float>(s.qy(i, j) * seconds_per_day);
    }
  }
  s.delx(0) = s.delx(1);
  s.delx(nx + 1) = s.delx(nx);
  s.dely(0) = s.dely(1);
  s.dely(ny + 1) = s.dely(ny);
  for (int j = 0; j <= ny + 1; ++j) {
    s.qx(0, j) = 0;
    s.qy(0, j) = 0;
    s.qx(nx + 1, j) = 0;
    s.qy(nx + 1, j) = 0;
  }
  for (int i = 0; i <= nx + 1; ++i) {
    s.qx(i, 0) = 0;
    s.qy(i, 0) = 0;
    s.qx(i, ny + 1) = 0;
    s.qy(i, ny + 1) = 0;
  }
  // Thickness: ring columns first; the ring rows then copy them, so that every corner
  // takes its diagonal neighbour.
  for (int j = 0; j <= ny + 1; ++j) {
    s.thickness(0, j) = s.thickness(1, j);
    s.thickness(nx + 1, j) = s.thickness(nx, j);
  }
  for (int i = 0; i <= nx + 1; ++i) {
    s.thickness(i, 0) = s.thickness(i, 1);
    s.thickness(i, ny + 1) = s.thickness(i, ny);
  }
}

}  // namespace transrun
