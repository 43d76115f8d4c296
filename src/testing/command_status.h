// Runs a command's library call as the program's command line does: its status, or 2 for a
// UsageError and 1 for any other error, with the error's one line written to `err` (without
// the "vortanx CMD: " the program puts before it).
#pragma once

#include <exception>
#include <ostream>

#include "platform/command_error.h"

namespace vortanx::test {

template <class Call>
int CommandStatus(Call&& call, std::ostream& err) {
  try {
    return call();
  } catch (const UsageError& e) {
    err << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    err << e.what() << '\n';
    return 1;
  }
}

}  // namespace vortanx::test
