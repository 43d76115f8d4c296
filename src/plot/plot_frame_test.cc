/*
 * Draws frames on an in-memory GraphicsScreen and reads back text cells and pixels to pin down the
 * layout. SetOne builds a filled set-1 screen, which the drawing tests adapt before passing it to
 * DrawPlotFrame, and TextAt fetches the cells to compare. The last two tests need no screen: they
 * check the label and colour choices as tables of cases. Expected positions are written out as
 * numbers, so a change of layout in plot_frame.cc has to be repeated here.
 */
#include "plot/plot_frame.h"

#include <gtest/gtest.h>

namespace vortanx {
namespace {

// Text of `length` cells at (row, col) of the graphics screen's text grid.
std::string TextAt(const GraphicsScreen& g, int row, int col, int length) {
  // Rows and columns count from 1 as in Locate, while substr counts from 0.
  return g.Text().RowText(row).substr(col - 1, length);
}

CurveScale Curve(float top, float bottom, float divisor) {
  CurveScale c;
  c.Top = top;
  c.Bottom = bottom;
  c.Divisor = divisor;
  return c;
}

// A set-1 screen in SI units with the given pressure scale.
PlotScreen SetOne(float pressureTop, float pressureDivisor, const char* pressureSuffix) {
  // Only the pressure suffix is set; the other variables keep empty ones.
  std::array<std::string, kVariableCount> suffixes;
  suffixes[kPR] = pressureSuffix;
  PlotScreen c;
  c.PlotSetNumber = 1;
  c.labels = LabelTexts(UnitSystem::kSI, 1, suffixes);
  c.PlotTitle = c.labels.title;
  c.PlotText = {"100uF Bank @  5000v  -   1.25KJoules", "Default forming set-up", ""};
  c.legend = LegendNames(1);
  // The series pointers stay null, which is enough here because the frame reads the scales and not
  // the samples.
  c.curves = {Curve(10000, -10000, 1000), Curve(100000, -100000, 1000),
              Curve(pressureTop, 0, pressureDivisor)};
  c.AxisSpan = 100;
  return c;
}

TEST(PlotFrame, ScaleNumbersAndPressureLabel) {
  // step is the expected printed difference between grid lines, top / 10 / divisor: 250 / 10 / 1 =
  // 25 and 2000 / 10 / 1000 = 0.2.
  const struct {
    float top, divisor;
    const char* suffix;
    const char* label;
    double step;
  } kCases[] = {
      {250, 1, "", "Pressure MN/m*m", 25},
      {2000, 1000, " X1000", "Pressure MN/m*m X1000", 0.2},
  };
  for (const auto& c : kCases) {
    // A new screen per case, so no text of the case before can satisfy a check.
    GraphicsScreen g;
    DrawPlotFrame(g, FrameSettings{}, SetOne(c.top, c.divisor, c.suffix));
    const std::string label = c.label;
    for (std::size_t i = 0; i < label.size(); ++i)
      EXPECT_EQ(TextAt(g, 3 + static_cast<int>(i), 19, 1), label.substr(i, 1)) << label;
    for (int y = 0; y <= 10; ++y) {
      char expect[16];
      // Width 5 with one decimal gives the same padding as the "###.#" picture of the scales.
      std::snprintf(expect, sizeof expect, "%5.1f", y * c.step);
      EXPECT_EQ(TextAt(g, 22 - 2 * y, 21, 5), expect) << label << " line " << y;
    }
    // Voltage from -10.0 at the bottom through 0.0 in the middle to 10.0 at the top.
    EXPECT_EQ(TextAt(g, 22, 3, 5), "-10.0");
    EXPECT_EQ(TextAt(g, 12, 3, 5), "  0.0");
    EXPECT_EQ(TextAt(g, 2, 3, 5), " 10.0");
  }
}

TEST(PlotFrame, TimeScaleTitleLegendAndHint) {
  GraphicsScreen g;
  PlotScreen c = SetOne(250, 1, "");
  DrawPlotFrame(g, FrameSettings{}, c);
  const struct {
    int col;
    const char* text;
  } kTimes[] = {{24, "   0"}, {35, "  20"}, {46, "  40"}, {57, "  60"}, {68, "  80"}, {77, " 100"}};
  for (const auto& t : kTimes) EXPECT_EQ(TextAt(g, 23, t.col, 4), t.text);
  EXPECT_EQ(TextAt(g, 24, 54 - 9, 18), "Time, Microseconds");
  const std::string title = "BANK VOLTAGE, COIL CURRENT AND MAGNETIC PRESSURE";
  // The title has 48 characters, so it begins 24 columns left of column 53.
  EXPECT_EQ(TextAt(g, 1, 53 - 24, 48), title);
  EXPECT_EQ(TextAt(g, 2, 30, 36), c.PlotText[0]);
  EXPECT_EQ(TextAt(g, 4, 47, 6), "Legend");
  EXPECT_EQ(TextAt(g, 5, 49, 2), "VT");
  EXPECT_EQ(TextAt(g, 7, 49, 2), "PR");
  EXPECT_EQ(TextAt(g, 25, 2, 37), "{Press X to Exit, S to Save, F1 Help}");
  // The short hint fills columns 2 to 38, so column 39 shows that nothing follows it.
  EXPECT_FALSE(g.TextCellUsed(25, 39));
  // Corners of the plot rectangle and grid dots where no text covers them.
  EXPECT_NE(g.Pixel(639, 20), 0);
  EXPECT_NE(g.Pixel(639, 300), 0);
  // x 287 is the third upright line, 199 + 2 * 44, with dots on even y only. Likewise y 216 is the
  // eighth row, 20 + 7 * 28, with dots at 199 plus multiples of 4: 291 has one, 292 has none.
  EXPECT_NE(g.Pixel(287, 200), 0);
  EXPECT_EQ(g.Pixel(287, 201), 0);
  EXPECT_NE(g.Pixel(291, 216), 0);
  EXPECT_EQ(g.Pixel(292, 216), 0);

  // Draws again on the used screen with a printer named, which brings in the longer hint.
  FrameSettings printer;
  printer.LinePrinterName = "LPT1";
  DrawPlotFrame(g, printer, c);
  EXPECT_EQ(TextAt(g, 25, 2, 49), "{Press X to Exit, S to Save, P to Print, F1 Help}");
}

TEST(PlotFrame, LongTextsOverwriteOrAreCut) {
  GraphicsScreen g;
  PlotScreen c = SetOne(250, 1, "");
  // 22 characters from column 30 reach column 51 and must replace the "Legend" heading.
  c.PlotText[2] = "A third line of twenty";  // reaches past column 46
  c.labels.axis[2] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  DrawPlotFrame(g, FrameSettings{}, c);
  EXPECT_EQ(TextAt(g, 4, 30, 22), "A third line of twenty");
  EXPECT_EQ(TextAt(g, 24, 19, 1), "V");  // the 22nd character, the last shown
  EXPECT_EQ(TextAt(g, 25, 19, 1), " ");  // the hint's blank: the label goes no further
}

TEST(PlotFrame, ComparisonShowsOnlyTheSharedScale) {
  GraphicsScreen g;
  PlotScreen c = SetOne(500, 1, "");
  // The curves of SetOne keep their first two scales, so the empty cells checked below prove that
  // the set number suppresses them, not missing data.
  c.PlotSetNumber = kComparisonSet;
  c.labels = LabelTexts(UnitSystem::kSI, kComparisonSet, {}, 4);
  DrawPlotFrame(g, FrameSettings{}, c);
  EXPECT_FALSE(g.TextCellUsed(22, 3));
  EXPECT_FALSE(g.TextCellUsed(22, 12));
  EXPECT_EQ(TextAt(g, 2, 21, 5), "500.0");
  EXPECT_EQ(TextAt(g, 3, 19, 1), "V");
  EXPECT_FALSE(g.TextCellUsed(3, 2));
}

TEST(PlotLabels, ByUnitsAndSet) {
  std::array<std::string, kVariableCount> suffixes;
  // Only velocity has a suffix, so a suffix looked up under the wrong variable would show in
  // another label. "Metric" is no known unit text and must give the SI labels, and only the SI
  // comparison has the comma in its velocity label.
  suffixes[kVL] = " X1000";
  const struct {
    const char* units;
    int set, compare;
    std::array<const char*, 3> axis;
  } kCases[] = {
      {"SI", 2, 0, {"Current Amp X1000", "Pressure MN/m*m", "Velocity m/sec X1000"}},
      {"MKS", 3, 0, {"Pressure kg/cm*cm", "Velocity m/sec X1000", "Deformation mm"}},
      {"English", 4, 0, {"Velocity Ft/Sec X1000", "Deformation Mils", "Active Inductance uH"}},
      {"Metric", 3, 0, {"Pressure MN/m*m", "Velocity m/sec X1000", "Deformation mm"}},
      {"SI", kComparisonSet, 4, {"", "", "Velocity, m/sec X1000"}},
      {"English", kComparisonSet, 3, {"", "", "Pressure PSI"}},
      {"SI", kComparisonSet, 1, {"", "", "Voltage X1000"}},
  };
  for (const auto& c : kCases) {
    const PlotLabels l = LabelTexts(PlotUnitSystem(c.units), c.set, suffixes, c.compare);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(l.axis[k], c.axis[k]) << c.units << " set " << c.set;
    EXPECT_EQ(l.time, "Time, Microseconds");
  }
  EXPECT_EQ(LabelTexts(UnitSystem::kSI, 4, suffixes).title,
            "WORKPIECE VELOCITY, DEFORMATION AND COIL INDUCTANCE");
  EXPECT_EQ(LabelTexts(UnitSystem::kSI, kComparisonSet, suffixes, 1).title, "");
}

TEST(PlotColoursTable, ByModeAndVideoMemory) {
  // Memory texts are mixed in for modes that ignore them; for mode 9 they decide, with "256K"
  // standing for a size that has no pair of its own.
  const struct {
    int mode;
    const char* memory;
    int fg, bg;
  } kCases[] = {{2, "128K", 7, 0}, {11, "", 7, 0},     {7, "", 1, 7},
                {12, "64K", 1, 7}, {9, "64K", 3, 0},   {9, "128K", 1, 7},
                {9, "256K", 1, 0}, {10, "128K", 1, 0}, {1, "", 1, 0}};
  for (const auto& c : kCases)
    EXPECT_EQ(PlotColours(c.mode, c.memory), std::make_pair(c.fg, c.bg))
        << c.mode << " " << c.memory;
}

}  // namespace
}  // namespace vortanx
