// TerminalBackend: the program in a real terminal, on ncursesw.
//
// The 80x25 text screen is drawn centred in the terminal, code page 437 shown as Unicode, in
// the 16 PC colours (see terminal_colors.h for terminals of fewer colours); the cursor shows
// where the text screen has it when visible. The screen is drawn again only when it changed.
// Keys come through key_decoder.h, with the terminal's meta-sends-Escape mode on so that Alt
// with a letter arrives as Escape and the letter; mouse clicks are SGR mouse reports (mode
// 1006), counted only on the text screen and given in its own rows and columns.
//
// A terminal smaller than 80x25 is asked once to grow to 80x25 (XTWINOPS 8, which xterm obeys
// only where its window operations are allowed, mlterm always); until it is that large it
// shows a notice with its size and a command that opens a large enough terminal
// (SmallTerminalNotice). Meanwhile every key and click is thrown away, a wait with a time limit
// does not count the time, and a wait that only polls returns at once; a resize redraws.
//
// The graphics screen is shown as a sixel or kitty image, or as coloured cells, as
// ChooseGraphicsProtocol decides from VORTANX_GRAPHICS and the terminal's answers (asked when
// graphics is first shown; inside tmux nothing is asked and the cells are used unless
// VORTANX_GRAPHICS names a protocol). The window's pixel size comes from the kernel's window-size
// record where the terminal fills it in, else from the terminal's replies; after a resize the
// largest image is asked again. The picture is as large as the terminal allows in the shape of the
// text area, centred as the text screen is (see terminal_image.h), the cells around it in its
// background colour, and sent once per change, when the program next waits for input or
// pauses: Present() alone never sends an image. A sixel image goes out with sixel scrolling
// off (DECSDM set, anchored at the top-left) or on (at the cursor) as its layout needs; the
// mode found is given back at the end and around Ctrl+Z. Leaving graphics clears the image and
// redraws the text screen.
//
// The terminal is restored on every way out: Shutdown() or the destructor, exit(), SIGINT,
// SIGTERM and SIGHUP (restored, then the process exits with status 128 + signal), and the crash
// signals SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGQUIT (restored with plain writes,
// then the signal goes on to its earlier action, by default a core dump). SIGTSTP and SIGWINCH
// stay with ncurses, which suspends and resizes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace vortanx {

// A command that opens a terminal large enough for the program: mlterm's where TERM names
// mlterm, else xterm's (with sixel pictures).
std::string LargeTerminalCommand(const char* term);

// The notice shown while the terminal is smaller than 80x25: lines of at most `cols`
// characters saying the size needed and the terminal's own, then `command`, which opens a
// large enough terminal. Each sentence and the command start a line of their own; a line too
// long is broken between words.
std::vector<std::string> SmallTerminalNotice(int cols, int rows, const std::string& command);

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal on standard input and output. The locale should be set first
  // (setlocale(LC_ALL, "")); a locale without UTF-8 is switched to C.UTF-8 for the character
  // type. Throws std::runtime_error when the terminal cannot be set up (no terminal, unknown
  // TERM) or when another TerminalBackend is active.
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void Present(const Display& display) override;
  std::optional<InputEvent> NextEvent(const Display& display, double timeoutSeconds) override;
  double Now() override;
  std::string DateText() override;
  // Restores the terminal: mouse reports off, images deleted, meta and sixel modes as they
  // were, normal screen and modes back.
  void Shutdown() override;
  void Bell() override;
  bool InsideTmux() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vortanx
