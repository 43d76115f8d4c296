/*
 * Draws points, lines, arcs, pen strings and text into an array of colour numbers, with a parallel
 * array of cell styles written in step with it. The drawing operations round their coordinates
 * with ToPixel and reach the arrays through Plot, directly or by way of RawLine; Plot adds the
 * viewport origin and clips. Viewport fills, frames and text bypass Plot and write at screen
 * positions. Text is also kept as characters in a grid, so scrolling has to shift pixels, styles,
 * characters and used marks together. SelectMode sizes the arrays and must come before any
 * drawing, which is why the constructor calls it.
 */
#include "platform/graphics/graphics_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/graphics/font.h"
#include "platform/program_error.h"
#include "platform/rounding.h"

namespace vortanx {

const std::array<std::uint32_t, 16> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

// Fields run mode, width, height, colours, cell width, cell height. With 25 text rows, 8- and
// 14-pixel cells fill the 200- and 350-line screens exactly, while 16-pixel cells cover 400 of 480
// lines.
constexpr GraphicsModeInfo kModes[] = {
    {2, 640, 200, 2, 8, 8},    {7, 320, 200, 16, 8, 8},  {8, 640, 200, 16, 8, 8},
    {9, 640, 350, 16, 8, 14},  {10, 640, 350, 4, 8, 14}, {11, 640, 480, 2, 8, 16},
    {12, 640, 480, 16, 8, 16}, {13, 320, 200, 16, 8, 8},
};

// Far-off coordinates are held at a distance no screen reaches, so integer arithmetic on them
// stays defined.
constexpr double kFar = 1 << 24;

int ToPixel(double v) {
  // Negated because every ordered comparison with NaN is false: a plain v <= -kFar would let NaN
  // through to the integer cast, which is undefined for it.
  if (!(v > -kFar)) return static_cast<int>(-kFar);  // NaN lands here too
  if (v > kFar) return static_cast<int>(kFar);
  return static_cast<int>(RoundHalfEven(v));
}

// Being noreturn lets callers carry on as if their check had held, as SelectMode does when it
// dereferences the optional.
[[noreturn]] void IllegalFunctionCall() {
  throw ProgramError(kIllegalFunctionCall, "Illegal function call");
}

}  // namespace

std::optional<GraphicsModeInfo> FindGraphicsMode(int mode) {
  for (const GraphicsModeInfo& m : kModes)
    if (m.mode == mode) return m;
  return std::nullopt;
}

GraphicsScreen::GraphicsScreen() { SelectMode(9); }

void GraphicsScreen::SelectMode(int mode) {
  const std::optional<GraphicsModeInfo> info = FindGraphicsMode(mode);
  // Checked before any member changes, so a rejected mode leaves the current screen intact.
  if (!info) IllegalFunctionCall();
  info_ = *info;
  pixels_.assign(static_cast<std::size_t>(info_.width) * info_.height, 0);
  styles_.assign(pixels_.size(), CellStyle::kPlain);
  // The viewport has to be set before Clear below, which centres the pen in it: in mode 9 at (639
  // / 2, 349 / 2) = (319, 174).
  vx1_ = 0, vy1_ = 0, vx2_ = info_.width - 1, vy2_ = info_.height - 1;
  fg_ = info_.colours == 2 ? 1 : info_.colours == 4 ? 3 : 15;
  bg_ = 0;
  drawColour_ = fg_;
  drawAngle_ = 0;
  // Draw divides the scale by 4, so 4 means moves at their written length.
  drawScale_ = 4;
  style_ = CellStyle::kPlain;
  UpdateShown();
  Clear();
}

// Rebuilds the table from stored number to PC colour. It depends on the mode and on bg_, so it
// must run after either changes. The two- and four-colour branches ignore bg_, which keeps their
// background black.
void GraphicsScreen::UpdateShown() {
  for (int i = 0; i < 16; ++i) shown_[i] = static_cast<std::uint8_t>(i);
  if (info_.colours == 2) {
    shown_[0] = 0;
    shown_[1] = 15;
  } else if (info_.colours == 4) {
    shown_[0] = 0;
    shown_[1] = shown_[2] = 7;
    shown_[3] = 15;
  } else {
    shown_[0] = static_cast<std::uint8_t>(bg_);
  }
}

