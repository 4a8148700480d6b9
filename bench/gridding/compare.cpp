// Compares the selection of the full sort (all distances and the whole index sort for every
// node) with the indexed one on the benchmark data, and tringrid's reference estimator with
// its fast one: times both and counts nodes whose results differ in any bit. Built and run by
// `run --compare`.
//
//   compare <point file> <grid definition file> <rows>
//
// Runs the first <rows> rows of the grid for the idwgrid and kriging selections of each
// case below, and for tringrid's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <span>

#include "gridding/distance_order.h"
#include "gridding/files.h"
#include "gridding/idwgrid/idwnode.h"
#include "gridding/search.h"
#include "gridding/tringrid/estimator.h"

namespace {

using gridding::DistanceOrder;
using gridding::Selection;

struct Case {
  const char* name;
  int nsel, method;
};

const Case cases[] = {
    {"method 1, nsel 16", 16, 1},
    {"method 2, nsel 4", 4, 2},
    {"method 3, nsel 4", 4, 3},
};

// tringrid's selections: nsel per method, at most 30 neighbours.
const Case tringrid_cases[] = {
    {"method 1, nsel 10", 10, 1},
    {"method 2, nsel 3", 3, 2},
    {"method 3, nsel 1", 1, 3},
};

double seconds_for(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: compare <point file> <grid definition file> <rows>\n");
    return 2;
  }
  gridding::Points points;
  gridding::read_points(argv[1], points, common::Warnings("compare", std::cerr));
  gridding::GridDefinition grid;
  gridding::read_grid_definition(argv[2], gridding::max_axis, grid);
  const int rows = std::min(std::atoi(argv[3]), grid.ny);
  const long nodes = static_cast<long>(rows) * grid.nx;

  DistanceOrder full_sort(points, Selection::full_sort), indexed(points);
  std::vector<float> z[2];
  std::printf("%-34s %14s %14s %10s\n", "selection", "full sort s", "indexed s", "differ");
  for (const Case& c : cases) {
    // idwgrid: power 2.
    double time[2];
    DistanceOrder* orders[2] = {&full_sort, &indexed};
    for (int s = 0; s < 2; ++s) {
      z[s].assign(static_cast<std::size_t>(nodes), 0.0f);
      time[s] = seconds_for([&] {
        for (int j = 1; j <= rows; ++j) {
          for (int i = 1; i <= grid.nx; ++i) {
            gridding::idwnode(*orders[s], c.nsel, grid.xg(i), grid.yg(j),
                              z[s][static_cast<std::size_t>((j - 1) * grid.nx + i - 1)], 2.0f,
                              c.method);
          }
        }
      });
    }
    long differ = 0;
    for (long n = 0; n < nodes; ++n) {
      if (std::memcmp(&z[0][n], &z[1][n], sizeof(float)) != 0) ++differ;
    }
    std::printf("idwnode %-26s %14.2f %14.2f %10ld\n", c.name, time[0], time[1], differ);

    // kriging: the selected neighbours.
    if (gridding::search_target(c.nsel, points.npts, c.method) > gridding::max_neighbours) continue;
    std::vector<float> list[2];
    for (int s = 0; s < 2; ++s) {
      list[s].clear();
      time[s] = seconds_for([&] {
        gridding::NeighbourArray xs, ys, zs;
        for (int j = 1; j <= rows; ++j) {
          for (int i = 1; i <= grid.nx; ++i) {
            const int n = gridding::search(*orders[s], c.nsel, grid.xg(i), grid.yg(j), c.method,
                                           xs, ys, zs);
            for (int k = 1; k <= n; ++k) list[s].push_back(zs(k));
          }
        }
      });
    }
    std::printf("search  %-26s %14.2f %14.2f %10s\n", c.name, time[0], time[1],
                list[0] == list[1] ? "none" : "SOME");
  }

  // tringrid: one estimator call per node, as tringrid calls it, on either path.
  std::vector<float> xd, yd, zd;
  for (int p = 1; p <= points.npts; ++p) {
    xd.push_back(points.x(p));
    yd.push_back(points.y(p));
    zd.push_back(points.z(p));
  }
  for (const Case& c : tringrid_cases) {
    const int ncp = c.nsel * (c.method == 2 ? 4 : c.method == 3 ? 8 : 1);
    double time[2];
    std::string shown[2];
    const tringrid::Path paths[2] = {tringrid::Path::reference, tringrid::Path::fast};
    for (int s = 0; s < 2; ++s) {
      z[s].assign(static_cast<std::size_t>(nodes), 0.0f);
      std::ostringstream out;
      common::Console console(out);
      tringrid::State state;
      state.path = paths[s];
      std::vector<int> iwork(400000);
      std::vector<float> rwork(16000);
      time[s] = seconds_for([&] {
        for (int j = 1; j <= rows; ++j) {
          for (int i = 1; i <= grid.nx; ++i) {
            float xp = grid.xg(i), yp = grid.yg(j);
            float& zp = z[s][static_cast<std::size_t>((j - 1) * grid.nx + i - 1)];
            tringrid::idbvip(console, state, i == 1 && j == 1 ? 1 : 2, ncp, points.npts, xd, yd,
                             zd, 1, std::span<const float>(&xp, 1),
                             std::span<const float>(&yp, 1), std::span<float>(&zp, 1), iwork,
                             rwork, c.method, c.nsel);
          }
        }
      });
      shown[s] = out.str();
    }
    long differ = 0;
    for (long n = 0; n < nodes; ++n) {
      if (std::memcmp(&z[0][n], &z[1][n], sizeof(float)) != 0) ++differ;
    }
    std::printf("tringrid %-25s %14.2f %14.2f %10ld%s\n", c.name, time[0], time[1], differ,
                shown[0] == shown[1] ? "" : " (console differs)");
  }
  std::printf("(%ld nodes of %d rows)\n", nodes, rows);
  return 0;
}
