// GraphicsScreen: the PC graphics screen as plain memory, with the drawing operations of a
// BASIC graphics layer.
//
// The framebuffer holds one colour number per pixel. Colour number 0 is the background: it is
// shown in the colour last set as background with Color() (palette entry 0, as on the EGA and
// VGA), so changing the background recolours every background pixel at once, and a printout
// that reads the colour planes sees the background as no dots. The other numbers are shown as
// the 16 PC colours. Two-colour modes (2, 11) store 0 or 1 (any non-zero colour is 1) and show
// 0 black, 1 white; the monochrome mode 10 stores bits 0-1 of a colour (a non-zero colour with
// both clear becomes 3) and shows 0 black, 1 and 2 light grey, 3 white; their background is
// always black. Bit k of a stored number is colour plane k.
//
// Modes and their sizes (width x height, colours, text cell width x height):
//    2: 640x200,  2 colours, 8x8     9: 640x350, 16 colours, 8x14    12: 640x480, 16, 8x16
//    7: 320x200, 16 colours, 8x8    10: 640x350, mono,       8x14    13: 320x200, 16, 8x8
//    8: 640x200, 16 colours, 8x8    11: 640x480,  2 colours, 8x16
// Any other mode number raises ProgramError(kIllegalFunctionCall). The screen size is always
// the mode's own; a viewport asked for beyond it (a ScreenWidth or ScreenHeight larger than the
// mode) is cut to the screen, so drawing outside the screen is clipped, never wrapped.
//
// Graphics coordinates are relative to the viewport's top-left corner and clipped to the
// viewport; fractional coordinates go to the nearest pixel, a half to the even one. Every
// operation leaves the "last point referenced" (the pen) where BASIC leaves it: at the end of a
// line, at a set pixel, at the centre of a circle, at the end of a draw string.
//
// Text is printed at text rows 1-25 and columns 1-80 (screen-absolute, not moved or clipped by
// the viewport) in whole character cells: the glyph in the foreground colour, the rest of the
// cell background, replacing whatever stood there, lines included. Text columns beyond the
// screen's width (41-80 in the 320-pixel modes) and rows beyond its height are not drawn but
// are kept in the text grid.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/text_screen.h"

namespace vortanx {

// How the terminal's cell view, whose braille dots are far coarser than pixels, shows what is
// drawn: as drawn, fainter (a dotted grid, which would otherwise look as solid as a curve), or
// in a colour of its own for curve 1, 2 or 3 (whose symbols are lost at that size). It changes
// no pixel: the PNG, the printout and the sixel and kitty images never see it.
enum class CellStyle : std::uint8_t { kPlain, kFaint, kCurve1, kCurve2, kCurve3 };

struct GraphicsModeInfo {
  int mode = 9;
  int width = 640, height = 350;
  int colours = 16;  // 2, 4 (mode 10) or 16
  int cellWidth = 8, cellHeight = 14;
};

// The size, colour count and text cell of a mode; nullopt for a mode this screen lacks.
std::optional<GraphicsModeInfo> FindGraphicsMode(int mode);

// The 16 PC colours as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kPcPalette;

class GraphicsScreen {
 public:
  // Starts in mode 9, cleared.
  GraphicsScreen();

  // Selects a mode: clears the screen and the text grid, viewport to the whole screen,
  // foreground 15 (1 in two-colour modes, 3 in mode 10), background 0, draw angle 0, text
  // cursor to row 1, column 1, pen at the centre of the screen.
  // Throws ProgramError(kIllegalFunctionCall) for a mode not listed above.
  void SelectMode(int mode);
  int Mode() const { return info_.mode; }
  int Width() const { return info_.width; }
  int Height() const { return info_.height; }
  int Colours() const { return info_.colours; }
  int CellWidth() const { return info_.cellWidth; }
  int CellHeight() const { return info_.cellHeight; }

  // The colour number stored at screen pixel (x, y) (not viewport-relative); 0 outside.
  std::uint8_t Pixel(int x, int y) const;
  // All pixels, row-major, Width() * Height().
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // The PC colour (0-15) a stored colour number is shown in, the background mapping and the
  // two-colour and monochrome modes taken into account.
  std::uint8_t Shown(std::uint8_t pixel) const { return shown_[pixel & 15]; }
  // The PC colour a colour as given to the drawing operations (or kept in Text()) is shown in.
  std::uint8_t ShownColour(int colour) const { return Shown(ColourValue(colour)); }

  // Clears the whole screen to the background and forgets all text (the viewport stays); the
  // pen goes to the viewport's centre and the text cursor to row 1, column 1.
  void Clear();

  // Sets the viewport to the screen rectangle (x1, y1)-(x2, y2), corners in any order and cut
  // to the screen. `fill` >= 0 fills it; `border` >= 0 draws a rectangle one pixel outside it
  // (where it is on the screen). Its top-left corner becomes the origin; the pen goes to its
  // centre.
  void View(int x1, int y1, int x2, int y2, int fill = -1, int border = -1);
  // The viewport back to the whole screen.
  void ViewReset();
  int ViewLeft() const { return vx1_; }
  int ViewTop() const { return vy1_; }
  int ViewRight() const { return vx2_; }
  int ViewBottom() const { return vy2_; }

