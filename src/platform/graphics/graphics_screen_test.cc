#include "platform/graphics/graphics_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/graphics/font.h"
#include "platform/program_error.h"

namespace vortanx {
namespace {

constexpr double kPi = std::numbers::pi;

// Pixels of colour `c` in the screen rectangle [x0, x1] x [y0, y1].
int CountColour(const GraphicsScreen& g, int c, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += g.Pixel(x, y) == c;
  return n;
}

TEST(GraphicsModes, SizesColoursAndCells) {
  struct Row {
    int mode, w, h, colours, cw, ch;
  };
  const Row rows[] = {{2, 640, 200, 2, 8, 8},    {7, 320, 200, 16, 8, 8},  {8, 640, 200, 16, 8, 8},
                      {9, 640, 350, 16, 8, 14},  {10, 640, 350, 4, 8, 14}, {11, 640, 480, 2, 8, 16},
                      {12, 640, 480, 16, 8, 16}, {13, 320, 200, 16, 8, 8}};
  GraphicsScreen g;
  for (const Row& r : rows) {
    g.Line(0, 0, 5, 5, 1);
    g.SelectMode(r.mode);
    EXPECT_EQ(g.Mode(), r.mode);
    EXPECT_EQ(g.Width(), r.w);
    EXPECT_EQ(g.Height(), r.h);
    EXPECT_EQ(g.Colours(), r.colours);
    EXPECT_EQ(g.CellWidth(), r.cw);
    EXPECT_EQ(g.CellHeight(), r.ch);
    EXPECT_EQ(g.Pixels().size(), static_cast<std::size_t>(r.w * r.h));
    EXPECT_EQ(g.Pixel(3, 3), 0) << "selecting a mode clears";
  }
  try {
    g.SelectMode(3);
    ADD_FAILURE() << "mode 3 accepted";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code(), kIllegalFunctionCall);
  }
}

TEST(GraphicsScreen, LineEndPointsAndContinuedLine) {
  GraphicsScreen g;
  g.Line(10, 10, 30, 15, 4);
  EXPECT_EQ(g.Pixel(10, 10), 4);
  EXPECT_EQ(g.Pixel(30, 15), 4);
  EXPECT_EQ(CountColour(g, 4, 0, 0, 639, 349), 21);  // one pixel per column
  EXPECT_EQ(g.PenX(), 30);
  EXPECT_EQ(g.PenY(), 15);
  g.LineTo(30, 40, 5);
  EXPECT_EQ(CountColour(g, 5, 30, 15, 30, 40), 26);  // starts at the pen, end included
  EXPECT_EQ(CountColour(g, 5, 0, 0, 639, 349), 26);
  // Fractional coordinates go to the nearest pixel, a half to the even one.
  g.Line(100.5, 200.4, 103.5, 200.6, 6);
  EXPECT_EQ(g.Pixel(100, 200), 6);
  EXPECT_EQ(g.Pixel(104, 201), 6);
  EXPECT_EQ(g.Pixel(101, 200) + g.Pixel(101, 201), 6);
}

TEST(GraphicsScreen, ViewportMovesTheOriginAndClipsEverything) {
  GraphicsScreen g;
  g.View(100, 50, 199, 149, -1, 2);
  g.PSet(0, 0, 5);
  EXPECT_EQ(g.Pixel(100, 50), 5);
  // Lines, circles, draw strings and pixels reaching far beyond the viewport.
  g.Line(-500, -300, 900, 700, 9);
  g.Line(50, -1000000, 50, 1000000, 9);
  g.Circle(50, 50, 90, 9);
  g.Circle(50, 50, 40, 9, 0.5, 6, 0.3);
  g.PSet(-1, 0, 9);
  g.PSet(100, 50, 9);
  g.Draw("BM0,0 C9 L50 U50 BM99,99 R80 D80");
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) {
      const bool inside = x >= 100 && x <= 199 && y >= 50 && y <= 149;
      const bool ring = !inside && x >= 99 && x <= 200 && y >= 49 && y <= 150;
      if (ring) {
        ASSERT_EQ(g.Pixel(x, y), 2) << x << "," << y;
      } else if (!inside) {
        ASSERT_EQ(g.Pixel(x, y), 0) << x << "," << y;
      }
    }
  EXPECT_GT(CountColour(g, 9, 100, 50, 199, 149), 200);
  // A viewport beyond the screen is cut to it; its frame is drawn where it is on the screen.
  g.View(3, 3, 637, 477, -1, 4);
  EXPECT_EQ(g.ViewBottom(), 349);
  EXPECT_EQ(g.Pixel(2, 200), 4);
  EXPECT_EQ(g.Pixel(638, 200), 4);
  EXPECT_EQ(g.Pixel(300, 2), 4);
  EXPECT_EQ(g.Pixel(300, 349), 0);
}

