// The graphics screen shown in a terminal: as a sixel image, a kitty graphics image, or as
// coloured Unicode cells (braille dots and full blocks) with the printed text overlaid.
//
// Choosing the way is pure: the terminal backend asks the terminal and passes the replies.
// The questions it sends, in this order, followed by reading replies for a short while:
//   "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  kitty graphics query; a kitty-capable
//                                                  terminal answers "\x1b_Gi=31;OK\x1b\\"
//   "\x1b[c"                                       primary device attributes (DA1), answered
//                                                  "\x1b[?62;4;22c" and the like; attribute 4
//                                                  after the first (the terminal class) = sixel
// Terminals that know neither answer only the DA1, so its reply marks the end of waiting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics_screen.h"

namespace vortanx {

enum class GraphicsProtocol { kCells, kSixel, kKitty };

// `envOverride` is the value of VORTANX_GRAPHICS (nullptr when unset): "sixel", "kitty" or
// "cells" (any case) decides; any other value is ignored. Otherwise kitty when it replied, else
// sixel when the DA1 reply lists attribute 4, else cells.
GraphicsProtocol ChooseGraphicsProtocol(const char* envOverride,
                                        std::string_view deviceAttributesReply, bool kittyReplied);

// The screen as one sixel image at native resolution: DCS ... ST, all bytes. The backend puts
// the cursor at the top-left of the 80x25 area first.
std::string EncodeSixel(const GraphicsScreen& screen);

// The screen as a kitty graphics image (id 1, zlib-compressed RGB, chunked), scaled by the
// terminal to fill 80 columns x 25 rows, cursor not moved; it replaces an earlier image of id 1.
std::string EncodeKitty(const GraphicsScreen& screen);
// Deletes the kitty image of EncodeKitty (on leaving graphics mode).
std::string KittyDeleteImage();

struct CellGlyph {
  char32_t ch = U' ';
  std::uint8_t fg = 7, bg = 0;  // PC colours 0-15
  bool operator==(const CellGlyph&) const = default;
};

// The screen as 25 x 80 cells, row-major. Each cell shows its share of the pixels as 2 x 4
// braille dots in the cell's most frequent non-background colour on the background colour (a
// full block when all eight dots are set, a blank when none is). Cells where text was printed
// show that text as real characters in their printed colours (the shown colours).
void RenderCells(const GraphicsScreen& screen, std::vector<CellGlyph>& out);

}  // namespace vortanx
