// The frame of every main program: runs the program's body and turns its fatal
// conditions into a message and an exit status.
#pragma once

#include <functional>
#include <iosfwd>
#include <string_view>

#include "common/console.h"

namespace common {

// Runs `body`. An InputError is reported on `err` as "<program>: <message>" with status 2;
// a ProgramStop returns its status, reporting its message in the same form where it has
// one; a normal end returns 0. The console's open line is ended in every case.
int run_program(std::string_view program, Console& console, std::ostream& err,
                const std::function<void()>& body);

}  // namespace common
