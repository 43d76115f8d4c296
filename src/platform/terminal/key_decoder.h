// Key decoding: what ncursesw's get_wch delivers, turned into the toolkit's input events.
//
// ncurses decodes the keys its terminal description knows (arrows, Home, F10, ...) into key
// codes; everything else arrives as characters. This decoder maps the key codes, the control
// characters (Enter, Tab, Backspace, Ctrl+letter), Escape and Alt+letter (Escape followed at
// once by the letter), mouse reports in SGR form ("ESC [ < b ; col ; row M", mode 1006) and
// the older X10 form ("ESC [ M" and three bytes), the common escape sequences of keys a
// terminal description may lack, and typed Unicode characters (mapped back to code page 437).
// It is pure: the terminal backend reads, this decides.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace vortanx {

// One result of get_wch: a key code (KEY_CODE_YES) or a character.
struct RawInput {
  bool keyCode = false;
  char32_t value = 0;
};

struct Decoded {
  // Inputs used from the front; 0 means more input is needed to decide (only when the input
  // is not complete).
  std::size_t used = 0;
  // The event they make; nullopt for input the program ignores (a mouse release, a key it has
  // no use for, an unknown sequence).
  std::optional<InputEvent> event;
};

// Decodes the first event of `in` (non-empty). `complete` says that no more input came within
// the escape delay, so a lone Escape is the Escape key and a cut-off sequence is dropped.
Decoded DecodeInput(std::span<const RawInput> in, bool complete);

}  // namespace vortanx

namespace vortanx {

// The terminal's answers to the graphics queries (see terminal_backend.cc), picked out of the
// input read after asking. A size the terminal did not report stays 0.
struct QueryReplies {
  bool deviceAttributesSeen = false;          // the DA1 reply came: no more replies to wait for
  std::string deviceAttributes;               // that reply, "ESC [ ? ... c"
  bool kittyReplied = false;                  // the kitty graphics query was answered
  int windowWidth = 0, windowHeight = 0;      // "ESC [ 4 ; height ; width t"
  int cellWidth = 0, cellHeight = 0;          // "ESC [ 6 ; height ; width t"
  int maxImageWidth = 0, maxImageHeight = 0;  // "ESC [ ? 2 ; 0 ; width ; height S"
  // The sixel display mode (DECSDM, 80) as "ESC [ ? 80 ; state $ y" reports it: 1 set, 2 reset,
  // 3 permanently set, 4 permanently reset, 0 not recognised; -1 when not answered.
  int sixelScrollingMode = -1;
  std::string terminalVersion;  // XTVERSION: "ESC P > | text ESC \\", the text ("XTerm(379)")
  int terminalColours = 0;      // XTGETTCAP of "colors": "ESC P 1 + r 636F6C6F7273=hex ESC \\"
  std::vector<RawInput> rest;   // everything else (keys typed meanwhile), in order
};

QueryReplies SplitQueryReplies(std::span<const RawInput> in);

}  // namespace vortanx
