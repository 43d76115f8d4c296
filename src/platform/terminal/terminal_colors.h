// The 16 PC colours on terminals of 256, 16, 8 or no colours.
//
// 256 colours: the xterm palette entry nearest each PC colour (16-255, which terminal themes
// leave alone, so brown stays brown). 16 colours: the ANSI colours, the bright ones as 8-15.
// 8 colours: a bright foreground is its dark colour in bold; a bright background is its dark
// twin, and a foreground that would then vanish on it becomes black or white. No colours:
// reverse video where the background is lighter than the foreground.
#pragma once

#include <cstdint>

namespace vortanx {

enum class ColourDepth { kNone, k8, k16, k256 };

// The depth of a terminal reporting `colors` colours (the COLORS of curses).
ColourDepth DepthOf(bool hasColors, int colors);

struct TerminalColours {
  int fg = 7, bg = 0;  // curses colour numbers (unused for kNone)
  bool bold = false;
  bool reverse = false;  // kNone only
  bool operator==(const TerminalColours&) const = default;
};

// How PC colours `fg` and `bg` (0-15) are shown at `depth`.
TerminalColours MapPcColours(int fg, int bg, ColourDepth depth);

// The xterm 256-colour palette entry (16-255) nearest to 0xRRGGBB.
int NearestXterm256(std::uint32_t rgb);

}  // namespace vortanx
