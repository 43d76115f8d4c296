// The geometry of report figures: rectangles, grids of panels and the margins of a chart.
//
// Pure arithmetic on figure units (origin top left, y growing downwards); nothing here draws
// or measures text, so tests can check a layout with plain numbers.
#pragma once

#include <vector>

namespace vortanx {

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

// `r` shrunk by the given margins (a margin larger than the rectangle leaves it empty, never
// negative).
Rect Inset(const Rect& r, double left, double top, double right, double bottom);

// The top `height` of `r` (clamped to it), and what is left below it after `gap`.
Rect TopBand(const Rect& r, double height);
Rect BelowBand(const Rect& r, double height, double gap);

// `count` equal cells in rows of `columns`, filled row by row from the top left, with `gap`
// between neighbouring cells; the last row may hold fewer.
// REQUIRES: count >= 0, columns >= 1.
std::vector<Rect> GridCells(const Rect& area, int count, int columns, double gap);

// What surrounds the plot area of a chart, in figure units.
struct ChartMargins {
  double yLabelWidth = 0;  // widest y tick label
  double fontSize = 12;    // tick labels and axis titles
  bool yTitle = true;      // an axis title beside the y axis
  bool xTitle = true;      // an axis title under the x axis
};

// The plot area of a chart in `panel`: room on the left for the y tick labels and the turned
// y title, below for the x tick labels and the x title, and a little above and to the right
// so the outer tick labels stay inside the panel.
Rect PlotAreaOf(const Rect& panel, const ChartMargins& margins);

}  // namespace vortanx