  // Foreground and background colour; a negative value keeps that colour. The foreground is
  // the default colour of every drawing operation and of text; it also sets the draw-string
  // colour. The background is how colour number 0 is shown.
  void Color(int fg, int bg = -1);
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }

  // Sets a pixel in `colour` (negative: the foreground) / resets it to `colour` (negative: the
  // background, colour number 0). Both move the pen there.
  void PSet(double x, double y, int colour = -1);
  void PReset(double x, double y, int colour = -1);
  // A line from (x1, y1) to (x2, y2), both end points included; the pen ends at (x2, y2).
  void Line(double x1, double y1, double x2, double y2, int colour = -1);
  // A line from the pen to (x, y).
  void LineTo(double x, double y, int colour = -1);
  // A circle or elliptic arc around (cx, cy). Angles in radians, counter-clockwise from the
  // positive x axis, the arc drawn from `start` counter-clockwise to `end` (through 0 when end
  // is below start); no angles draw the whole ellipse. A negative angle also draws a radius line
  // from the centre to that end of the arc (its absolute value is the angle). Aspect = vertical
  // radius / horizontal radius: below 1 `radius` is the horizontal radius, above 1 the vertical
  // one; no aspect is the screen's square-pixel aspect (4/3 x Height / Width). The pen ends at
  // the centre.
  void Circle(double cx, double cy, double radius, int colour = -1,
              std::optional<double> start = std::nullopt, std::optional<double> end = std::nullopt,
              std::optional<double> aspect = std::nullopt);
  // Runs a draw string of the pen language: U D L R E F G H [n] (n pixels, default 1, E up-right,
  // F down-right, G down-left, H up-left), M x,y (to a point; M +x,y or M -x,y by an offset),
  // prefixes B (move without drawing) and N (return to the start after the move), C n (colour),
  // TA n (turn the following moves by n degrees counter-clockwise, -360..360), A n (turn by
  // n x 90 degrees), S n (scale moves by n/4). Blanks and ';' separate commands; letters in any
  // case. Colour, angle and scale carry over to the next draw string. Starts at the pen and
  // leaves the pen where it ends. A malformed string raises ProgramError(kIllegalFunctionCall).
  void Draw(std::string_view commands);
  // The pen, viewport-relative.
  double PenX() const { return penX_; }
  double PenY() const { return penY_; }

  // Text cursor (row 1-25, column 1-80; values outside are clamped). After a character in
  // column 80 Col() reads 81 until the next character, which goes to the next row.
  void Locate(int row, int col);
  int Row() const { return row_; }
  int Col() const { return col_; }
  // Prints CP437 text at the cursor in whole cells, in the foreground colour on the background.
  // The cursor moves on; past column 80 it goes to the next row; '\n' starts the next row; a
  // new row below row 25 scrolls the text rows of the screen up by one.
  void Print(std::string_view cp437);

  // The text printed on this screen, cell by cell (characters and colours as printed). Cells
  // never printed since the last clear hold a blank and are not marked used.
  const TextScreen& Text() const { return text_; }
  bool TextCellUsed(int row, int col) const;

  // The cell style of what the drawing operations (points, lines, circles, draw strings) draw
  // from now on; fills and text are always kPlain. SelectMode resets it to kPlain.
  void SetCellStyle(CellStyle style) { style_ = style; }
  CellStyle CurrentCellStyle() const { return style_; }
  // The cell style of every pixel, row-major like Pixels().
  const std::vector<CellStyle>& CellStyles() const { return styles_; }

  // Counts every change, so a backend can tell whether the screen needs drawing again.
  std::uint64_t Version() const { return version_; }
  // Puts back a copy taken earlier (pixels, text, colours, pen), as a change of its own.
  void Restore(const GraphicsScreen& saved) {
    const std::uint64_t next = std::max(version_, saved.version_) + 1;
    *this = saved;
    version_ = next;
  }

 private:
  void Touch() { ++version_; }
  void UpdateShown();
  void Plot(int x, int y, std::uint8_t colour);  // viewport-relative, clipped
  void RawLine(int x1, int y1, int x2, int y2, std::uint8_t colour);
  std::uint8_t ColourValue(int colour) const;  // masks to the mode's colour bits
  void DrawGlyph(int row, int col, unsigned char ch);
  void NewLine();
  void ScrollText();

  GraphicsModeInfo info_;
  std::vector<std::uint8_t> pixels_;
  std::vector<CellStyle> styles_;
  CellStyle style_ = CellStyle::kPlain;
  std::array<std::uint8_t, 16> shown_{};
  int vx1_ = 0, vy1_ = 0, vx2_ = 0, vy2_ = 0;
  int fg_ = 15, bg_ = 0;
  int drawColour_ = 15;
  double drawAngle_ = 0, drawScale_ = 4;
  double penX_ = 0, penY_ = 0;
  int row_ = 1, col_ = 1;
  TextScreen text_;
  std::array<bool, TextScreen::kRows * TextScreen::kCols> used_{};
  std::uint64_t version_ = 0;
};

}  // namespace vortanx