TEST(GraphicsScreen, ArcsRunCounterClockwiseWithAspect) {
  // Centre (320, 175), radius 100; the arc from `start` to `end`, checked at the four axis
  // points and the four diagonal points of the ellipse.
  struct Case {
    double start, end, aspect;
    int rx, ry;                                      // expected radii
    bool right, top, left, bottom, upRight, upLeft;  // axis points and diagonals reached
  };
  const Case cases[] = {
      {0, kPi / 2, 0.5, 100, 50, true, true, false, false, true, false},
      {0, kPi / 2, 2.0, 50, 100, true, true, false, false, true, false},
      {kPi / 2, 0, 0.8, 100, 80, true, true, true, true, false, true},  // through pi and 3 pi / 2
      {kPi / 2, kPi, 1.0, 100, 100, false, true, true, false, false, true},
      {3 * kPi / 2, kPi / 4, 1.0, 100, 100, true, false, false, true, true, false},  // through 0
  };
  for (const Case& c : cases) {
    GraphicsScreen g;
    g.Circle(320, 175, 100, 4, c.start, c.end, c.aspect);
    auto near = [&](int x, int y) { return CountColour(g, 4, x - 1, y - 1, x + 1, y + 1) > 0; };
    SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " aspect " << c.aspect);
    EXPECT_EQ(g.Pixel(320 + c.rx, 175) == 4, c.right);
    EXPECT_EQ(g.Pixel(320, 175 - c.ry) == 4, c.top);
    EXPECT_EQ(g.Pixel(320 - c.rx, 175) == 4, c.left);
    EXPECT_EQ(g.Pixel(320, 175 + c.ry) == 4, c.bottom);
    const int dx = static_cast<int>(std::round(c.rx / std::numbers::sqrt2));
    const int dy = static_cast<int>(std::round(c.ry / std::numbers::sqrt2));
    EXPECT_EQ(near(320 + dx, 175 - dy), c.upRight);
    EXPECT_EQ(near(320 - dx, 175 - dy), c.upLeft);
    EXPECT_EQ(g.PenX(), 320);
    EXPECT_EQ(g.PenY(), 175);
  }
}

TEST(GraphicsScreen, NegativeAnglesDrawRadiusLines) {
  GraphicsScreen g;
  g.Circle(320, 175, 50, 3, -kPi / 2, -kPi, 1.0);
  EXPECT_EQ(CountColour(g, 3, 320, 126, 320, 174), 49);  // centre up to the arc start
  EXPECT_EQ(CountColour(g, 3, 271, 175, 319, 175), 49);  // centre left to the arc end
}

TEST(GraphicsScreen, DrawStringsMoveWithBlankMovesColoursAndTurns) {
  GraphicsScreen g;
  g.Color(1);
  g.PSet(100, 100);
  g.Draw("C4R10BD5C6L10");
  EXPECT_EQ(CountColour(g, 4, 101, 100, 110, 100), 10);
  EXPECT_EQ(CountColour(g, 0, 110, 101, 110, 104), 4);  // the blank move drew nothing
  EXPECT_EQ(CountColour(g, 6, 100, 105, 110, 105), 11);
  EXPECT_EQ(g.PenX(), 100);
  EXPECT_EQ(g.PenY(), 105);
  // The colour carries over to the next draw string; E, F, G, H are diagonal.
  g.Draw("bm200,200 e3 f3 g3 h3");
  for (auto [x, y] : {std::pair{203, 197}, {206, 200}, {203, 203}, {201, 201}})
    EXPECT_EQ(g.Pixel(x, y), 6) << x << "," << y;
  EXPECT_EQ(g.PenX(), 200);
  // TA turns the following moves counter-clockwise, and stays for the next string.
  g.Draw("BM300,200 TA90 R10");
  EXPECT_EQ(CountColour(g, 6, 300, 190, 300, 200), 11);
  EXPECT_EQ(CountColour(g, 6, 301, 190, 310, 200), 0);
  g.Draw("U5");  // up turned by 90 degrees is left
  EXPECT_EQ(CountColour(g, 6, 295, 190, 299, 190), 5);
  g.Draw("TA45 R10 TA0");
  EXPECT_EQ(g.PenX(), 295 + 10 / std::numbers::sqrt2);
  // N returns to the start after the move; M moves to a point or by an offset.
  g.Draw("BM400,100 NR5 M+0,5 M410,105");
  EXPECT_EQ(CountColour(g, 6, 400, 100, 405, 100), 6);
  EXPECT_EQ(CountColour(g, 6, 400, 100, 400, 105), 6);
  EXPECT_EQ(CountColour(g, 6, 400, 105, 410, 105), 11);
  for (const char* bad : {"R10X", "TA400", "M10", "Cx", "Q"})
    EXPECT_THROW(g.Draw(bad), ProgramError) << bad;
}

