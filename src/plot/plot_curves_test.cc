#include "plot/plot_curves.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vortanx {
namespace {

// A fresh 640 x 350 screen and a series with samples 1, 2, ... as given.
struct CurveBench {
  CurveBench(std::initializer_list<float> samples) {
    g.SelectMode(9);
    int p = 1;
    for (float v : samples) series[p++] = v;
  }
  GraphicsScreen g;
  RunData::Series series{};
};

CurveScale Scale(float timeStep, float timeSpan, int pointCount, float top = 10, float bottom = 0) {
  CurveScale c;
  c.Top = top;
  c.Bottom = bottom;
  c.Divisor = 1;
  c.PointCount = pointCount;
  c.TimeStep = timeStep;
  c.TimeSpan = timeSpan;
  return c;
}

int LitPixels(const GraphicsScreen& g) {
  return static_cast<int>(
      std::count_if(g.Pixels().begin(), g.Pixels().end(), [](auto p) { return p != 0; }));
}

TEST(PlotSymbolEvery, StepCountOverTwentyFiveAtLeastOne) {
  const struct { int n, every; } kCases[] = {{12, 1}, {37, 1}, {62, 2}, {63, 3}, {200, 8}, {0, 1}};
  for (const auto& c : kCases) EXPECT_EQ(SymbolEvery(c.n), c.every) << "n = " << c.n;
}

TEST(PlotStepCount, RoundedAndZeroWhenNoCount) {
  EXPECT_EQ(StepCount(100, 0.5f), 200);
  EXPECT_EQ(StepCount(0.2f, 0.5f), 0);  // less than half a step
  EXPECT_EQ(StepCount(100, 0), 0);
  EXPECT_EQ(StepCount(-100, 1), 0);
  EXPECT_EQ(StepCount(2.5f, 1), 2);  // half to even
}

// Samples 5, -1 (out of range), 2.5, 5 on a 0..10 scale with 44 pixels per step: curve 1 draws
// the samples after the gap one step further left; curve 2 keeps their times and bridges it.
TEST(PlotCurves, CurveOneShiftsLeftCurveTwoBridges) {
  const CurveScale scale = Scale(1, 10, 5);
  CurveBench one{5, -1, 2.5f, 5}, two{5, -1, 2.5f, 5};
  DrawCurve(one.g, 1, scale, one.series, 10);
  DrawCurve(two.g, 2, scale, two.series, 10);
  EXPECT_NE(one.g.Pixel(243, 160), 0);
  EXPECT_NE(one.g.Pixel(287, 230), 0);  // sample 3 at the time of sample 2
  EXPECT_NE(one.g.Pixel(331, 160), 0);
  EXPECT_EQ(one.g.Pixel(331, 230), 0);
  EXPECT_EQ(one.g.Pixel(375, 160), 0);

  EXPECT_NE(two.g.Pixel(243, 160), 0);
  EXPECT_NE(two.g.Pixel(287, 195), 0);  // the line across the gap
  EXPECT_NE(two.g.Pixel(331, 230), 0);
  EXPECT_NE(two.g.Pixel(375, 160), 0);
  EXPECT_EQ(two.g.Pixel(287, 230), 0);
}

// 88 pixels per step: sample 5 lands on the right edge (x 639), sample 6 beyond it.
TEST(PlotCurves, RightEdgeStops) {
  const CurveScale scale = Scale(1, 10, 10);
  const struct {
    int curve;
    double penX;
  } kCases[] = {
      {1, 639},  // stops before anything of sample 6
      {2, 991},  // never stops: sample 9, clipped
      {3, 727},  // stops after the line to sample 6
  };
  for (const auto& c : kCases) {
    CurveBench b{5, 5, 5, 5, 5, 5, 5, 5, 5};
    DrawCurve(b.g, c.curve, scale, b.series, 5);
    EXPECT_EQ(b.g.PenX(), c.penX) << "curve " << c.curve;
    EXPECT_EQ(b.g.PenY(), 160);
  }
}

TEST(PlotCurves, CurveThreeMarksAnOutOfRangeSampleWhereItStands) {
  // 100 steps (a symbol every 4th drawn sample): sample 1 gets none, sample 2 is out of range.
  const CurveScale scale = Scale(0.1f, 10, 3);
  CurveBench two{5, 20}, three{5, 20};
  DrawCurve(two.g, 2, scale, two.series, 10);
  DrawCurve(three.g, 3, scale, three.series, 10);
  EXPECT_NE(three.g.Pixel(205, 161), 0);  // a corner of the box around (203, 160)
  EXPECT_NE(three.g.Pixel(201, 159), 0);
  EXPECT_EQ(two.g.Pixel(205, 161), 0);
  EXPECT_EQ(two.g.Pixel(201, 159), 0);
}

TEST(PlotCurves, OnlyTheStartPointWithoutCountOrRange) {
  const struct {
    const char* what;
    CurveScale scale;
    int startY;
  } kCases[] = {
      {"one point", Scale(1, 10, 1), 300},
      {"zero range", Scale(1, 10, 5, 0, 0), 300},
      {"no steps", Scale(0, 10, 5), 300},
      {"no steps, start 5",
       [] {
         auto s = Scale(0, 10, 5);
         s.StartValue = 5;
         return s;
       }(),
       160},
  };
  for (const auto& c : kCases) {
    for (int k = 1; k <= 3; ++k) {
      CurveBench b{5, 5, 5, 5};
      DrawCurve(b.g, k, c.scale, b.series, 10);
      EXPECT_EQ(LitPixels(b.g), 1) << c.what << ", curve " << k;
      EXPECT_NE(b.g.Pixel(199, c.startY), 0) << c.what << ", curve " << k;
    }
  }
}

TEST(PlotCurves, ZeroLineEveryHalfStep) {
  GraphicsScreen g;
  g.SelectMode(9);
  DrawZeroLine(g, 10);  // 22 pixels apart
  EXPECT_NE(g.Pixel(199, 160), 0);
  EXPECT_NE(g.Pixel(221, 160), 0);
  EXPECT_EQ(g.Pixel(222, 160), 0);
  EXPECT_NE(g.Pixel(639, 160), 0);
  EXPECT_EQ(LitPixels(g), 21);
  GraphicsScreen none;
  none.SelectMode(9);
  DrawZeroLine(none, 0);
  EXPECT_EQ(LitPixels(none), 0);
}

}  // namespace
}  // namespace vortanx
