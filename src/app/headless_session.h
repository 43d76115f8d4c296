// For tests: the whole program run headless on a script, as `vortanx --headless` runs it.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "app/session.h"
#include "platform/headless_backend.h"

namespace vortanx {

// Runs the program on workspace `dir` with `script`; snapshots go into `dir`. Returns the exit
// status, or 3 when the script ran out while the program waited for input.
inline int RunProgramHeadless(const std::filesystem::path& dir, const std::string& script) {
  HeadlessBackend backend(script, dir);
  std::ostringstream err;
  return RunSession(backend, dir, err);
}

}  // namespace vortanx
