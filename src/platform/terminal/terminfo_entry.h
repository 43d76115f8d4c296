// A terminfo entry looked up without taking the terminal: whether it exists and what it says of
// colours. Kept apart because <term.h> defines macros (`lines`, `columns`, ...) that other code
// must not see.
#pragma once

namespace vortanx {

struct TerminfoColours {
  bool exists = false;
  int colours = 0;      // its "colors" (0 when it has none)
  bool direct = false;  // its RGB flag, or 2^24 colours
};

// `name` nullptr: the entry of TERM. REQUIRES: no ncurses screen is set up yet.
TerminfoColours LookUpTerminfo(const char* name);

}  // namespace vortanx
