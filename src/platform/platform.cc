/*
 * Routes screen showing and input through the backend. Waiting for input also hands over the
 * current display, so both NextEvent and Present reset the time that MaybePresent measures from.
 */
#include "platform/platform.h"

#include "platform/graphics/graphics_screen.h"

namespace vortanx {
namespace {

constexpr double kPresentInterval = 1.0 / 30;

}  // namespace

// printer_ keeps a reference to the workspace_ member, not to the moved-from argument, so
// workspace_ must stay declared before it.
Platform::Platform(Backend& backend, Workspace workspace)
    : backend_(backend),
      workspace_(std::move(workspace)),
      printer_(workspace_),
      graphics_(std::make_unique<GraphicsScreen>()) {}

Platform::~Platform() = default;

Display Platform::CurrentDisplay() const {
  Display d;
  d.text = &text_;
  d.graphics = graphicsMode_ ? graphics_.get() : nullptr;
  return d;
}

void Platform::EnterGraphics(int mode) {
  graphics_->SelectMode(mode);
  graphicsMode_ = true;
  Present();
}

void Platform::LeaveGraphics() {
  graphicsMode_ = false;
  Present();
}

void Platform::Present() {
  backend_.Present(CurrentDisplay());
  lastPresent_ = backend_.Now();
}

void Platform::MaybePresent() {
  const double now = backend_.Now();
  // A negative lastPresent_ means nothing has been shown yet.
  if (lastPresent_ < 0 || now - lastPresent_ >= kPresentInterval) Present();
}

std::optional<InputEvent> Platform::NextEvent(double timeoutSeconds) {
  auto e = backend_.NextEvent(CurrentDisplay(), timeoutSeconds);
  lastPresent_ = backend_.Now();
  return e;
}

std::optional<InputEvent> Platform::InKey() {
  for (;;) {
    // Loops so that clicks queued ahead of a key do not hide it.
    auto e = NextEvent(0);
    if (!e) return std::nullopt;
    if (e->kind == InputEvent::Kind::kKey) return e;
  }
}

InputEvent Platform::WaitKey() {
  for (;;) {
    auto e = NextEvent(-1);
    if (e && e->kind == InputEvent::Kind::kKey) return *e;
  }
}

InputEvent Platform::WaitKeyOrClick() {
  for (;;) {
    if (auto e = NextEvent(-1)) return *e;
  }
}

bool Platform::Pause(double seconds) {
  const double end = backend_.Now() + seconds;
  for (;;) {
    // The time left is worked out afresh on each pass, so a mouse click neither ends nor lengthens
    // the pause.
    const double left = end - backend_.Now();
    if (left <= 0) return false;
    auto e = NextEvent(left);
    if (e && e->kind == InputEvent::Kind::kKey) return true;
  }
}

}  // namespace vortanx
