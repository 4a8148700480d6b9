// Differential fuzz target of the neighbour selection of idwgrid and kriging: at every node
// of the grid, the order of the full sort (all distances and the whole index sort) and the
// indexed one (buckets searched ring by ring) must give the same idwgrid estimate (power 2)
// and the same kriging neighbour list, to the bit, for every selection method 1 to 4 and
// several nsel.
//
// An input is one of idwgrid or kriging (container.h): the answers name the point file and
// the grid definition file, then give nsel; the rest of them is not used. nsel is tried as
// answered and as 1 and 2. Inputs that the programs reject, and grids beyond
// max_nodes_checked nodes or max_work point-node pairs, are skipped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "common/error.h"
#include "common/textin.h"
#include "gridding/distance_order.h"
#include "gridding/files.h"
#include "gridding/idwgrid/idwnode.h"
#include "gridding/search.h"
#include "gridding/sectors.h"
#include "tests/fuzz/harness.h"

namespace {

using gridding::DistanceOrder;
using gridding::Selection;

// The full sort sorts all points at every node; these keep a run short.
constexpr long long max_nodes_checked = 1024;
constexpr long long max_work = 1 << 18;

struct Case {
  gridding::Points points;
  gridding::GridDefinition grid;
  std::vector<int> nsels;
};

// Reads the case as the programs read their answers and files; false when they would stop.
bool read_case(const fuzz::Container& input, Case& c) {
  bool read = false;
  fuzz::run_in_scratch(input, [&] {
    try {
      common::TextInput answers = common::console_answers(std::cin);
      const gridding::FileNames names = gridding::read_file_names(answers);
      int nsel = 0;
      answers.read_one(nsel, "number of points nsel");
      std::ostringstream discarded;
      gridding::read_points(names.points, c.points, common::Warnings("idwgrid", discarded));
      gridding::read_grid_definition(names.grid_definition, gridding::max_axis, c.grid);
      c.nsels = {nsel};
      for (int more : {1, 2}) {
        if (more != nsel) c.nsels.push_back(more);
      }
      read = true;
    } catch (const common::InputError&) {
    }
  });
  return read;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void differ(const char* what, int method, int nsel, float xp, float yp) {
  std::fprintf(stderr,
               "gws fuzz: %s differs between the full sort's and the indexed selection: "
               "method %d, nsel %d, node (%.9g, %.9g)\n",
               what, method, nsel, xp, yp);
  std::abort();
}

void compare_idwnode(DistanceOrder (&orders)[2], int method, int nsel, float xp, float yp) {
  // Any value can stand for a node without an estimate: both keep it.
  float z[2] = {-1.5e-7f, -1.5e-7f};
  for (int s = 0; s < 2; ++s) gridding::idwnode(orders[s], nsel, xp, yp, z[s], 2.0f, method);
  if (!same_bits(z[0], z[1])) {
    differ("the idwgrid estimate", method, nsel, xp, yp);
  }
}

void compare_search(DistanceOrder (&orders)[2], int method, int nsel, float xp, float yp) {
  const int npts = orders[0].points().npts;
  if (gridding::search_target(nsel, npts, method) > gridding::max_neighbours) return;
  gridding::NeighbourArray xs[2], ys[2], zs[2];
  int n[2];
  for (int s = 0; s < 2; ++s) {
    n[s] = gridding::search(orders[s], nsel, xp, yp, method, xs[s], ys[s], zs[s]);
  }
  bool same = n[0] == n[1];
  for (int k = 1; same && k <= n[0]; ++k) {
    same = same_bits(xs[0](k), xs[1](k)) && same_bits(ys[0](k), ys[1](k)) &&
           same_bits(zs[0](k), zs[1](k));
  }
  if (!same) differ("the kriging neighbour list", method, nsel, xp, yp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::unpack({reinterpret_cast<const char*>(data), size});
  if (!input || !fuzz::names_stay_in_folder(input->answers)) return -1;
  const auto c = std::make_unique<Case>();
  if (!read_case(*input, *c)) return 0;
  const long long nodes = static_cast<long long>(c->grid.nx) * c->grid.ny;
  if (nodes > max_nodes_checked || nodes * c->points.npts > max_work) return -1;

  DistanceOrder orders[2] = {DistanceOrder(c->points, Selection::full_sort),
                             DistanceOrder(c->points, Selection::indexed)};
  for (int nsel : c->nsels) {
    for (int method = gridding::method_nearest; method <= gridding::method_nearest_uncapped;
         ++method) {
      for (int j = 1; j <= c->grid.ny; ++j) {
        for (int i = 1; i <= c->grid.nx; ++i) {
          const float xp = c->grid.xg(i), yp = c->grid.yg(j);
          compare_idwnode(orders, method, nsel, xp, yp);
          compare_search(orders, method, nsel, xp, yp);
        }
      }
    }
  }
  return 0;
}