std::uint8_t GraphicsScreen::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= info_.width || y >= info_.height) return 0;
  return pixels_[static_cast<std::size_t>(y) * info_.width + x];
}

// Reduces a caller's colour to a number the mode can store. In mode 10, 6 becomes 2, while 8 has
// both low bits clear and becomes 3. In 16-colour modes 16 wraps to 0, the background. Callers
// replace a negative "default" colour before coming here.
std::uint8_t GraphicsScreen::ColourValue(int colour) const {
  if (info_.colours == 2) return colour != 0 ? 1 : 0;
  if (info_.colours == 4) {
    if (colour == 0) return 0;
    return (colour & 3) ? static_cast<std::uint8_t>(colour & 3) : 3;
  }
  return static_cast<std::uint8_t>(colour & 15);
}

void GraphicsScreen::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  std::fill(styles_.begin(), styles_.end(), CellStyle::kPlain);
  text_ = TextScreen();
  used_.fill(false);
  row_ = col_ = 1;
  // The pen is viewport-relative, so its centre is half the extent without vx1_ or vy1_ added: a
  // viewport from 100 to 199 gives 49.
  penX_ = (vx2_ - vx1_) / 2;
  penY_ = (vy2_ - vy1_) / 2;
  Touch();
}

void GraphicsScreen::View(int x1, int y1, int x2, int y2, int fill, int border) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int w = info_.width, h = info_.height;
  // Corners are clamped one by one, so a rectangle wholly off the screen shrinks to an edge pixel
  // instead of becoming empty: x 700 to 800 on a 640-pixel screen gives 639 to 639. The viewport
  // therefore stays inside the pixel array, which Plot relies on.
  vx1_ = std::clamp(x1, 0, w - 1), vx2_ = std::clamp(x2, 0, w - 1);
  vy1_ = std::clamp(y1, 0, h - 1), vy2_ = std::clamp(y2, 0, h - 1);
  if (fill >= 0) {
    const std::uint8_t c = ColourValue(fill);
    for (int y = vy1_; y <= vy2_; ++y) {
      std::fill_n(&pixels_[static_cast<std::size_t>(y) * w + vx1_], vx2_ - vx1_ + 1, c);
      std::fill_n(&styles_[static_cast<std::size_t>(y) * w + vx1_], vx2_ - vx1_ + 1,
                  CellStyle::kPlain);
    }
  }
  if (border >= 0) {
    // The frame runs one pixel outside the asked-for rectangle, where that is on the screen.
    const std::uint8_t c = ColourValue(border);
    auto put = [&](int x, int y) {
      if (x >= 0 && y >= 0 && x < w && y < h) {
        pixels_[static_cast<std::size_t>(y) * w + x] = c;
        styles_[static_cast<std::size_t>(y) * w + x] = CellStyle::kPlain;
      }
    };
    // The frame follows the requested corners, not the clamped ones. With y2 = 477 in mode 9 the
    // viewport ends at row 349, but the lower edge belongs at row 478 and is dropped by put.
    // Cutting the loop ranges to the screen keeps huge corners cheap.
    for (int x = std::max(x1 - 1, 0); x <= std::min(x2 + 1, w - 1); ++x) {
      put(x, y1 - 1);
      put(x, y2 + 1);
    }
    for (int y = std::max(y1 - 1, 0); y <= std::min(y2 + 1, h - 1); ++y) {
      put(x1 - 1, y);
      put(x2 + 1, y);
    }
  }
  penX_ = (vx2_ - vx1_) / 2;
  penY_ = (vy2_ - vy1_) / 2;
  Touch();
}

void GraphicsScreen::ViewReset() { View(0, 0, info_.width - 1, info_.height - 1); }

void GraphicsScreen::Color(int fg, int bg) {
  // The foreground is kept unmasked and reduced by ColourValue when used. A C command in Draw
  // changes drawColour_ alone, so the two can differ until the next call here.
  if (fg >= 0) fg_ = drawColour_ = fg;
  if (bg >= 0) bg_ = bg & 15;
  UpdateShown();
  Touch();
}

