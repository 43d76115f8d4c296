// For tests: the program over a headless script, whole (as `vortanx --headless` runs it) or as
// a program record for one flow at a time.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "app/program.h"
#include "app/session.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "testing/files.h"

namespace vortanx {

// Runs the program on workspace `dir` with `script`; snapshots go into `dir`. Returns the exit
// status, or 3 when the script ran out while the program waited for input.
inline int RunProgramHeadless(const std::filesystem::path& dir, const std::string& script) {
  HeadlessBackend backend(script, dir);
  std::ostringstream err;
  return RunSession(backend, dir, err);
}

namespace test {

// A program over a headless script on workspace `dir`, with the start-up settings of a fresh
// installation (mode 9, 128K, no printer, SI); snapshots go to dir/snaps.
struct Session {
  Session(const std::string& script, const std::filesystem::path& dir)
      : backend(script, dir / "snaps"), platform(backend, Workspace(dir)), program(platform) {}
  std::string Snap(const std::string& name) const {
    return ReadFile(platform.workspace().dir() / "snaps" / (name + ".txt"));
  }
  HeadlessBackend backend;
  Platform platform;
  Program program;
};

}  // namespace test
}  // namespace vortanx
