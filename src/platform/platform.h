// Platform: the PC as the program sees it — text screen, graphics screen, keyboard and mouse,
// pauses, clock, workspace files and line printer — over one Backend.
//
// One Platform exists per program (a test makes its own over a headless backend). The screens
// are plain memory; the backend shows them whenever the program waits for input or pauses, and
// at most about 30 times a second through MaybePresent() during long work.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/printer.h"
#include "platform/text_screen.h"
#include "platform/workspace.h"

namespace vortanx {

class Platform {
 public:
  Platform(Backend& backend, Workspace workspace);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  TextScreen& text() { return text_; }
  // The graphics screen; its mode is selected with EnterGraphics.
  GraphicsScreen& graphics() { return *graphics_; }
  bool InGraphicsMode() const { return graphicsMode_; }
  // Selects graphics mode `mode` (which clears the graphics screen) and shows it.
  void EnterGraphics(int mode);
  // Back to the 80-column text screen (SCREEN 0); the text screen is shown as it stood.
  void LeaveGraphics();

  const Workspace& workspace() const { return workspace_; }
  LinePrinter& printer() { return printer_; }
  Backend& backend() { return backend_; }

  // Next input event, waiting up to `timeoutSeconds` (negative: no limit, 0: poll).
  std::optional<InputEvent> NextEvent(double timeoutSeconds = -1);
  // A key without waiting: nullopt when none is waiting (mouse clicks are dropped).
  std::optional<InputEvent> InKey();
  // Waits for any key (mouse clicks are dropped).
  InputEvent WaitKey();
  // Waits for a key or a mouse click.
  InputEvent WaitKeyOrClick();
  // Pauses `seconds`, ended early by a key press (the key is consumed). True when a key ended it.
  bool Pause(double seconds);
  // Shows the screens if the last showing is more than about 1/30 s ago.
  void MaybePresent();
  void Present();

  // Monotonic seconds and today's date (mm-dd-yyyy).
  double Now() { return backend_.Now(); }
  std::string DateText() { return backend_.DateText(); }

 private:
  Display CurrentDisplay() const;
  Backend& backend_;
  Workspace workspace_;
  LinePrinter printer_;
  TextScreen text_;
  std::unique_ptr<GraphicsScreen> graphics_;
  bool graphicsMode_ = false;
  double lastPresent_ = -1;
};

}  // namespace vortanx