void GraphicsScreen::Plot(int x, int y, std::uint8_t colour) {
  const int sx = x + vx1_, sy = y + vy1_;
  // This test also guards the array index: the viewport lies within the screen, so a point inside
  // it needs no further bounds check.
  if (sx < vx1_ || sx > vx2_ || sy < vy1_ || sy > vy2_) return;
  const std::size_t i = static_cast<std::size_t>(sy) * info_.width + sx;
  pixels_[i] = colour;
  styles_[i] = style_;
}

// Works in viewport coordinates in three stages: reject lines plainly outside, shorten very long
// ones, then step pixel by pixel with Bresenham's method. Plot clips whatever still falls outside.
void GraphicsScreen::RawLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // A line wholly on one outer side of the viewport draws nothing.
  const int left = 0, top = 0, right = vx2_ - vx1_, bottom = vy2_ - vy1_;
  if ((x1 < left && x2 < left) || (x1 > right && x2 > right) || (y1 < top && y2 < top) ||
      (y1 > bottom && y2 > bottom))
    return;
  long dx = std::labs(static_cast<long>(x2) - x1), dy = -std::labs(static_cast<long>(y2) - y1);
  const long limit = 4L * (info_.width + info_.height);
  if (dx > limit || -dy > limit) {
    // A very long line: cut it to a margin around the viewport first (parametric clip), so
    // the stepping below stays short. Lines of screen size are stepped whole, pixel-exact.
    double t0 = 0, t1 = 1;
    const double fx = x1, fy = y1, ddx = static_cast<double>(x2) - x1,
                 ddy = static_cast<double>(y2) - y1;
    const double m = 2;
    // Liang-Barsky step for one edge: p is the speed towards the edge, q the distance left to it.
    // Negative p means entering and raises t0, positive p means leaving and lowers t1, and zero
    // means parallel, kept if on the inner side. In a 100-pixel-high viewport, a vertical line
    // from -1000000 to 1000000 is cut to -2 to 101.
    auto clip = [&](double p, double q) {
      if (p == 0) return q >= 0;
      const double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    if (!clip(-ddx, fx - (left - m)) || !clip(ddx, (right + m) - fx) ||
        !clip(-ddy, fy - (top - m)) || !clip(ddy, (bottom + m) - fy))
      return;
    // Recurses one level at most: the cut ends lie within about two pixels of the viewport, far
    // below the limit (3960 in mode 9).
    RawLine(ToPixel(fx + t0 * ddx), ToPixel(fy + t0 * ddy), ToPixel(fx + t1 * ddx),
            ToPixel(fy + t1 * ddy), colour);
    return;
  }
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // dy is held negative, so err balances both axes in one sum. For (10,10)-(30,15), dx = 20, dy =
  // -5 and err starts at 15: the first step moves x alone, the second has e2 = 20 and moves both.
  long err = dx + dy;
  int x = x1, y = y1;
  for (;;) {
    Plot(x, y, colour);
    // Tested after plotting, so a line of zero length still sets one pixel.
    if (x == x2 && y == y2) break;
    // Both tests below must use this value, taken before err changes; otherwise the x step would
    // distort the decision about y.
    const long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void GraphicsScreen::PSet(double x, double y, int colour) {
  // The pen takes the rounded position, and moves there even when Plot clips the pixel.
  penX_ = ToPixel(x);
  penY_ = ToPixel(y);
  Plot(static_cast<int>(penX_), static_cast<int>(penY_), ColourValue(colour < 0 ? fg_ : colour));
  Touch();
}

void GraphicsScreen::PReset(double x, double y, int colour) {
  penX_ = ToPixel(x);
  penY_ = ToPixel(y);
  Plot(static_cast<int>(penX_), static_cast<int>(penY_), colour < 0 ? 0 : ColourValue(colour));
  Touch();
}

void GraphicsScreen::Line(double x1, double y1, double x2, double y2, int colour) {
  // The end is rounded once for both the line and the pen, so a following LineTo starts on the
  // very pixel where this line stopped.
  const int ex = ToPixel(x2), ey = ToPixel(y2);
  RawLine(ToPixel(x1), ToPixel(y1), ex, ey, ColourValue(colour < 0 ? fg_ : colour));
  penX_ = ex;
  penY_ = ey;
  Touch();
}

void GraphicsScreen::LineTo(double x, double y, int colour) { Line(penX_, penY_, x, y, colour); }

void GraphicsScreen::Circle(double cx, double cy, double radius, int colour,
                            std::optional<double> start, std::optional<double> end,
                            std::optional<double> aspect) {
  constexpr double kTwoPi = 2 * std::numbers::pi;
  const std::uint8_t c = ColourValue(colour < 0 ? fg_ : colour);
  const int x0 = ToPixel(cx), y0 = ToPixel(cy);
  // The default makes circles look round on a 4:3 display: about 0.73 in mode 9, 1 in mode 12.
  const double a = aspect ? *aspect : 4.0 / 3.0 * info_.height / info_.width;
  const double r = std::fabs(radius);
  double rx = r, ry = r;
  if (a < 1)
    ry = r * std::fabs(a);
  else if (a > 1)
    rx = r / a;
  double s = start ? std::fabs(*start) : 0;
  double e = end ? std::fabs(*end) : kTwoPi;
  // Tested on absolute values and before anything is drawn, so a bad angle leaves the screen and
  // pen unchanged.
  if (s > kTwoPi || e > kTwoPi) IllegalFunctionCall();
  const bool radiusToStart = start && *start < 0, radiusToEnd = end && *end < 0;
  // Makes the sweep run forward through 0: from 3 pi / 2 to pi / 4, the end becomes 9 pi / 4 and
  // the sweep 3 pi / 4.
  if (e < s) e += kTwoPi;
  const double sweep = e - s;
  auto pointAt = [&](double t, int& px, int& py) {
    px = x0 + ToPixel(rx * std::cos(t));
    py = y0 - ToPixel(ry * std::sin(t));
  };
  // Points close enough that neighbours are at most about half a pixel apart, joined by lines
  // so no gap opens on the steep parts of an ellipse.
  const int steps = std::max(1, static_cast<int>(std::ceil(sweep * std::max(rx, ry) * 2)));
  int px, py;
  pointAt(s, px, py);
  // Needed for arcs that round to a single pixel, because the loop skips points equal to the one
  // before.
  Plot(px, py, c);
  for (int i = 1; i <= steps; ++i) {
    int qx, qy;
    pointAt(s + sweep * i / steps, qx, qy);
    if (qx != px || qy != py) RawLine(px, py, qx, qy, c);
    px = qx;
    py = qy;
  }
  if (radiusToStart) {
    pointAt(s, px, py);
    RawLine(x0, y0, px, py, c);
  }
  if (radiusToEnd) {
    pointAt(e, px, py);
    RawLine(x0, y0, px, py, c);
  }
  penX_ = x0;
  penY_ = y0;
  Touch();
}

// One loop over the draw string with a case per command of the pen-movement language: the
// commands share the cursor into the string, the pen and the pending B and N prefixes, which
// pieces of their own would have to pass back and forth.
void GraphicsScreen::Draw(std::string_view commands) {
  std::size_t i = 0;
  const std::size_t n = commands.size();
  auto skipBlanks = [&] {
    while (i < n && (commands[i] == ' ' || commands[i] == ';' || commands[i] == '\t')) ++i;
  };
  auto hasNumber = [&] {
    skipBlanks();
    return i < n && (std::isdigit(static_cast<unsigned char>(commands[i])) || commands[i] == '+' ||
                     commands[i] == '-');
  };
  // Reads an optional sign and whole digits; a decimal point is left behind and fails as an
  // unknown command. The 1e9 cap keeps the value within int range for the cast in C.
  auto number = [&]() -> double {
    skipBlanks();
    bool negative = false;
    if (i < n && (commands[i] == '+' || commands[i] == '-')) negative = commands[i++] == '-';
    skipBlanks();
    if (i >= n || !std::isdigit(static_cast<unsigned char>(commands[i]))) IllegalFunctionCall();
    double v = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(commands[i]))) {
      v = v * 10 + (commands[i++] - '0');
      if (v > 1e9) IllegalFunctionCall();
    }
    return negative ? -v : v;
  };
  bool noDraw = false, returnAfter = false;
  const double rad = drawAngle_ * std::numbers::pi / 180;
  double cosA = std::cos(rad), sinA = std::sin(rad);
  auto setAngle = [&](double degrees) {
    drawAngle_ = degrees;
    const double t = degrees * std::numbers::pi / 180;
    cosA = std::cos(t);
    sinA = std::sin(t);
    // Quarter turns stay exact.
    if (std::fmod(degrees, 90) == 0) {
      cosA = std::round(cosA);
      sinA = std::round(sinA);
    }
  };
  // Repeated for the carried-over angle because the cosA and sinA computed above lack the
  // quarter-turn rounding.
  setAngle(drawAngle_);
  // The pen keeps its fraction and rounding applies to the drawn line alone, so errors do not
  // build up over many turned moves. Pending B and N are cleared here, hence they last through
  // commands such as C until one move uses them up.
  auto moveTo = [&](double x, double y) {
    if (!noDraw)
      RawLine(ToPixel(penX_), ToPixel(penY_), ToPixel(x), ToPixel(y), ColourValue(drawColour_));
    if (!returnAfter) {
      penX_ = x;
      penY_ = y;
    }
    noDraw = returnAfter = false;
  };
  // Applies scale, then turn. At S8, U5 moves 10 pixels; after TA90, R10 has cosA 0 and sinA 1 and
  // goes 10 pixels up. Absolute M calls moveTo directly and is neither scaled nor turned.
  auto moveBy = [&](double dx, double dy) {
    dx *= drawScale_ / 4;
    dy *= drawScale_ / 4;
    // Counter-clockwise on the screen, whose y axis points down.
    moveTo(penX_ + dx * cosA + dy * sinA, penY_ - dx * sinA + dy * cosA);
  };
  for (;;) {
    skipBlanks();
    if (i >= n) break;
    // The unsigned char cast matters: toupper is undefined for negative values, which bytes above
    // 127 can be where char is signed.
    const char cmd = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[i++])));
    switch (cmd) {
      case 'B':
        noDraw = true;
        break;
      case 'N':
        returnAfter = true;
        break;
      case 'U':
      case 'D':
      case 'L':
      case 'R':
      case 'E':
      case 'F':
      case 'G':
      case 'H': {
        // A negative length is accepted and reverses the direction, so U-5 moves down.
        const double len = hasNumber() ? number() : 1;
        // The position of a letter here indexes kDx and kDy, so the three tables must stay in the
        // same order and cover the case labels above.
        static constexpr char kDirs[] = "UDLREFGH";
        static constexpr int kDx[] = {0, 0, -1, 1, 1, 1, -1, -1};
        static constexpr int kDy[] = {-1, 1, 0, 0, -1, 1, 1, -1};
        const int d = static_cast<int>(std::string_view(kDirs).find(cmd));
        moveBy(kDx[d] * len, kDy[d] * len);
        break;
      }
      case 'M': {
        skipBlanks();
        // Looked at before number() consumes the sign. Just the sign of x decides: M+0,5 is an
        // offset, while M5,-3 goes to the point (5, -3).
        const bool relative = i < n && (commands[i] == '+' || commands[i] == '-');
        const double x = number();
        skipBlanks();
        if (i >= n || commands[i] != ',') IllegalFunctionCall();
        ++i;
        const double y = number();
        if (relative)
          moveBy(x, y);
        else
          moveTo(x, y);
        break;
      }
      case 'C':
        drawColour_ = static_cast<int>(number());
        if (drawColour_ < 0) IllegalFunctionCall();
        break;
      case 'S': {
        const double s = number();
        if (s < 1 || s > 255) IllegalFunctionCall();
        drawScale_ = s;
        break;
      }
      case 'A': {
        const double q = number();
        if (q < 0 || q > 3 || q != std::floor(q)) IllegalFunctionCall();
        // The new angle replaces the old one instead of adding to it: A1 twice still means 90
        // degrees.
        setAngle(q * 90);
        break;
      }
      case 'T': {
        // No blanks are skipped here, so the A must follow the T directly.
        if (i >= n || std::toupper(static_cast<unsigned char>(commands[i])) != 'A')
          IllegalFunctionCall();
        ++i;
        const double deg = number();
        if (deg < -360 || deg > 360) IllegalFunctionCall();
        setAngle(deg);
        break;
      }
      default:
        IllegalFunctionCall();
    }
  }
  Touch();
}

