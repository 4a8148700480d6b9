/*
 * Runs a program's body and maps each fatal condition it catches to an exit status. An InputError
 * or a failed allocation gives 2, and a ProgramStop gives its own status. Other exceptions are not
 * caught here.
 */
#include "common/program.h"

#include <exception>
#include <new>
#include <ostream>

#include "common/error.h"

namespace common {

int run_program(std::string_view program, Console& console, std::ostream& err,
                const std::function<void()>& body) {
  int status = exit_normal;
  try {
    body();
  } catch (const InputError& e) {
    console.finish();
    err << program << ": " << e.message() << '\n';
    status = exit_input;
  } catch (const ProgramStop& stop) {
    console.finish();
    if (!stop.message().empty()) err << program << ": " << stop.message() << '\n';
    status = stop.status();
  } catch (const std::bad_alloc&) {
    console.finish();
    err << program << ": not enough memory" << '\n';
    status = exit_input;
  }
  // After a catch this runs a second time, which adds no new line because finish() has already
  // closed it.
  console.finish();
  err.flush();
  return status;
}

}  // namespace common
