// The 16 PC colours on terminals of direct colour, 256, 16, 8 or no colours.
//
// Direct colour: the PC colours themselves (black as 010101, since values below 8 name palette
// entries). 256 colours: the xterm palette entry nearest each PC colour (16-255, which terminal
// themes leave alone, so brown stays brown). 16 colours: the ANSI colours, the bright ones as
// 8-15. 8 colours: a bright foreground is its dark colour in bold; a bright background is its
// dark twin, and a foreground that would then vanish on it becomes black or white. No colours:
// reverse video where the background is lighter than the foreground.
//
// Many terminals take more colours than the terminfo entry of their TERM says (xterm's and
// mlterm's own entries say 8): ChooseColours decides from COLORTERM, the entry and the
// terminal's own answers, and names a richer entry of the same family to draw with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vortanx {

enum class ColourDepth { kNone, k8, k16, k256, kDirect };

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

// What is known of a terminal's colours.
struct ColourFacts {
  std::string term;             // TERM
  std::string colorTerm;        // COLORTERM
  int entryColours = 0;         // the colours of TERM's terminfo entry
  bool entryDirect = false;     // that entry takes direct colour (its RGB flag or 2^24 colours)
  int terminalColours = 0;      // the terminal's own answer to XTGETTCAP "colors" (0: none)
  std::string terminalVersion;  // its answer to XTVERSION ("XTerm(379)"; empty: none)
};

// True when TERM's entry and COLORTERM leave it open whether the terminal takes 256 colours
// or more: then the terminal is asked (XTVERSION, XTGETTCAP) before choosing.
bool WorthAskingColours(const ColourFacts& facts);

// The depth to draw at: direct colour where COLORTERM says "truecolor" or "24bit" or the entry
// takes it; 256 colours where the entry has them, the terminal answers 256 or more, or it is
// xterm (which has had them for decades whatever its TERM says); else the entry's own depth.
ColourDepth ChooseColourDepth(const ColourFacts& facts);

// The terminfo entries to draw at `depth` with, best first: TERM itself when its entry has that
// depth, else the entries of TERM's family for it ("xterm" -> "xterm-direct" or
// "xterm-256color"; "mlterm-256color" -> "mlterm-direct"), then TERM. The caller takes the first
// that exists.
std::vector<std::string> EntriesFor(const ColourFacts& facts, ColourDepth depth);

}  // namespace vortanx
