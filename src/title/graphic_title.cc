#include "title/graphic_title.h"

#include <numbers>
#include <string>

namespace vortanx {
namespace {

constexpr double kPi = std::numbers::pi;

// The drawing of the forming set-up: the coil turns, the tube workpiece inside them, the
// current and force arrows and their labels Ic, Js, F and H. Coordinates are those of a
// 640 x 350 screen, relative to the viewport. One function: the drawing is a single sequence
// of strokes, each starting where the pen of the one before ends, so pieces would only split
// that chain of pen positions.
void DrawSetUp(GraphicsScreen& g) {
  const auto lineBy = [&g](double dx, double dy, int colour) {
    g.LineTo(g.PenX() + dx, g.PenY() + dy, colour);
  };
  const auto setBy = [&g](double dx, double dy, int colour) {
    g.PSet(g.PenX() + dx, g.PenY() + dy, colour);
  };
  const auto resetBy = [&g](double dx, double dy) { g.PReset(g.PenX() + dx, g.PenY() + dy); };

  // The coil: its front and back turns.
  g.Circle(200, 200, 100, 1, kPi / 2, 0, 0.8);
  g.Line(200, 120, 200, 200);
  g.LineTo(300, 200);
  g.Line(200, 120, 300, 100);
  g.LineTo(300, 180);
  g.LineTo(400, 180);
  g.Circle(300, 180, 100, 1, 1.6 * kPi, 0, 0.8);
  g.Line(200, 200, 300, 180);
  g.Line(300, 200, 400, 180);
  g.Line(230, 277, 330, 257);
  g.Circle(300, 180, 100, 1, kPi / 2, 1.9, 0.8);
  g.Line(170, 123, 270, 103);
  g.Circle(300, 180, 140, 1, 4.62, 2.15, 0.8);
  g.Circle(350, 170, 140, 1, 4.9, 1.8, 0.8);
  g.Line(270, 70, 320, 60);
  g.Line(327, 290, 377, 280);
  g.Circle(500, 140, 100, 1, 0.93, 1.8, 0.8);
  g.Circle(500, 140, 100, 1, 5.0, 5.33, 0.8);
  g.Line(477, 62, 422, 73);
  g.Line(527, 218, 470, 230);
  // The leads and their terminals.
  g.Line(560, 76, 560, 204);
  g.Line(560, 76, 455, 97);
  g.Line(560, 204, 475, 221);
  g.Line(475, 119, 525, 109);
  g.Circle(525, 119, 10, 1, 6.1, 1.5, 1.0);
  g.Circle(525, 119, 4, 1, std::nullopt, std::nullopt, 1.0);
  g.Line(524, 118, 526, 120);
  g.Line(524, 120, 526, 118);
  g.Line(535, 117, 535, 177);
  g.Circle(525, 176, 10, 1, 4.8, 6.1, 1.0);
  g.Circle(525, 176, 4, 1, std::nullopt, std::nullopt, 1.0);
  g.Line(524, 175, 526, 177);
  g.Line(524, 177, 526, 175);
  g.Line(487, 197, 525, 187);
  for (int k = 1; k <= 5; ++k)
    g.Circle(212 + 13 * k, 130 - 3 * k, 5, 1, std::nullopt, std::nullopt, 1.2);
  // Coil current arrows and the label Ic.
  g.PSet(225, 127, 13);
  for (int k = 1; k <= 5; ++k) {
    g.Draw("C13");
    g.Draw("R1U1D2F1U4E1D6F1U8D3R8D2L8U1R8L8");
    resetBy(10, -3);
  }
  resetBy(-5, 0);
  g.Draw("C13");
  g.Draw("BR7BU5R6D1L6R2D10R1U10R1D10R2L6D1R6BR9BU3L1U1L3G1D4F1U5D5R3U1R1");
  for (int k = 1; k <= 5; ++k)
    g.Circle(295 + 12.5 * k, 196 - 2.5 * k, 5, 1, std::nullopt, std::nullopt, 0.3);
  // The tube workpiece.
  g.Line(200, 100, 300, 80, 8);
  lineBy(0, -6, 8);
  lineBy(-100, 20, 8);
  lineBy(0, 6, 8);
  g.Line(165, 98, 265, 78, 8);
  g.LineTo(300, 74, 8);
  g.Circle(200, 200, 125, 8, 1.55, 4.9, 0.8);
  g.Circle(200, 200, 132, 8, 1.55, 4.9, 0.8);
  g.PSet(224, 304, 8);
  lineBy(0, -6, 8);
  lineBy(100, -20, 8);
  lineBy(0, 6, 8);
  lineBy(-100, 20, 8);
  g.Circle(300, 180, 125, 8, 2.0, 2.45, 0.8);
  g.Circle(300, 180, 125, 8, 4.33, 4.8, 0.8);
  // Induced current arrows and the label Js.
  g.PReset(210, 98);
  for (int k = 1; k <= 5; ++k) {
    setBy(20, -4, 11);
    g.Draw("C11");
    g.Draw("L1U1D2G1U4H1D6G1U8D3L14D2R14U1L14R18");
  }
  setBy(5, 0, 11);
  g.Draw("C11");
  g.Draw("R2D1L2F1R2G1R3U1R2H1U12R1D12R1U12D11BR8R1H1L3D2H1D1F1R3D2E1D1G1L3H1R1");
  // Force arrows and the label F.
  g.PReset(187, 81);
  for (int k = 1; k <= 5; ++k) {
    setBy(20, -4, 12);
    g.Draw("C12");
    g.Draw("D1R1L2G1R4F1L6G1R8L3D10L2U10R1D10U14");
  }
  g.PSet(190, 85, 12);
  g.Draw("C12");
  g.Draw("U14R8D1L7D13R1U6R4U1L4U5");
  // The magnetic field: arrow heads, field lines and the label H.
  g.PSet(298, 92);
  g.Draw("C10");
  g.Draw("L1U1D2G1U4H1D6G1U8H1D10G1U12");
  g.Line(200, 110, 300, 90, 10);
  g.Line(200, 111, 300, 91, 10);
  g.Line(200, 150, 300, 130, 10);
  g.Line(200, 151, 300, 131, 10);
  g.PReset(203, 149);
  g.Draw("C10");
  g.Draw("R1U1D2F1U4E1D6F1U8E1D10F1U12");
  g.Circle(200, 130, 19, 10, 1.6, 4.9, 1.0);
  g.Circle(200, 131, 19, 10, 1.6, 4.9, 1.0);
  g.Circle(300, 110, 19, 10, 4.8, 1.75, 1.0);
  g.Circle(300, 111, 19, 10, 4.8, 1.75, 1.0);
  g.PSet(240, 142, 7);
  g.LineTo(260, 138, 7);
  g.LineTo(260, 139, 7);
  g.LineTo(240, 143, 7);
  setBy(5, -2, -1);
  g.Draw("C10");
  g.Draw("U8D16R1U16R1D16U7R3U1R3U1L3D1L3U1R3U1R3U8D16R1U16R1D16");
}

// One stroke of a block letter: five one-pixel lines from (x1, y1) to (x2, y2), each offset
// by (dx, dy) from the one before. Letter coordinates: x to the right from the letter's left
// edge, y up from its bottom row (0) to its top row (-42).
struct Stroke {
  int x1, y1, x2, y2, dx, dy;
};

constexpr int kLetterTop = -42;     // 43 rows high
constexpr int kLetterAdvance = 52;  // 40 pixels of letter, 12 of spacing
constexpr int kBlankAdvance = 28;

constexpr Stroke kStemLeft{0, kLetterTop, 0, 0, 1, 0};
constexpr Stroke kStemRight{35, kLetterTop, 35, 0, 1, 0};
constexpr Stroke kBarTop{5, kLetterTop, 34, kLetterTop, 0, 1};

struct Letter {
  char ch;
  Stroke strokes[5];
  int count;
};

constexpr Letter kLetters[] = {
    {'V', {{0, kLetterTop, 17, 0, 1, 0}, {35, kLetterTop, 18, 0, 1, 0}}, 2},
    {'O', {kStemLeft, kStemRight, kBarTop, {5, -4, 34, -4, 0, 1}}, 4},
    {'R',
     {kStemLeft,
      kBarTop,
      {35, kLetterTop, 35, -18, 1, 0},
      {5, -22, 34, -22, 0, 1},
      {14, -17, 35, 0, 1, 0}},
     5},
    {'T', {{0, kLetterTop, 39, kLetterTop, 0, 1}, {18, kLetterTop, 18, 0, 1, 0}}, 2},
    {'A',
     {{17, kLetterTop, 0, 0, 1, 0}, {18, kLetterTop, 35, 0, 1, 0}, {9, -16, 30, -16, 0, 1}},
     3},
    {'N', {kStemLeft, kStemRight, {0, kLetterTop, 35, 0, 1, 0}}, 3},
    {'X', {{0, kLetterTop, 35, 0, 1, 0}, {35, kLetterTop, 0, 0, 1, 0}}, 2},
};

void MovePen(GraphicsScreen& g, double x, double y) {
  g.Draw("BM" + std::to_string(static_cast<long>(x)) + "," + std::to_string(static_cast<long>(y)));
}

}  // namespace

void DrawTitleLettering(GraphicsScreen& g, std::string_view name) {
  constexpr int kColour = 14;
  for (const char ch : name) {
    const double x0 = g.PenX(), y0 = g.PenY();
    const Letter* letter = nullptr;
    for (const Letter& l : kLetters)
      if (l.ch == ch) letter = &l;
    if (!letter) {
      MovePen(g, x0 + kBlankAdvance, y0);
      continue;
    }
    for (int s = 0; s < letter->count; ++s) {
      const Stroke& k = letter->strokes[s];
      for (int i = 0; i < 5; ++i)
        g.Line(x0 + k.x1 + i * k.dx, y0 + k.y1 + i * k.dy, x0 + k.x2 + i * k.dx,
               y0 + k.y2 + i * k.dy, kColour);
    }
    MovePen(g, x0 + kLetterAdvance, y0);
  }
}

void DrawGraphicTitle(GraphicsScreen& g, int screenMode, int screenWidth, int screenHeight) {
  g.SelectMode(screenMode);
  g.View(3, 3, screenWidth - 3, screenHeight - 3, -1, 4);
  g.Color(1, 7);
  DrawSetUp(g);
  g.PSet(10, 60);
  DrawTitleLettering(g, "VORTANX");
  g.Color(9, 7);
  g.Locate(2, 50);
  g.Print("     Simulation Software");
  g.Locate(3, 50);
  g.Print(" for ElectroMagnetic Forming");
  g.Locate(4, 50);
  g.Print("of Thin Wall Tubing  (ver 2.0)");
  g.Color(10, 7);
  static constexpr const char* kLines[] = {"Capacitor bank", "Forming coil", "Tube workpiece",
                                           "Press any key"};
  for (int i = 0; i < 4; ++i) {
    g.Locate(19 + i, 60);
    g.Print(kLines[i]);
  }
}

}  // namespace vortanx
