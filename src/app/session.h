// A session of the interactive program on one backend: what `vortanx` and
// `vortanx --headless` run, and what tests run headless.
#pragma once

#include <filesystem>
#include <ostream>

#include "platform/backend.h"

namespace vortanx {

// Runs the interactive program on `backend` over the workspace folder `dir` to its end and
// restores the terminal (Backend::Shutdown) on every way out. Returns the exit status: 0 after
// "Exit Program"; 1 after a fatal error, or after a fault that escaped the program (a missing
// console font, a snapshot that cannot be written, a fault in the error handler itself); 3 when
// a headless script ran out while the program waited for input. Every status but 0 comes with
// one line on `err`.
int RunSession(Backend& backend, const std::filesystem::path& dir, std::ostream& err);

}  // namespace vortanx
