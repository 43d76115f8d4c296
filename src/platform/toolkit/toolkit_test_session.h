// For the toolkit's tests: a window toolkit and a menu bar over a headless platform that plays
// a script of keys and clicks.
#pragma once

#include <filesystem>
#include <string>

#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "platform/toolkit/menu_bar.h"
#include "platform/toolkit/window_toolkit.h"

namespace vortanx {

struct ToolkitSession {
  explicit ToolkitSession(const std::string& script)
      : backend(script, std::filesystem::temp_directory_path()),
        platform(backend, Workspace(std::filesystem::temp_directory_path())),
        tk(platform),
        bar(platform) {}
  HeadlessBackend backend;
  Platform platform;
  WindowToolkit tk;
  MenuBar bar;
};

}  // namespace vortanx
