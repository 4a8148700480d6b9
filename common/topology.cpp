#include "common/topology.h"

#include <cstdio>
#include <cstdlib>

namespace common {

void index_out_of_range(int index, int lo, int hi) {
  std::fprintf(stderr, "internal error: index %d outside %d..%d\n", index, lo, hi);
  std::abort();
}

// The packing is derived from which neighbours exist, so grids of a single column or a
// single row get the same consistent table as any other.
void point(NeighbourTable& nbr, int nx, int ny) {
  for (int i = 1; i <= nx; ++i) {
    for (int j = 1; j <= ny; ++j) {
      const int c = i + (j - 1) * nx;
      int count = 0;
      if (i != 1) nbr(c, count++) = c - 1;
      if (i != nx) nbr(c, count++) = c + 1;
      if (j != 1) nbr(c, count++) = c - nx;
      if (j != ny) nbr(c, count++) = c + nx;
      nbr(c, 4) = count + 1;
    }
  }
}

void suchpos(int direction, int i, int j, int nx, int ny, int& slot) {
  const int has_west = i != 1, has_east = i != nx, has_north = j != 1, has_south = j != ny;
  switch (direction) {
    case west:
      if (has_west) slot = 1;
      break;
    case east:
      if (has_east) slot = 1 + has_west;
      break;
    case north:
      if (has_north) slot = 1 + has_west + has_east;
      break;
    case south:
      if (has_south) slot = 1 + has_west + has_east + has_north;
      break;
    default:
      break;
  }
}

}  // namespace common
