// A plot screen in the terminal's cell view: the grid faint, the curves and their legend
// samples told apart by colour.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/terminal_image.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"

namespace vortanx {
namespace {

TEST(PlotCellView, GridFaintCurvesAndLegendSamplesInTheirColours) {
  GraphicsScreen g;
  PlotScreen content;
  content.legend = LegendNames(1);
  DrawPlotFrame(g, FrameSettings{}, content);  // mode 9, 128K: blue on light grey
  // Three flat curves at values 7, 5 and 2 of 0..10 (pixel rows 104, 160 and 244).
  CurveScale scale;
  scale.Top = 10;
  scale.PointCount = 11;
  scale.TimeStep = 1;
  scale.TimeSpan = 10;
  const float values[3] = {7, 5, 2};
  for (int k = 1; k <= 3; ++k) {
    RunData::Series s{};
    for (int p = 0; p <= 10; ++p) s[p] = values[k - 1];
    scale.StartValue = values[k - 1];
    DrawCurve(g, k, scale, s, 10);
  }
  std::vector<CellGlyph> cells;
  RenderCells(g, cells);
  auto at = [&](int row, int col) { return cells[(row - 1) * 80 + (col - 1)]; };
  // Curves 1, 2, 3 in red, green, magenta at x 300 (column 38).
  EXPECT_EQ(at(104 / 14 + 1, 38).fg, 4);
  EXPECT_EQ(at(160 / 14 + 1, 38).fg, 2);
  EXPECT_EQ(at(244 / 14 + 1, 38).fg, 5);
  // The legend samples (pixel rows 63, 76, 91 from x 410) in the same colours, so samples 1
  // and 3 differ although their dots may not.
  EXPECT_EQ(at(63 / 14 + 1, 53).fg, 4);
  EXPECT_EQ(at(76 / 14 + 1, 53).fg, 2);
  EXPECT_EQ(at(91 / 14 + 1, 53).fg, 5);
  // A vertical grid line (x 419, column 53) away from curves and text: faint dark grey dots.
  const CellGlyph grid = at(200 / 14 + 1, 419 / 8 + 1);
  EXPECT_EQ(grid.fg, 8);
  EXPECT_GE(grid.ch, U'\u2801');
  EXPECT_LE(grid.ch, U'\u28FF');
  // No full blocks in the plot area: the symbols stay dots.
  for (int r = 2; r <= 21; ++r)
    for (int c = 26; c <= 80; ++c) EXPECT_NE(at(r, c).ch, U'\u2588') << r << "," << c;
}

}  // namespace
}  // namespace vortanx
