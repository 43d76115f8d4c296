/*
 * Reads the colour abilities of one terminfo entry and frees it again.
 */
#include "platform/terminal/terminfo_entry.h"

#include <unistd.h>

#include <algorithm>

#include "platform/terminal/curses_include.h"
// After curses.h, which it needs.
#include <ncursesw/term.h>

namespace vortanx {

TerminfoColours LookUpTerminfo(const char* name) {
  TerminfoColours out;
  int err = 0;
  // With err given, setupterm returns on a missing entry instead of printing a message and
  // exiting.
  if (::setupterm(name, STDOUT_FILENO, &err) != OK) return out;
  out.exists = true;
  out.colours = std::max(0, ::tigetnum("colors"));
  out.direct = ::tigetflag("RGB") > 0 || out.colours >= 0x1000000;
  ::del_curterm(cur_term);
  return out;
}

}  // namespace vortanx
