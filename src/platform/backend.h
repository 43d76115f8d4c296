// Backend: the one seam between the program and the machine it runs on.
//
// A backend shows the text screen or the graphics screen and delivers input events with a
// deadline. The terminal backend (ncursesw) and the headless backend (scripted events,
// virtual clock) are its two sides; everything above it is plain records and procedures.
#pragma once

#include <optional>
#include <string>

namespace vortanx {

class TextScreen;
class GraphicsScreen;

enum class Key {
  kChar,  // a printable character, in InputEvent::ch (CP437)
  kEnter,
  kTab,
  kShiftTab,
  kEscape,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kBackspace,
  kInsert,
  kDelete,
  kF1,  // help
  kF10,
  kAlt,   // Alt with a letter or digit, in InputEvent::ch (upper case)
  kCtrl,  // Ctrl with a letter, in InputEvent::ch (upper case): Ctrl+X is kCtrl with 'X'
};

struct InputEvent {
  enum class Kind { kKey, kClick };
  Kind kind = Kind::kKey;
  Key key = Key::kChar;
  unsigned char ch = 0;
  int row = 0, col = 0;  // of a click, 1-based screen cell
};

// What the backend shows: the text screen, or the graphics screen while graphics mode is on.
struct Display {
  const TextScreen* text = nullptr;
  const GraphicsScreen* graphics = nullptr;  // non-null while a graphics mode is selected
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Brings the visible screen up to date with `display`. The terminal backend holds a graphics
  // screen back until the next NextEvent, so a picture still being drawn is never sent.
  virtual void Present(const Display& display) = 0;
  // Shows `display`, then waits up to `timeoutSeconds` (negative: no limit; 0: just poll) for
  // one input event. The headless backend takes its snapshots here.
  virtual std::optional<InputEvent> NextEvent(const Display& display, double timeoutSeconds) = 0;
  // Seconds from a monotonic clock (virtual in the headless backend).
  virtual double Now() = 0;
  // Today's date as mm-dd-yyyy.
  virtual std::string DateText() = 0;
  // Restores the terminal (or ends the session) before the program ends; idempotent.
  virtual void Shutdown() {}
  // Sounds the terminal's bell: a key was refused. The headless backend counts the rings.
  virtual void Bell() {}
  // True when the program runs inside tmux, where Alt with a letter may never arrive as such
  // (the hint line then names F10 for the menus).
  virtual bool InsideTmux() const { return false; }
};

}  // namespace vortanx
