/*
 * Draws small charts and a legend onto an SVG canvas and checks the axis ranges, plot area and
 * text that result, then checks the grid and inset arithmetic with plain numbers. Each drawing
 * test makes its own canvas, so nothing drawn in one can affect another.
 */
#include "report/chart.h"

#include <gtest/gtest.h>

#include "report/figure_layout.h"

namespace vortanx {
namespace {

const Rect kPanel{0, 0, 600, 400};

TEST(Chart, ScalesComeFromTheWholeSeriesNotItsFirstMaximum) {
  Canvas canvas(ImageFormat::kSvg, 600, 400);
  XYChart chart;
  XYSeries s;
  // A first peak of 10, a later and larger one of 37, a trough of -4.
  s.x = {0, 1, 2, 3, 4, 5};
  s.y = {0, 10, 2, 37, -4, 1};
  chart.series.push_back(s);
  const AxisFrame f = DrawXYChart(canvas, kPanel, chart, {});
  EXPECT_LE(f.yRange.lo, -4);
  EXPECT_GE(f.yRange.hi, 37);
  EXPECT_LT(f.yRange.hi, 50);  // a margin, not a blank half
  // Exact equality: the reported range must be the very ends of the axis, not merely close to
  // them.
  EXPECT_EQ(f.yRange.lo, f.y.lo);
  EXPECT_EQ(f.yRange.hi, f.y.hi);
}

TEST(Chart, AnAllZeroSeriesGetsAnAxisFromZeroToOne) {
  Canvas canvas(ImageFormat::kSvg, 600, 400);
  XYChart chart;
  chart.xExact = true;
  XYSeries s;
  s.x = {0, 0.5, 1, 1.5};
  s.y = {0, 0, 0, 0};
  chart.series.push_back(s);
  const AxisFrame f = DrawXYChart(canvas, kPanel, chart, {});
  // With min and max both 0 there is no span to scale by; RangeWithMargin answers {0, 1} for that
  // case.
  EXPECT_EQ(f.yRange.lo, 0);
  EXPECT_EQ(f.yRange.hi, 1);
  EXPECT_EQ(f.xRange.lo, 0);
  EXPECT_EQ(f.xRange.hi, 1.5);
  // y grows downwards, so the low end of the axis lies on the bottom edge.
  EXPECT_DOUBLE_EQ(f.MapY(0), f.area.bottom());
  // The plot area lies inside the panel with room for the labels.
  EXPECT_GT(f.area.x, kPanel.x);
  EXPECT_LT(f.area.right(), kPanel.right());
  EXPECT_LT(f.area.bottom(), kPanel.bottom());
}

TEST(Chart, HorizontalBarsStandInRowsWithTheirLabels) {
  Canvas canvas(ImageFormat::kSvg, 600, 400);
  BarChart chart;
  chart.xTitle = "Final radial growth (mm)";
  chart.baseline = 3.6;
  chart.rows = {{"VBank", {{3.6, 2.1, RunLook(0).colour}, {3.6, 5.2, RunLook(1).colour}}},
                {"CBank", {{3.6, 3.1, RunLook(0).colour}, {3.6, 4.0, RunLook(1).colour}}}};
  const AxisFrame f = DrawBarChart(canvas, kPanel, chart, {});
  // 2.1 lies below the baseline of 3.6, so the range has to reach past the baseline on both sides.
  EXPECT_LE(f.xRange.lo, 2.1);
  EXPECT_GE(f.xRange.hi, 5.2);
  const std::string svg = canvas.Finish();
  // The angle brackets make each label match only as the whole text of an element.
  for (const char* text : {">VBank<", ">CBank<", ">Final radial growth (mm)<"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
}

TEST(Chart, LegendRowsWrapWithinTheirWidth) {
  Canvas canvas(ImageFormat::kSvg, 600, 400);
  std::vector<LegendEntry> entries;
  for (int i = 0; i < 8; ++i) entries.push_back({"Run number " + std::to_string(i), RunLook(i)});
  const double one = DrawLegend(canvas, 0, 0, 10000, entries, {}, false);
  const double narrow = DrawLegend(canvas, 0, 0, 300, entries, {}, false);
  EXPECT_GT(narrow, 3 * one);
}

TEST(FigureLayout, GridCellsFillTheAreaRowByRowWithoutOverlap) {
  const std::vector<Rect> cells = GridCells({10, 20, 310, 210}, 6, 3, 10);
  ASSERT_EQ(cells.size(), 6u);
  // Two gaps of 10 leave 290 of the 310 for three columns; one gap leaves 200 of the 210 for two
  // rows.
  EXPECT_DOUBLE_EQ(cells[0].w, 96.666666666666671);
  EXPECT_DOUBLE_EQ(cells[0].h, 100);
  EXPECT_DOUBLE_EQ(cells[2].right(), 320);
  // 20 + 100 + 10: the top, one row and one gap.
  EXPECT_DOUBLE_EQ(cells[3].y, 130);
  EXPECT_DOUBLE_EQ(cells[5].bottom(), 230);
  EXPECT_LT(cells[0].right(), cells[1].x);
  // Margins of 8 + 8 exceed the side of 10, so the size stops at 0 instead of reaching -6.
  const Rect tiny = Inset({0, 0, 10, 10}, 8, 8, 8, 8);
  EXPECT_EQ(tiny.w, 0);
  EXPECT_EQ(tiny.h, 0);
}

}  // namespace
}  // namespace vortanx
