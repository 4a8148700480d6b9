// kriging's twelve console answers and the settings derived from them.
#pragma once

#include "common/textin.h"
#include "gridding/files.h"
#include "gridding/sectors.h"
#include "gridding/kriging/system.h"

namespace kriging {

// The nearest-points method 1 takes at most 30 neighbours.
inline constexpr int max_nearest = 30;

struct Answers {
  gridding::FileNames files;
  int nsel = 0;       // neighbours in total (methods 1, 4), per quadrant (2), per octant (3)
  int nsel_line = 0;  // the answer's line, for messages about what nsel selects
  int method = gridding::method_nearest;
  int model = power;
  Variogram variogram;  // its sill comes from the data later
};

// Reads the answers in their order, one per line: three file names, nsel, method, two
// reals that are not used, model, slope, expo, range and nugget. A method outside 1..4, a
// model outside 0..4 and a negative nsel are input errors (none of them gives a system
// that can be solved). Method 1 takes nsel above 30 as 30.
Answers read_answers(common::TextInput& answers);

// The number of neighbours of every node's system, as search selects them: nsel, or
// 4·nsel or 8·nsel for the sector methods, but no more than there are points. Beyond the
// 50 that a system holds it is an input error naming nsel and the method.
int neighbour_count(const Answers& answers, int npts, const std::string& answer_source);

}  // namespace kriging
