// Model files for the tests, built from a description: sizes, widths, wells and ten grids
// given as functions of the cell.
#pragma once

#include <cstdio>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace test {

struct ModelFile {
  using CellValue = std::function<double(int i, int j)>;
  struct Well {
    int col = 1, row = 1;
    std::vector<double> rates;  // one per stress period
  };

  int mode = 0, aq_type = 0;
  double aniso = 1;
  int nper = 1, nstep = 1;
  double tmult = 1;
  int nx = 1, ny = 1;
  int ts_switch = 0;
  std::vector<double> delx, dely, period_len{1};
  std::vector<Well> wells;
  int hydrograph[6] = {1, 1, 1, 1, 1, 1};
  CellValue head = zero(), transm = zero(), thickness = zero(), storage = zero(),
            recharge = zero(), bottom = zero(), leakance = zero(), leak_stage = zero(),
            leak_bottom = zero(), fixed_source = zero();
  std::vector<std::pair<double, double>> time_series;

  static CellValue zero() {
    return [](int, int) { return 0.0; };
  }
  static CellValue uniform(double v) {
    return [v](int, int) { return v; };
  }

  static std::string real(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
  }

  std::string text() const {
    std::string t = "synthetic model\n";
    auto line = [&](const std::string& s) { t += s + "\n"; };
    line(std::to_string(mode));
    line(std::to_string(aq_type));
    line(real(aniso));
    line(std::to_string(nper));
    line(std::to_string(nstep));
    line(real(tmult));
    line(std::to_string(wells.size()));
    line(std::to_string(nx));
    line(std::to_string(ny));
    line(std::to_string(ts_switch));
    for (double w : delx) line(real(w));
    for (double h : dely) line(real(h));
    for (double p : period_len) line(real(p));
    for (const auto& w : wells) {
      line(std::to_string(w.col));
      line(std::to_string(w.row));
      for (double r : w.rates) line(real(r));
    }
    for (int k = 0; k < 6; ++k) line(std::to_string(hydrograph[k]));
    for (const CellValue* grid : {&head, &transm, &thickness, &storage, &recharge, &bottom,
                                  &leakance, &leak_stage, &leak_bottom, &fixed_source}) {
      for (int j = 1; j <= ny; ++j) {
        std::string row;
        for (int i = 1; i <= nx; ++i) {
          if (i > 1) row += ' ';
          row += real((*grid)(i, j));
        }
        line(row);
      }
    }
    line(std::to_string(time_series.size()));
    for (const auto& [time, factor] : time_series) line(real(time) + " " + real(factor));
    return t;
  }
};

// A zone grid as the zone-parameter file gives it.
inline std::string zone_grid(int nx, int ny, const std::function<int(int, int)>& zone) {
  std::string t;
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      if (i > 1) t += ' ';
      t += std::to_string(zone(i, j));
    }
    t += "\n";
  }
  return t;
}

// 4 by 3 cells of 10 m with recharge between fixed heads in the first and last column,
// whose heads depend on the transmissivity.
inline ModelFile small_flow_model() {
  ModelFile m;
  m.nx = 4;
  m.ny = 3;
  m.delx.assign(4, 10);
  m.dely.assign(3, 10);
  m.head = [](int i, int) { return i == 1 ? 20.0 : 10.0; };
  m.transm = ModelFile::uniform(1e-3);
  m.thickness = ModelFile::uniform(10);
  m.storage = [](int i, int) { return i == 1 || i == 4 ? 2.0 : 0.0; };
  m.bottom = ModelFile::uniform(-100);
  m.recharge = ModelFile::uniform(1e-8);
  return m;
}

// A zone-parameter file of one transmissivity zone over every cell and no other group.
inline std::string one_zone_file(const ModelFile& m) {
  const std::string none = "0\n" + zone_grid(m.nx, m.ny, [](int, int) { return 0; });
  return "1\n1 2e-3 1e-5 1e-1\n" + zone_grid(m.nx, m.ny, [](int, int) { return 1; }) + none +
         none + none;
}

// Heads of flowrun's flow-field file for a model, solved to a tight criterion:
// heads[j][i] for rows 1..ny and columns 1..nx, 0 on the ring around them.
inline std::vector<std::vector<double>> flowrun_heads(const ModelFile& m) {
  TempDir dir;
  write_file(dir / "model.dat", m.text());
  write_file(dir / "flow.nam", "model.dat\nsolver.ctl\nnone.obs\nresults.txt\nprotocol.txt\n");
  write_file(dir / "solver.ctl", "200\n0\n1e-12\n1\n0.01\n");
  const auto run = run_program("flowrun", dir.path(), "flow.nam\n");
  if (run.status != 0) throw std::runtime_error("flowrun failed: " + run.err);
  std::istringstream field(read_file(dir / "model.dat.1"));
  std::string line;
  for (int k = 0; k < 7 + m.nx + m.ny; ++k) std::getline(field, line);
  std::vector<std::vector<double>> heads(m.ny + 2, std::vector<double>(m.nx + 2));
  for (int j = 1; j <= m.ny; ++j) {
    for (int i = 1; i <= m.nx; ++i) field >> heads[j][i];
  }
  return heads;
}

}  // namespace test
