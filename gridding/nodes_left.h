// The end of a gridding run in which nodes kept 0.0 for want of an estimate.
#pragma once

#include <string_view>

#include "common/console.h"
#include "common/warning.h"

namespace gridding {

// After the progress line: "<program>: grid nodes left at 0.0 <reason>: <count>", when
// count is above 0.
void report_nodes_left(common::Console& console, const common::Warnings& warn, long long count,
                       std::string_view reason);

}  // namespace gridding
