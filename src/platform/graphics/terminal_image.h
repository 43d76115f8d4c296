// The graphics screen shown in a terminal: as a sixel image, a kitty graphics image, or as
// coloured Unicode cells (braille dots and full blocks) with the printed text overlaid.
//
// Choosing the way, laying the picture out and encoding it are pure: the terminal backend asks
// the terminal (see terminal_backend.cc for the questions) and passes the replies. The
// replies that choose the protocol:
//   kitty graphics query "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\": a kitty-capable
//     terminal answers "\x1b_Gi=31;OK\x1b\\";
//   primary device attributes (DA1) "\x1b[c", answered "\x1b[?62;4;22c" and the like: attribute
//     4 after the first (the terminal class) means sixel.
#pragma once

#include <cstdint>
#include <optional>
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

// ---- Pictures: the graphics screen as a sixel or kitty image ------------------------------

// The terminal as the image encodings see it. The backend fills in what the terminal reported;
// a size it did not report stays 0.
struct TerminalGeometry {
  int cols = 80, rows = 25;                   // cells
  int cellWidth = 0, cellHeight = 0;          // pixels of one cell
  int windowWidth = 0, windowHeight = 0;      // pixels of the whole text area
  int maxImageWidth = 0, maxImageHeight = 0;  // the largest image the terminal shows (0: any)
  // True when sixel scrolling cannot be turned off: an image then starts at the cursor and one
  // that reaches the bottom row scrolls the screen up, so it must end a row above it.
  bool imageMayScroll = false;
  // True for sixel images. A sixel terminal draws the image in bands of six pixel rows and
  // drops every band that starts below the top of the last text row (xterm does), so the
  // image ends with the band that starts there at the latest; and it may keep the image cell
  // by cell (mlterm does), blanking what a cell of it leaves uncovered, so the image covers
  // whole cells where it can.
  bool sixelBands = false;
};

// The image sent for the graphics screen: `width` x `height` pixels whose top-left corner goes
// to the top-left of cell (row, col) (0-based), background everywhere except the graphics
// screen, which fills the rectangle at (left, top) of pictureWidth x pictureHeight pixels. The
// graphics screen keeps the shape of the 80 x 25 text area (so its text rows line up with the
// cells), is as large as the window and the terminal's largest image allow, and stands where
// the text screen stands: centred across, and centred down unless the bottom rows the
// terminal can show hold it higher.
//
// An `anchored` image starts at the top-left cell and is sent with sixel scrolling off
// (DECSDM set), so it never scrolls; it then spans the margin above and to the left of the
// picture too, which the largest image must allow. Otherwise the image starts at the cell
// where the picture begins (sixel scrolling on, so the terminal places it at the cursor) and
// ends above the last text row, so it cannot scroll either.
struct PictureLayout {
  int width = 0, height = 0;
  int left = 0, top = 0;
  int pictureWidth = 0, pictureHeight = 0;
  int row = 0, col = 0;
  bool anchored = true;
  bool operator==(const PictureLayout&) const = default;
};

// nullopt when the terminal reported neither its cell size nor its window size.
std::optional<PictureLayout> LayoutPicture(const TerminalGeometry& terminal);

// A picture in PC colours (0-15), row-major.
struct TerminalPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> colours;
};

// The screen at its own resolution, in its shown colours.
TerminalPicture NativePicture(const GraphicsScreen& screen);
// The screen scaled into `layout`. Each picture pixel takes the most frequent colour other than
// the background among the screen pixels it covers (the background when there is none), so a
// one-pixel line never drops out when the picture is smaller than the screen.
TerminalPicture RenderPicture(const GraphicsScreen& screen, const PictureLayout& layout);

// A picture as one sixel image with square pixels: DCS ... ST, all bytes. The backend puts the
// cursor at the top-left first.
std::string EncodeSixel(const TerminalPicture& picture);
// The screen as one sixel image at native resolution.
std::string EncodeSixel(const GraphicsScreen& screen);

// A picture as a kitty graphics image (id 1, zlib-compressed RGB, chunked), cursor not moved;
// it replaces an earlier image of id 1. With `cols` and `rows` the terminal scales it to that
// many cells; with 0 it is shown at its own pixel size.
std::string EncodeKitty(const TerminalPicture& picture, int cols, int rows);
// The screen at native resolution, scaled by the terminal to fill 80 columns x 25 rows.
std::string EncodeKitty(const GraphicsScreen& screen);
// Deletes the kitty image of EncodeKitty (on leaving graphics mode).
std::string KittyDeleteImage();

// ---- Cells: the graphics screen as coloured characters --------------------------------------

// The cells the graphics screen covers in a terminal of `cols` x `rows` (at least 80 x 25): the
// largest rectangle of the 80 x 25 text area's shape, centred. Row and column are 0-based.
struct CellArea {
  int row = 0, col = 0;
  int rows = 25, cols = 80;
  bool operator==(const CellArea&) const = default;
};
CellArea GraphicsCellArea(int cols, int rows);

struct CellGlyph {
  char32_t ch = U' ';
  std::uint8_t fg = 7, bg = 0;  // PC colours 0-15
  bool operator==(const CellGlyph&) const = default;
};

// The screen as `rows` x `cols` cells, row-major. Each text row of a 25-row screen gets its
// share of the cell rows, its middle half (glyphs and the lines drawn through them) in the one
// its text goes to. Each cell shows its share of the pixels as 2 x 4 braille dots on the
// background colour, in the most frequent colour other than the
// background (a full block only when the cell is nearly all covered, a blank when no pixel is
// set). The cell styles of graphics_screen.h apply: faint pixels count only in a cell with
// nothing else, shown as every other dot in dark grey; curve 1, 2 and 3 are shown in red, green
// and magenta (light on a dark background, dark on a light one) whatever colour they were drawn
// in. Cells where text was printed show that text as real characters in their printed colours:
// each run of printed text starts at the cell where its first character begins and keeps its
// characters side by side.
void RenderCells(const GraphicsScreen& screen, int cols, int rows, std::vector<CellGlyph>& out);
// 80 x 25 cells.
void RenderCells(const GraphicsScreen& screen, std::vector<CellGlyph>& out);

}  // namespace vortanx
