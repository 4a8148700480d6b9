/*
 * Records an estimator error report on the console as five lines: a blank line, the error, the
 * counts, the routine name, and another blank line.
 */
#include "gridding/tringrid/estimator.h"

#include <string>

namespace tringrid {

// The neighbour and triangulation routines call this, passing their formatted counts and the names
// IDCLDP or IDTANG.
void error_message(common::Console& console, std::string_view error, std::string_view counts,
                   std::string_view routine) {
  console.record(" ");
  console.record(error);
  console.record(counts);
  console.record(std::string(" ERROR DETECTED IN ROUTINE   ") + std::string(routine));
  console.record(" ");
}

}  // namespace tringrid
