/*
 * Cuts rectangles into bands, grid cells and plot areas by plain arithmetic, limiting sizes so
 * that oversized margins or gaps give empty results.
 */
#include "report/figure_layout.h"

#include <algorithm>

namespace vortanx {

Rect Inset(const Rect& r, double left, double top, double right, double bottom) {
  Rect out{r.x + left, r.y + top, r.w - left - right, r.h - top - bottom};
  out.w = std::max(0.0, out.w);
  out.h = std::max(0.0, out.h);
  // Keeps a collapsed rectangle at the edge of `r`: a left margin of 20 in a width of 10 stops at
  // 10.
  out.x = std::min(out.x, r.right());
  out.y = std::min(out.y, r.bottom());
  return out;
}

Rect TopBand(const Rect& r, double height) { return {r.x, r.y, r.w, std::clamp(height, 0.0, r.h)}; }

Rect BelowBand(const Rect& r, double height, double gap) {
  const double used = std::clamp(height + gap, 0.0, r.h);
  return {r.x, r.y + used, r.w, r.h - used};
}

std::vector<Rect> GridCells(const Rect& area, int count, int columns, double gap) {
  std::vector<Rect> cells;
  if (count <= 0) return cells;
  // Fewer cells than columns share the full width, so two cells in three columns get half each.
  columns = std::max(1, std::min(columns, count));
  const int rows = (count + columns - 1) / columns;
  const double w = std::max(0.0, (area.w - gap * (columns - 1)) / columns);
  const double h = std::max(0.0, (area.h - gap * (rows - 1)) / rows);
  for (int i = 0; i < count; ++i) {
    const int row = i / columns, column = i % columns;
    cells.push_back({area.x + column * (w + gap), area.y + row * (h + gap), w, h});
  }
  return cells;
}

Rect PlotAreaOf(const Rect& panel, const ChartMargins& m) {
  const double f = m.fontSize;
  // DrawAxisFrame places labels and title within these margins, so the factors must change
  // together.
  const double left = m.yLabelWidth + 0.6 * f + (m.yTitle ? 1.6 * f : 0);
  const double bottom = 1.6 * f + (m.xTitle ? 1.4 * f : 0);
  return Inset(panel, left, 0.8 * f, 1.6 * f, bottom);
}

}  // namespace vortanx
