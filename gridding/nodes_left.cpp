/*
 * Ends a gridding run with one warning counting the nodes kept at 0.0, after finishing the
 * progress line.
 */
#include "gridding/nodes_left.h"

#include <string>

namespace gridding {

void report_nodes_left(common::Console& console, const common::Warnings& warn, long long count,
                       std::string_view reason) {
  if (count <= 0) return;
  console.finish();
  warn("grid nodes left at 0.0 " + std::string(reason) + ": " + std::to_string(count));
}

}  // namespace gridding
