// Chart pieces for report figures: an axis frame with round-number ticks and a light grid,
// x-y line charts with optional markers, horizontal bar charts, legends and tables.
//
// Each piece draws into a rectangle of a Canvas and says how much room it took, so a figure
// is composed by cutting its page into bands and cells (figure_layout.h). The pieces choose
// nothing about the data's meaning: the caller gives titles with units, colours and labels.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/canvas.h"
#include "report/figure_layout.h"
#include "report/nice_ticks.h"

namespace vortanx {

// Sizes of one figure, all derived from the tick-label font size.
struct ChartStyle {
  double font = 12;
  double LineWidth() const { return font / 6.5; }
  double GridWidth() const { return font / 14; }
  double MarkerRadius() const { return font / 3.2; }
  TextStyle Tick() const { return {font, false, {0.2, 0.2, 0.2}}; }
  TextStyle AxisTitle() const { return {font * 1.05, false, kBlack}; }
  TextStyle Title() const { return {font * 1.5, true, kBlack}; }
  TextStyle Body() const { return {font, false, kBlack}; }
  TextStyle Small() const { return {font * 0.9, false, {0.25, 0.25, 0.25}}; }
};

// Eight colours that stay apart for colour-blind readers (Okabe and Ito), each with a dash
// pattern of its own so the lines also stay apart in a grey print. Index wraps around.
struct LineLook {
  Colour colour;
  std::vector<double> dash;  // in units of the line width; empty for solid
};
LineLook RunLook(int index);
inline constexpr int kRunLooks = 8;

// A plot area and the ticks of its two axes: maps data values to figure units.
struct AxisFrame {
  Rect area;
  DataRange xRange, yRange;  // the data values at the area's edges
  AxisTicks x, y;            // ticks outside the ranges are not drawn
  double labelRoom = 0;      // the width kept for the y tick labels (0: their widest)
  double MapX(double v) const;
  double MapY(double v) const;
};

// The grid, the frame, the tick labels and the axis titles of `frame` (an empty title is
// left out; the y title is turned to read upwards).
void DrawAxisFrame(Canvas& canvas, const AxisFrame& frame, const std::string& xTitle,
                   const std::string& yTitle, const ChartStyle& style);

// The width of the widest y tick label, for PlotAreaOf.
double WidestLabel(Canvas& canvas, const AxisTicks& ticks, const ChartStyle& style);

struct XYSeries {
  std::vector<double> x, y;  // points in data units; a NaN breaks the line
  LineLook look;
  bool line = true;
  bool markers = false;
  std::vector<bool> hollow;  // per point, with markers: drawn hollow (missing: filled)
};

struct XYChart {
  std::string xTitle, yTitle;
  std::vector<XYSeries> series;
  // The ranges to cover; without one, the range of the data with a margin (y) or exactly
  // (x when xExact).
  std::optional<DataRange> xRange, yRange;
  bool xExact = false;
  int xTicks = 6, yTicks = 5;
  // The least width kept for the y tick labels, so charts side by side or one above the
  // other can line up their plot areas.
  double yLabelRoom = 0;
};

// The frame DrawXYChart would draw `chart` in, without drawing anything.
AxisFrame FrameOf(Canvas& canvas, const Rect& panel, const XYChart& chart, const ChartStyle& style);

// Draws an x-y chart filling `panel`; returns the frame it used. A chart without finite
// points gets the axes of 0 to 1.
AxisFrame DrawXYChart(Canvas& canvas, const Rect& panel, const XYChart& chart,
                      const ChartStyle& style);

// Horizontal bars, one row per category, each row made of segments from one value to another
// (a tornado chart: a low and a high segment about a base value).
struct BarSegment {
  double from = 0, to = 0;
  Colour colour;
};
struct BarRow {
  std::string label;
  std::vector<BarSegment> segments;
};
struct BarChart {
  std::string xTitle;
  std::vector<BarRow> rows;         // drawn top to bottom
  std::optional<double> baseline;   // a vertical line at this value
  std::optional<DataRange> xRange;  // else the segments' range with a margin
  int xTicks = 6;
  // With more than one lane, each row's segments stand one under the other, the k-th in lane k
  // (the same category of several runs); with one, they share the row.
  int lanes = 1;
  // notes[row][segment]: a text at the segment's far end (beyond it where it fits in the plot
  // area, else inside it); missing or empty: none.
  std::vector<std::vector<std::string>> notes;
};
AxisFrame DrawBarChart(Canvas& canvas, const Rect& panel, const BarChart& chart,
                       const ChartStyle& style);

struct LegendEntry {
  std::string text;
  LineLook look;
  bool marker = false;
};
// The entries in rows within `width` from (x, y), as many to a row as fit; returns the
// height used. With `draw` false only measures.
double DrawLegend(Canvas& canvas, double x, double y, double width,
                  const std::vector<LegendEntry>& entries, const ChartStyle& style,
                  bool draw = true);

// A table of texts: a header row (left out when every header text is empty), then rows whose
// first cell is a label. Columns are as wide
// as their widest cell; a header cell may carry a colour swatch (the run's look).
struct Table {
  std::vector<std::string> header;
  std::vector<std::optional<LineLook>> headerLooks;  // per header cell, may be shorter
  std::vector<std::vector<std::string>> rows;
};
// Draws the table at (x, y) and returns its height; with `draw` false only measures.
// The font shrinks (down to 60 %) when the table would be wider than `maxWidth`.
double DrawTable(Canvas& canvas, double x, double y, double maxWidth, const Table& table,
                 const ChartStyle& style, bool draw = true);

}  // namespace vortanx
