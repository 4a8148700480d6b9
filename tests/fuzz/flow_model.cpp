/*
 * Writes a flow model file one item per line, with the value followed by a comment, and returns it
 * together with the grid size and extent. The first ten lines (title, mode, aquifer type,
 * anisotropy, periods, steps, multiplier, wells, columns, rows) follow the order read_model_header
 * reads. Cell widths and heights are summed into the extent while they are written. Then come
 * period lengths, wells with one rate per period, three hydrograph points, eleven grids and a time
 * series. observation_file places its points as fractions of that extent.
 */
#include "tests/fuzz/flow_model.h"

#include <algorithm>
#include <vector>

namespace fuzz {

namespace {

// One value a line, each a read of its own.
std::string line(const std::string& value, const char* comment) {
  // Each call yields one whole line: the value, three blanks, then its comment.
  return value + "   " + comment + "\n";
}
std::string line(int value, const char* comment) { return line(std::to_string(value), comment); }
std::string line(double value, const char* comment) { return line(text(value), comment); }

}  // namespace

FlowModel flow_model(Numbers& n, int min_cells) {
  FlowModel m;
  std::string& out = m.text;
  out += "fuzz model\n";
  // aq_type is kept because it later sets the scale of the first real grid and of the storage
  // values.
  const int mode = n.choose({0, 1, 1, 0, 2});
  const int aq_type = n.choose({0, 1, 1, 0, 2});
  out += line(mode, "simulation mode");
  out += line(aq_type, "aquifer type");
  out += line(n.real(1.0, Sign::any), "anisotropy factor");
  const int nper = n.choose({1, 2, 3, 1, 0});
  const int nstep = n.choose({1, 3, 2, 5, 1, 0});
  out += line(nper, "stress periods");
  out += line(nstep, "time steps per period");
  out += line(n.real(1.0, Sign::positive), "time-step multiplier");
  const int nwel = n.choose({1, 0, 2, 3});
  out += line(nwel, "wells");
  std::vector<int> columns = {5, 1, 2, 3, 4, 6, 8}, rows = {3, 1, 2, 4, 5, 6};
  // min_cells drops choices that are too small: with 2, columns become {5,2,3,4,6,8} and rows
  // {3,2,4,5,6}; with 1 nothing is removed.
  std::erase_if(columns, [&](int c) { return c < min_cells; });
  std::erase_if(rows, [&](int r) { return r < min_cells; });
  m.nx = n.choose(columns);
  m.ny = n.choose(rows);
  out += line(m.nx, "columns");
  out += line(m.ny, "rows");
  out += line(n.choose({1, 0, 1, 2}), "time-series switch");
  // The width written and the width added to m.width are the same value, so the extent always
  // equals the total of the column widths.
  for (int i = 1; i <= m.nx; ++i) {
    const double width = n.real(100.0, Sign::positive);
    m.width += width;
    out += line(width, "column width");
  }
  for (int j = 1; j <= m.ny; ++j) {
    const double height = n.real(100.0, Sign::positive);
    m.height += height;
    out += line(height, "row height");
  }
  for (int p = 1; p <= nper; ++p) out += line(n.real(10.0, Sign::positive), "period length");
  for (int w = 1; w <= nwel; ++w) {
    // Keeps the column in 1..nx: with nx 5 a draw of 0 gives 1 + 4 % 5 = 5 and 1 gives 1. For
    // rows, ny 3 and a draw of 0 give 1 + 1 % 3 = 2.
    out += line(1 + (m.nx - 1 + n.below(m.nx)) % m.nx, "well column");
    out += line(1 + (m.ny / 2 + n.below(m.ny)) % m.ny, "well row");
    for (int p = 1; p <= nper; ++p) out += line(-n.real(1e-3, Sign::any), "well rate");
  }
  for (int k = 1; k <= 3; ++k) {
    // 0 and nx + 1 (ny + 1) lie on the ring around the model.
    out += line((1 + n.below(m.nx + 2)) % (m.nx + 2), "hydrograph column");
    out += line((1 + n.below(m.ny + 2)) % (m.ny + 2), "hydrograph row");
  }
  const int nx = m.nx, ny = m.ny;
  out += level_grid(n, nx, ny, 50.0, 10.0);
  // The scale of this grid depends on aq_type: 1e-3 when it is 0, otherwise 1e-4.
  out += real_grid(n, nx, ny, aq_type == 0 ? 1e-3 : 1e-4, Sign::any);
  out += real_grid(n, nx, ny, 30.0, Sign::any);
  // Storage: above 1 marks a fixed head.
  const double storage = aq_type == 0 ? 1e-4 : 0.1;
  // fixed 0 fixes the first column and 1 fixes the first and last. 2 fixes each cell whose byte is
  // 200 or above (56 of 256 values). 3 fixes none.
  const int fixed = n.below(4);
  out += GridText(nx, ny)([&](int i, int) {
    if (fixed == 0 && i == 1) return std::string("2");
    if (fixed == 1 && (i == 1 || i == nx)) return std::string("2");
    // A byte is taken here only when fixed is 2, so the later bytes line up differently for each
    // pattern.
    if (fixed == 2 && n.byte() >= 200) return std::string("2");
    return text(n.real(storage, Sign::non_negative));
  });
  out += real_grid(n, nx, ny, 1e-8, Sign::any);
  out += level_grid(n, nx, ny, 20.0, 30.0);
  out += sparse_grid(n, nx, ny, 1e-6, Sign::non_negative);
  out += level_grid(n, nx, ny, 49.0, 5.0);
  out += level_grid(n, nx, ny, 45.0, 5.0);
  out += sparse_grid(n, nx, ny, 1e-5, Sign::any);
  const int nts = n.choose({2, 0, 1, 3, 4});
  out += line(nts, "time-series points");
  // Times start at 0 and never decrease, since each step adds a non-negative real.
  double time = 0;
  for (int k = 1; k <= nts; ++k) {
    out += text(time) + " " + text(n.real(1.0, Sign::any)) + "\n";
    time = inside_type(time + n.real(10.0, Sign::non_negative));
  }
  return m;
}

std::string observation_file(Numbers& n, const FlowModel& model, int max_points) {
  static const char* const names[] = {"A", "'B 2'", "P3", "well", "'x,y'", "Q"};
  std::string out;
  // Adding 1 to the draw keeps at least one point.
  const int count = 1 + n.below(max_points);
  for (int k = 0; k < count; ++k) {
    // Fractions of the extent: mostly inside, at times on or beyond the edge.
    const double fx = (static_cast<int>(n.byte()) + 40) % 256 / 216.0 - 0.02;
    const double fy = (static_cast<int>(n.byte()) + 120) % 256 / 216.0 - 0.02;
    // Names cycle every six points. Some are quoted, one holds a blank and one a comma.
    out += std::string(names[k % 6]) + " " + text(inside_type(fx * model.width)) + " " +
           text(inside_type(fy * model.height)) + " " + text(n.level(50.0, 2.0)) + "\n";
  }
  return out;
}

}  // namespace fuzz