void GraphicsScreen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, TextScreen::kRows);
  col_ = std::clamp(col, 1, TextScreen::kCols);
}

// Tells a printed blank from a cell nothing was printed in, which the character alone cannot. Rows
// and columns count from 1, so row 3, column 5 is entry 2 * 80 + 4 = 164.
bool GraphicsScreen::TextCellUsed(int row, int col) const {
  if (row < 1 || col < 1 || row > TextScreen::kRows || col > TextScreen::kCols) return false;
  return used_[(row - 1) * TextScreen::kCols + (col - 1)];
}

void GraphicsScreen::DrawGlyph(int row, int col, unsigned char ch) {
  const int cw = info_.cellWidth, chh = info_.cellHeight;
  const int x0 = (col - 1) * cw, y0 = (row - 1) * chh;
  // Column 41 in a 320-pixel mode starts at x = 320 and is skipped here; Print still records its
  // character.
  if (x0 >= info_.width || y0 >= info_.height) return;
  const std::uint8_t* glyph = ConsoleFont(chh).Cp437(ch);
  const std::uint8_t fg = ColourValue(fg_);
  for (int r = 0; r < chh && y0 + r < info_.height; ++r) {
    const std::size_t at = static_cast<std::size_t>(y0 + r) * info_.width + x0;
    std::uint8_t* out = &pixels_[at];
    std::fill_n(&styles_[at], std::min(cw, info_.width - x0), CellStyle::kPlain);
    // One byte holds a glyph row with its highest bit leftmost. Clear bits store number 0, not
    // bg_, because Shown maps 0 to the background colour.
    const int bits = glyph[r];
    for (int px = 0; px < cw && x0 + px < info_.width; ++px)
      out[px] = (bits & (0x80 >> px)) ? fg : 0;
  }
}

