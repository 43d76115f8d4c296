/*
 * Checks how RunSession ends: its exit status, the exact text on the error stream and the
 * restoring of the terminal. Headless backends play short key scripts in temporary workspaces.
 * Faults are provoked through a backend that throws, through spoiled workspace files and through a
 * script that runs out too early.
 */
#include "app/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "params/settings.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/headless_backend.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

// A headless backend on a machine without a console font: the first graphics screen it is to
// show fails as the font lookup does.
class FontlessBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void Present(const Display& display) override {
    Fail(display);
    HeadlessBackend::Present(display);
  }
  // The display arrives here as well as in Present, so both check it: whichever call first carries
  // a graphics screen fails.
  std::optional<InputEvent> NextEvent(const Display& display, double timeoutSeconds) override {
    Fail(display);
    return HeadlessBackend::NextEvent(display, timeoutSeconds);
  }
  void Shutdown() override {
    ++shutdowns;
    HeadlessBackend::Shutdown();
  }
  int shutdowns = 0;

 private:
  // Throws a plain std::runtime_error, not a ProgramError, so RunSession has to catch it as a
  // std::exception. Text screens pass.
  static void Fail(const Display& display) {
    if (display.graphics)
      throw std::runtime_error("no console font 14 pixels high in /usr/share/consolefonts");
  }
};

TEST(Session, AFaultOutsideTheProgramsErrorsEndsWithOneLineAndTheTerminalRestored) {
  TempDir dir;
  InitWorkspace(Workspace(dir.path()));  // the graphic title is on
  FontlessBackend backend("Space\nCtrl+X\n", dir.path());
  std::ostringstream err;
  EXPECT_EQ(RunSession(backend, dir.path(), err), 1);
  EXPECT_EQ(err.str(), "vortanx: no console font 14 pixels high in /usr/share/consolefonts\n");
  // Shutdown must run once even though the fault cut the program short.
  EXPECT_EQ(backend.shutdowns, 1);
}

TEST(Session, AFatalStartSaysWhyOnStandardError) {
  // `make` spoils a fresh workspace, and `line` is the whole text expected on the error stream. A
  // folder named DEFAULT.SET makes writing that file fail.
  const struct {
    const char* what;
    std::function<void(const Workspace&)> make;
    const char* line;
  } cases[] = {
      {"DEFAULT.SET cannot be written",
       [](const Workspace& ws) { std::filesystem::create_directory(ws.dir() / "DEFAULT.SET"); },
       "vortanx: ended by a fatal error: Cannot write DEFAULT.SET: Is a directory\n"},
      {"a screen mode the graphic title cannot use",
       [](const Workspace& ws) {
         StartupSettings startup = ReadStartupSettings(ws);
         startup.ScreenMode = 14;
         WriteStartupSettings(ws, startup);
       },
       "vortanx: ended by a fatal error: Screen mode 14 in StartUp.set is not a graphics mode "
       "(2 or 7 to 13)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps the folder made by the first from failing the second too.
    TempDir dir;
    Workspace ws(dir.path());
    InitWorkspace(ws);
    // Has to follow InitWorkspace, because the second case reads StartUp.set and writes it back
    // with one value changed.
    c.make(ws);
    HeadlessBackend backend("Enter\n", dir.path());  // ends the fatal alert
    std::ostringstream err;
    EXPECT_EQ(RunSession(backend, dir.path(), err), 1);
    EXPECT_EQ(err.str(), c.line);
  }
}

TEST(Session, EndsWithTheProgram) {
  TempDir dir;
  Workspace ws(dir.path());
  InitWorkspace(ws);
  StartupSettings startup = ReadStartupSettings(ws);
  startup.TitleSetting = "Skip";
  WriteStartupSettings(ws, startup);
  std::ostringstream err;
  {
    HeadlessBackend backend("Space\nCtrl+X\n", dir.path());
    EXPECT_EQ(RunSession(backend, dir.path(), err), 0);
    EXPECT_EQ(err.str(), "");
  }
  // The same start without Ctrl+X: the script runs out while the program waits for a key, which
  // gives status 3. `err` is still empty from the run above, so the text checked here comes from
  // this one.
  HeadlessBackend backend("Space\n", dir.path());
  EXPECT_EQ(RunSession(backend, dir.path(), err), 3);
  EXPECT_TRUE(err.str().starts_with("vortanx: ")) << err.str();
}

}  // namespace
}  // namespace vortanx
