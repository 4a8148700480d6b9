// tringrid: smooth interpolation of scattered points onto a rectilinear grid, with
// quintic polynomials over a triangulation of the points.
//
// Console answers, one a line: point file, grid definition file, grid value file, the
// number of neighbour points nsel for the derivative estimates, the selection method
// (1 or 4 nearest points, 2 per quadrant, 3 per octant) and a real that is not used.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "common/error.h"
#include "common/program.h"
#include "common/warning.h"
#include "gridding/files.h"
#include "gridding/nodes_left.h"
#include "gridding/sectors.h"
#include "gridding/tringrid/estimator.h"

namespace {

// Work arrays of the estimator: room for the gridding programs' 2000 points with up to 30
// neighbours each.
constexpr int integer_work = 400000;
constexpr int real_work = 16000;

// An array of n zeros. The system hands out zeroed pages of a large one as they are first
// touched, so the estimator, which uses less than a third of its integer work array, does
// not pay for the rest.
struct Freed {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
std::unique_ptr<T[], Freed> zeros(std::size_t n) {
  T* const p = static_cast<T*>(std::calloc(n, sizeof(T)));
  if (p == nullptr) throw std::bad_alloc();
  return std::unique_ptr<T[], Freed>(p);
}

// Neighbour points per data point: nsel in all, or per quadrant or octant. A product
// beyond the range of a count is held at its bound, where the estimator's parameter
// checks reject it like any other count above 30.
int neighbour_count(int nsel, int method) {
  long long ncp = nsel;
  if (method == gridding::method_quadrants) ncp *= 4;
  if (method == gridding::method_octants) ncp *= 8;
  if (ncp > INT_MAX) return INT_MAX;
  if (ncp < INT_MIN) return INT_MIN;
  return static_cast<int>(ncp);
}

// Why the estimator gave up: its parameter checks, or the triangulation and the
// neighbour selection.
std::string no_estimate_reason(int ncp, int ndp) {
  if (ncp < 2 || ncp >= ndp || ndp < 4 || ncp > tringrid::max_neighbours) {
    return "for improper parameters (neighbour count " + std::to_string(ncp) + ", " +
           common::counted(ndp, "data point") + ")";
  }
  return "for identical data points or data points all on one line";
}

void tringrid_run(common::Console& console, std::ostream& err) {
  common::TextInput answers = common::console_answers();
  const gridding::FileNames names = gridding::read_file_names(answers);
  int nsel = 0, method = 0;
  float unused = 0;
  answers.read_one(nsel, "number of neighbour points nsel");
  answers.read_one(method, "selection method");
  // The estimator knows three selections; 4 is the nearest points as in the other
  // gridding programs.
  if (method < gridding::method_nearest || method > gridding::method_nearest_uncapped) {
    throw common::InputError(
        common::InputError::Kind::invalid,
        common::located(answers.name(), answers.line_number(),
                        "expected a selection method 1, 2, 3 or 4, found " +
                            std::to_string(method)));
  }
  answers.read_one(unused, "unused real");
  const int ncp = neighbour_count(nsel, method);

  const common::Warnings warn("tringrid", err);
  gridding::Points points;
  gridding::read_points(names.points, points, warn);
  gridding::GridDefinition grid;
  gridding::read_grid_definition(names.grid_definition, gridding::max_axis, grid);

  std::vector<float> xd(points.npts), yd(points.npts), zd(points.npts);
  for (int p = 1; p <= points.npts; ++p) {
    xd[p - 1] = points.x(p);
    yd[p - 1] = points.y(p);
    zd[p - 1] = points.z(p);
  }
  const auto iwork_zeros = zeros<int>(integer_work);
  const auto rwork_zeros = zeros<float>(real_work);
  const std::span<int> iwork(iwork_zeros.get(), integer_work);
  const std::span<float> rwork(rwork_zeros.get(), real_work);
  tringrid::State state;
  gridding::NodeValues zg;
  // One output point per call: the first node builds the triangulation and neighbour
  // lists, every later one reuses them.
  gridding::estimate_grid(console, grid, gridding::progress_width, zg,
                          [&](int i, int j, float xp, float yp, float& zp) {
                            const int md = i == 1 && j == 1 ? 1 : 2;
                            tringrid::idbvip(console, state, md, ncp, points.npts, xd, yd, zd,
                                             1, std::span<const float>(&xp, 1),
                                             std::span<const float>(&yp, 1),
                                             std::span<float>(&zp, 1), iwork, rwork, method,
                                             nsel);
                          });
  gridding::write_grid_values(names.run_files.open(names.grid_values), grid, zg);
  // After a message of the first node the estimator writes no node at all.
  if (!state.prepared) {
    gridding::report_nodes_left(console, warn, static_cast<long long>(grid.nx) * grid.ny,
                                no_estimate_reason(ncp, points.npts));
  }
  gridding::report_nodes_left(console, warn, state.points_without_number,
                              "for a polynomial beyond single precision (points extremely "
                              "close or values extremely large)");
}

}  // namespace

int main() {
  common::Console console(std::cout, isatty(0));
  return common::run_program("tringrid", console, std::cerr,
                             [&] { tringrid_run(console, std::cerr); });
}