void GraphicsScreen::ScrollText() {
  const int chh = info_.cellHeight, w = info_.width;
  // In the 480-line modes this is 400, so the 80 pixel rows below the text area do not scroll.
  const int textBottom = std::min(TextScreen::kRows * chh, info_.height);
  if (textBottom > chh)
    std::copy(pixels_.begin() + static_cast<std::ptrdiff_t>(chh) * w,
              pixels_.begin() + static_cast<std::ptrdiff_t>(textBottom) * w, pixels_.begin());
  std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(std::max(textBottom - chh, 0)) * w,
            pixels_.begin() + static_cast<std::ptrdiff_t>(textBottom) * w, 0);
  if (textBottom > chh)
    std::copy(styles_.begin() + static_cast<std::ptrdiff_t>(chh) * w,
              styles_.begin() + static_cast<std::ptrdiff_t>(textBottom) * w, styles_.begin());
  std::fill(styles_.begin() + static_cast<std::ptrdiff_t>(std::max(textBottom - chh, 0)) * w,
            styles_.begin() + static_cast<std::ptrdiff_t>(textBottom) * w, CellStyle::kPlain);
  // Filling a fresh grid leaves its last row as a new TextScreen has it. The used marks shift by
  // one row below to stay matched.
  TextScreen moved;
  for (int r = 1; r < TextScreen::kRows; ++r)
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      const Cell& cell = text_.At(r + 1, c);
      moved.Put(r, c, cell.ch, cell.fg, cell.bg);
    }
  text_ = moved;
  std::copy(used_.begin() + TextScreen::kCols, used_.end(), used_.begin());
  std::fill(used_.end() - TextScreen::kCols, used_.end(), false);
}

// At the last row the cursor stays put and the contents move up instead.
void GraphicsScreen::NewLine() {
  col_ = 1;
  if (row_ < TextScreen::kRows)
    ++row_;
  else
    ScrollText();
}

void GraphicsScreen::Print(std::string_view cp437) {
  for (const char c : cp437) {
    // Resetting the column here also cancels a pending wrap, so a newline straight after column 80
    // advances one row, not two.
    if (c == '\n') {
      NewLine();
      continue;
    }
    // The wrap happens when the next character comes, so text ending in column 80 of the
    // last row does not scroll the screen.
    if (col_ > TextScreen::kCols) NewLine();
    const auto ch = static_cast<unsigned char>(c);
    DrawGlyph(row_, col_, ch);
    // Records the background in force now, whereas the cell's background pixels hold 0 and follow
    // later Color calls.
    text_.Put(row_, col_, ch, fg_ & 15, bg_);
    used_[(row_ - 1) * TextScreen::kCols + (col_ - 1)] = true;
    ++col_;
  }
  Touch();
}

}  // namespace vortanx