TEST(GraphicsScreen, PixelsMoveThePenAndResetToTheBackground) {
  GraphicsScreen g;
  g.Color(1, 7);
  EXPECT_EQ(g.Shown(0), 7);
  EXPECT_EQ(g.Shown(1), 1);
  g.PSet(10, 10);
  g.PSet(g.PenX() + 5, g.PenY() - 2, 12);
  EXPECT_EQ(g.Pixel(10, 10), 1);
  EXPECT_EQ(g.Pixel(15, 8), 12);
  g.PReset(15, 8);
  EXPECT_EQ(g.Pixel(15, 8), 0);
  EXPECT_EQ(g.PenX(), 15);
  // Two-colour and monochrome modes keep the colour bits they have.
  g.SelectMode(11);
  g.PSet(1, 1, 7);
  EXPECT_EQ(g.Pixel(1, 1), 1);
  EXPECT_EQ(g.Shown(1), 15);
  g.SelectMode(10);
  g.PSet(1, 1, 6);
  g.PSet(2, 1, 8);
  EXPECT_EQ(g.Pixel(1, 1), 2);
  EXPECT_EQ(g.Pixel(2, 1), 3);
}

TEST(GraphicsScreen, TextFillsWholeCellsAndReplacesLines) {
  GraphicsScreen g;  // 640 x 350, 8 x 14 cells
  g.Color(14, 1);
  g.Line(0, 30, 639, 30, 12);  // crosses text row 3 (pixel rows 28-41)
  const std::uint64_t before = g.Version();
  g.Locate(3, 5);
  g.Print(
      "\xDB"
      "A ");
  EXPECT_GT(g.Version(), before);
  EXPECT_EQ(CountColour(g, 14, 32, 28, 39, 41), 8 * 14);  // the full block fills its cell
  const BitmapFont& font = ConsoleFont(14);
  for (int r = 0; r < 14; ++r)
    for (int c = 0; c < 8; ++c)
      ASSERT_EQ(g.Pixel(40 + c, 28 + r), (font.Cp437('A')[r] & (0x80 >> c)) ? 14 : 0);
  EXPECT_EQ(CountColour(g, 0, 48, 28, 55, 41), 8 * 14);  // the blank erased the line
  EXPECT_EQ(g.Pixel(31, 30), 12);
  EXPECT_EQ(g.Pixel(56, 30), 12);
  EXPECT_EQ(g.Row(), 3);
  EXPECT_EQ(g.Col(), 8);
  EXPECT_TRUE(g.TextCellUsed(3, 5));
  EXPECT_TRUE(g.TextCellUsed(3, 7));
  EXPECT_FALSE(g.TextCellUsed(3, 8));
  EXPECT_EQ(g.Text().At(3, 5).ch, 0xDB);
  EXPECT_EQ(g.Text().At(3, 6).fg, 14);
  EXPECT_EQ(g.Text().At(3, 6).bg, 1);
  EXPECT_EQ(g.Text().At(3, 8).ch, ' ');
  // Mode 12 cells are 8 x 16; text is placed on the screen, not in the viewport.
  g.SelectMode(12);
  g.View(100, 100, 200, 200);
  g.Locate(2, 3);
  g.Print("\xDB");
  EXPECT_EQ(CountColour(g, 15, 16, 16, 23, 31), 8 * 16);
}

TEST(GraphicsScreen, TextWrapsAndScrollsAtTheBottom) {
  GraphicsScreen g;
  g.Locate(24, 80);
  g.Print("\xDB\xDB");  // column 80, then wraps to row 25
  EXPECT_EQ(CountColour(g, 15, 632, 322, 639, 335), 8 * 14);
  EXPECT_EQ(CountColour(g, 15, 0, 336, 7, 349), 8 * 14);
  g.Print("\n");  // a new row below 25 scrolls everything up one row
  EXPECT_EQ(CountColour(g, 15, 632, 308, 639, 321), 8 * 14);
  EXPECT_EQ(CountColour(g, 15, 0, 322, 7, 335), 8 * 14);
  EXPECT_EQ(CountColour(g, 15, 0, 336, 639, 349), 0);
  EXPECT_TRUE(g.TextCellUsed(24, 1));
  EXPECT_FALSE(g.TextCellUsed(25, 1));
  EXPECT_EQ(g.Row(), 25);
}

}  // namespace
}  // namespace vortanx
