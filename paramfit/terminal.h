// The console side of a paramfit run: the console writer, the console answers and the
// pause of numerical warnings. Tests hand in string streams.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>

#include "common/console.h"
#include "common/textin.h"

namespace paramfit {

struct Terminal {
  common::Console& console;
  common::TextInput& answers;  // answers to the stop question
  std::ostream& err;           // pause texts
  std::istream& in;            // the line a pause waits for
  bool interactive = false;    // pauses wait only when standard input and error are terminals

  void pause(std::string_view text) const { common::pause(text, err, in, interactive); }
};

}  // namespace paramfit
