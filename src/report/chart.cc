/*
 * Turns series, bars, legends and tables into lines, rectangles, markers and texts on a Canvas. A
 * chart is built in a fixed order: the data give a range, the range gives ticks, the tick or row
 * labels are measured, and only then is the plot area cut from the panel, because its left edge
 * depends on those widths. The resulting AxisFrame does all mapping from data values to figure
 * units and is returned so that callers can place more on the same axes. Legends and tables use no
 * axes; they run the same layout whether they draw or only measure. Sizes are multiples of the
 * style's font, so a figure scales as a whole.
 */
#include "report/chart.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vortanx {
namespace {

constexpr Colour kGrid{0.87, 0.87, 0.87};
constexpr Colour kZeroLine{0.6, 0.6, 0.6};
constexpr Colour kFrame{0.35, 0.35, 0.35};
constexpr Colour kStripe{0.95, 0.95, 0.95};

std::vector<double> DashOf(const LineLook& look, double width) {
  std::vector<double> dash;
  for (double d : look.dash) dash.push_back(d * width);
  return dash;
}

// The finite values of `values`, as a range; none if there are none.
struct Extent {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  // Infinities and NaN are dropped here, since a single one would spoil the range and with it
  // every mapped position.
  void Add(double v) {
    if (!std::isfinite(v)) return;
    min = std::min(min, v);
    max = std::max(max, v);
  }
  // The starting values are crossed (min above max), so the range counts as empty until the first
  // finite value sets both ends.
  bool empty() const { return min > max; }
};

// No data gives 0 to 1, so the axes can still be drawn. An exact range needs two different values;
// a single repeated value goes to RangeWithMargin even when `exact` is set, as its span would be
// zero.
DataRange RangeOf(const Extent& e, bool exact) {
  if (e.empty()) return {0, 1};
  if (exact && e.min < e.max) return {e.min, e.max};
  return RangeWithMargin(e.min, e.max);
}

// The ticks of a range; the axis runs over the outer ticks unless `exact`.
AxisTicks TicksOf(DataRange& range, int target, bool exact) {
  AxisTicks t = NiceTicks(range.lo, range.hi, target);
  // The caller's range is changed in place, so anything that maps values must come after this
  // call. With `exact` the range stays, and ticks outside it are skipped when drawing.
  if (!exact) range = {t.lo, t.hi};
  return t;
}

// The slack, a billionth of the span, keeps a tick that rounding has pushed just past the end: on
// an axis from 0 to 1, a tick at 1.0000000001 is still drawn.
bool Inside(double v, double lo, double hi) {
  const double slack = (hi - lo) * 1e-9;
  return v >= lo - slack && v <= hi + slack;
}

// Offsets below the plot area add up in font sizes: the mark takes 0.3 and a gap 0.25, so with
// font 12 the labels start 6.6 units down. DrawXTitle starts at 1.75 fonts, 21 units down, to
// clear them; change these together.
void DrawXTicks(Canvas& c, const AxisFrame& f, const ChartStyle& s) {
  const Rect& a = f.area;
  const double tick = 0.3 * s.font;
  for (double v : f.x.values) {
    if (!Inside(v, f.xRange.lo, f.xRange.hi)) continue;
    const double x = f.MapX(v);
    c.Line(x, a.bottom(), x, a.bottom() + tick, kFrame, s.GridWidth() * 1.5);
    c.Text(x, a.bottom() + tick + 0.25 * s.font, f.x.Label(v), s.Tick(), HAlign::kCentre,
           VAlign::kTop);
  }
}

// Kept apart from DrawXTicks because the grid has to lie under the data, while bar charts draw the
// marks and labels after their bars.
void DrawXGrid(Canvas& c, const AxisFrame& f, const ChartStyle& s) {
  for (double v : f.x.values) {
    if (!Inside(v, f.xRange.lo, f.xRange.hi)) continue;
    const double x = f.MapX(v);
    c.Line(x, f.area.y, x, f.area.bottom(), v == 0 ? kZeroLine : kGrid, s.GridWidth());
  }
}

void DrawXTitle(Canvas& c, const AxisFrame& f, const std::string& title, const ChartStyle& s) {
  if (title.empty()) return;
  c.Text(f.area.x + f.area.w / 2, f.area.bottom() + 1.75 * s.font, title, s.AxisTitle(),
         HAlign::kCentre, VAlign::kTop);
}

}  // namespace

LineLook RunLook(int index) {
  // Entries must match kRunLooks: a missing one would silently become a solid black line, as the
  // rest of the array is value-initialised.
  static const LineLook kLooks[kRunLooks] = {
      {{0 / 255.0, 114 / 255.0, 178 / 255.0}, {}},                            // blue
      {{213 / 255.0, 94 / 255.0, 0 / 255.0}, {5, 2.5}},                       // vermillion
      {{0 / 255.0, 158 / 255.0, 115 / 255.0}, {1.2, 2}},                      // bluish green
      {{204 / 255.0, 121 / 255.0, 167 / 255.0}, {6, 2, 1.2, 2}},              // reddish purple
      {{230 / 255.0, 159 / 255.0, 0 / 255.0}, {10, 3}},                       // orange
      {{86 / 255.0, 180 / 255.0, 233 / 255.0}, {3, 3}},                       // sky blue
      {{0, 0, 0}, {7, 2, 1.2, 2, 1.2, 2}},                                    // black
      {{240 / 255.0 * 0.85, 228 / 255.0 * 0.85, 66 / 255.0 * 0.85}, {2, 4}},  // yellow, deepened
  };
  // The remainder of a negative number is negative or zero in C++, hence the second step: -1 gives
  // -1, then 7, the last look; 8 gives 0, the first.
  return kLooks[((index % kRunLooks) + kRunLooks) % kRunLooks];
}

// Linear and not clamped, so a value outside the range lands outside the area. With a range of 0
// to 10 and an area starting at 50 and 200 wide, 2.5 maps to 100. A span of zero puts everything
// in the middle instead of dividing by zero.
double AxisFrame::MapX(double v) const {
  const double span = xRange.hi - xRange.lo;
  return area.x + (span > 0 ? (v - xRange.lo) / span : 0.5) * area.w;
}

// Measured up from the bottom edge, because figure units grow downwards while data values grow
// upwards: with the bottom at 300, a height of 200 and a range of 0 to 10, 2.5 maps to 250.
double AxisFrame::MapY(double v) const {
  const double span = yRange.hi - yRange.lo;
  return area.bottom() - (span > 0 ? (v - yRange.lo) / span : 0.5) * area.h;
}

double WidestLabel(Canvas& canvas, const AxisTicks& ticks, const ChartStyle& style) {
  double widest = 0;
  for (double v : ticks.values)
    widest = std::max(widest, canvas.TextWidth(ticks.Label(v), style.Tick()));
  return widest;
}

// Painted from back to front: both grids, then the frame over the ends of the grid lines, then
// marks and labels. That is why the y ticks are walked twice.
void DrawAxisFrame(Canvas& c, const AxisFrame& f, const std::string& xTitle,
                   const std::string& yTitle, const ChartStyle& s) {
  const Rect& a = f.area;
  const double tick = 0.3 * s.font;
  DrawXGrid(c, f, s);
  for (double v : f.y.values) {
    if (!Inside(v, f.yRange.lo, f.yRange.hi)) continue;
    const double y = f.MapY(v);
    c.Line(a.x, y, a.right(), y, v == 0 ? kZeroLine : kGrid, s.GridWidth());
  }
  c.StrokeRect(a.x, a.y, a.w, a.h, kFrame, s.GridWidth() * 1.5);
  DrawXTicks(c, f, s);
  for (double v : f.y.values) {
    if (!Inside(v, f.yRange.lo, f.yRange.hi)) continue;
    const double y = f.MapY(v);
    c.Line(a.x - tick, y, a.x, y, kFrame, s.GridWidth() * 1.5);
    c.Text(a.x - tick - 0.25 * s.font, y, f.y.Label(v), s.Tick(), HAlign::kRight, VAlign::kMiddle);
  }
  DrawXTitle(c, f, xTitle, s);
  if (!yTitle.empty()) {
    const double room = f.labelRoom > 0 ? f.labelRoom : WidestLabel(c, f.y, s);
    // Turned by 90 degrees, the text has its top facing left, so x is the title's left edge. It
    // steps past the label room, then 0.6 of a font for the tick mark and gaps, then 1.55 fonts
    // for the title itself. Using the reserved room, not the widest label, lines up the titles of
    // charts that share a yLabelRoom.
    const double x = a.x - room - 0.6 * s.font - 1.55 * s.font;
    c.Text(x, a.y + a.h / 2, yTitle, s.AxisTitle(), HAlign::kCentre, VAlign::kTop, 90);
  }
}

AxisFrame FrameOf(Canvas& canvas, const Rect& panel, const XYChart& chart,
                  const ChartStyle& style) {
  Extent xs, ys;
  for (const XYSeries& s : chart.series) {
    for (std::size_t i = 0; i < std::min(s.x.size(), s.y.size()); ++i) {
      // A point counts only when both coordinates are finite, the same test DrawXYChart uses, so a
      // point that is not drawn cannot stretch either axis.
      if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
      xs.Add(s.x[i]);
      ys.Add(s.y[i]);
    }
  }
  AxisFrame f;
  // A range given by the caller is taken as it stands, so its ends are not moved out to round
  // ticks.
  const bool xExact = chart.xExact || chart.xRange.has_value();
  f.xRange = chart.xRange ? *chart.xRange : RangeOf(xs, chart.xExact);
  f.yRange = chart.yRange ? *chart.yRange : RangeOf(ys, false);
  // The order matters from here: TicksOf may widen the ranges, the label room needs the final y
  // ticks, and the area needs the label room.
  f.x = TicksOf(f.xRange, chart.xTicks, xExact);
  f.y = TicksOf(f.yRange, chart.yTicks, chart.yRange.has_value());
  f.labelRoom = std::max(chart.yLabelRoom, WidestLabel(canvas, f.y, style));
  f.area =
      PlotAreaOf(panel, {f.labelRoom, style.font, !chart.yTitle.empty(), !chart.xTitle.empty()});
  return f;
}

AxisFrame DrawXYChart(Canvas& canvas, const Rect& panel, const XYChart& chart,
                      const ChartStyle& style) {
  const AxisFrame f = FrameOf(canvas, panel, chart, style);
  DrawAxisFrame(canvas, f, chart.xTitle, chart.yTitle, style);

  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  // The clip reaches one and a half marker radii beyond the area, so markers on the edge stay
  // whole while lines running far outside are cut. It lasts until cairo_restore; leaving before
  // that would clip whatever is drawn next.
  const double pad = style.MarkerRadius() * 1.5;
  cairo_rectangle(cr, f.area.x - pad, f.area.y - pad, f.area.w + 2 * pad, f.area.h + 2 * pad);
  cairo_clip(cr);
  const double width = style.LineWidth();
  for (const XYSeries& s : chart.series) {
    const std::size_t n = std::min(s.x.size(), s.y.size());
    std::vector<double> px(n), py(n);
    for (std::size_t i = 0; i < n; ++i) {
      const bool ok = std::isfinite(s.x[i]) && std::isfinite(s.y[i]);
      // One bad coordinate makes both NaN, so testing px alone is enough further down.
      px[i] = ok ? f.MapX(s.x[i]) : NAN;
      py[i] = ok ? f.MapY(s.y[i]) : NAN;
    }
    if (s.line) canvas.Polyline(px, py, s.look.colour, width, DashOf(s.look, width));
    const auto drawn = std::count_if(px.begin(), px.end(), [](double v) { return !std::isnan(v); });
    if (s.line && !s.markers && drawn == 1) {
      // A line of one point draws nothing: show the point itself.
      for (std::size_t i = 0; i < n; ++i)
        if (!std::isnan(px[i]))
          canvas.Marker(px[i], py[i], style.MarkerRadius(), s.look.colour, false);
    }
    if (!s.markers) continue;
    for (std::size_t i = 0; i < n; ++i) {
      if (std::isnan(px[i])) continue;
      const bool hollow = i < s.hollow.size() && s.hollow[i];
      canvas.Marker(px[i], py[i], style.MarkerRadius(), s.look.colour, hollow);
    }
  }
  cairo_restore(cr);
  return f;
}

namespace {

// `note` at the far end of a bar drawn in `bar`: beyond it where it fits inside the plot area,
// else inside it, against its end.
void DrawBarNote(Canvas& canvas, const AxisFrame& f, const BarSegment& seg, const Rect& bar,
                 const std::string& note, const ChartStyle& style) {
  TextStyle text = style.Small();
  // Thin bars, as with many rows or lanes, shrink the note so it stays within 90 % of the bar's
  // height.
  text.size = std::min(text.size, 0.9 * bar.h);
  const double pad = 0.3 * style.font, width = canvas.TextWidth(note, text);
  const double mid = bar.y + bar.h / 2;
  // `bar` has already been ordered left to right, so the direction must come from the segment;
  // equal ends count as pointing right. For a bar ending at 380 in an area ending at 400, with a
  // pad of 3, a note 30 wide would reach 413, so it goes inside, ending at 377.
  if (seg.to >= seg.from) {
    if (bar.right() + pad + width <= f.area.right())
      canvas.Text(bar.right() + pad, mid, note, text, HAlign::kLeft, VAlign::kMiddle);
    else
      canvas.Text(bar.right() - pad, mid, note, text, HAlign::kRight, VAlign::kMiddle);
  } else {
    if (bar.x - pad - width >= f.area.x)
      canvas.Text(bar.x - pad, mid, note, text, HAlign::kRight, VAlign::kMiddle);
    else
      canvas.Text(bar.x + pad, mid, note, text, HAlign::kLeft, VAlign::kMiddle);
  }
}

}  // namespace

AxisFrame DrawBarChart(Canvas& canvas, const Rect& panel, const BarChart& chart,
                       const ChartStyle& style) {
  Extent xs;
  for (const BarRow& row : chart.rows) {
    for (const BarSegment& seg : row.segments) {
      xs.Add(seg.from);
      xs.Add(seg.to);
    }
  }
  // The baseline joins the extent so that an automatic range includes it even when no segment
  // touches it.
  if (chart.baseline) xs.Add(*chart.baseline);
  AxisFrame f;
  f.xRange = chart.xRange ? *chart.xRange : RangeOf(xs, false);
  f.x = TicksOf(f.xRange, chart.xTicks, chart.xRange.has_value());
  // One unit per row, and at least one, so that the pitch below never divides by zero.
  f.yRange = {0, static_cast<double>(std::max<std::size_t>(chart.rows.size(), 1))};
  double labelWidth = 0;
  for (const BarRow& row : chart.rows)
    labelWidth = std::max(labelWidth, canvas.TextWidth(row.label, style.Body()));
  f.area = PlotAreaOf(panel, {labelWidth, style.font, false, !chart.xTitle.empty()});

  DrawXGrid(canvas, f, style);
  const double pitch = f.area.h / f.yRange.hi;
  const int lanes = std::max(1, chart.lanes);
  for (std::size_t i = 0; i < chart.rows.size(); ++i) {
    const BarRow& row = chart.rows[i];
    // A bar takes the middle 60 % of its row. Two rows in a height of 100 have a pitch of 50, so
    // the bars cover 10 to 40 and 60 to 90 from the top; two lanes would split each into strips of
    // 15. Rows are placed by pitch, not MapY, which runs upwards.
    const double top = f.area.y + pitch * (i + 0.2), height = pitch * 0.6;
    for (std::size_t k = 0; k < row.segments.size(); ++k) {
      const BarSegment& seg = row.segments[k];
      // Ordering the ends keeps the width from going negative for segments that run to the left.
      const double x0 = f.MapX(std::min(seg.from, seg.to)), x1 = f.MapX(std::max(seg.from, seg.to));
      const double laneHeight = height / lanes;
      const double y = lanes > 1 ? top + laneHeight * double(k % lanes) : top;
      const double h = lanes > 1 ? laneHeight : height;
      canvas.FillRect(x0, y, x1 - x0, h, seg.colour);
      if (i < chart.notes.size() && k < chart.notes[i].size() && !chart.notes[i][k].empty())
        DrawBarNote(canvas, f, seg, {x0, y, x1 - x0, h}, chart.notes[i][k], style);
    }
    canvas.Text(f.area.x - 0.5 * style.font, top + height / 2, row.label, style.Body(),
                HAlign::kRight, VAlign::kMiddle);
  }
  if (chart.baseline) {
    const double x = f.MapX(*chart.baseline);
    canvas.Line(x, f.area.y, x, f.area.bottom(), kBlack, style.LineWidth());
  }
  canvas.StrokeRect(f.area.x, f.area.y, f.area.w, f.area.h, kFrame, style.GridWidth() * 1.5);
  DrawXTicks(canvas, f, style);
  DrawXTitle(canvas, f, chart.xTitle, style);
  return f;
}

double DrawLegend(Canvas& canvas, double x, double y, double width,
                  const std::vector<LegendEntry>& entries, const ChartStyle& style, bool draw) {
  if (entries.empty()) return 0;
  const double f = style.font, swatch = 2.6 * f, rowHeight = 1.5 * f, spacing = 1.6 * f;
  double cx = x, cy = y;
  for (const LegendEntry& e : entries) {
    const double w = swatch + 0.5 * f + canvas.TextWidth(e.text, style.Body());
    // The first entry of a row is never wrapped, so one wider than `width` overflows instead of
    // leaving an empty row. With font 10, width 200 and texts 60 wide, an entry takes 91 and a gap
    // 16: the second ends at 198 and fits, the third starts a new row, and the height is 30.
    if (cx > x && cx + w > x + width) {
      cx = x;
      cy += rowHeight;
    }
    if (draw) {
      const double mid = cy + rowHeight / 2, lw = style.LineWidth() * 1.2;
      canvas.Line(cx, mid, cx + swatch, mid, e.look.colour, lw, DashOf(e.look, lw));
      if (e.marker) canvas.Marker(cx + swatch / 2, mid, style.MarkerRadius(), e.look.colour, false);
      canvas.Text(cx + swatch + 0.5 * f, mid, e.text, style.Body(), HAlign::kLeft, VAlign::kMiddle);
    }
    cx += w + spacing;
  }
  return cy + rowHeight - y;
}

namespace {

// The widths of the table's columns in `s` (each its widest cell and a padding), and their sum.
std::vector<double> ColumnWidths(Canvas& canvas, const Table& table, std::size_t columns,
                                 const ChartStyle& s, double swatch, double& total) {
  std::vector<double> widths(columns, 0);
  TextStyle head = s.Body();
  head.bold = true;
  // Headers are measured in bold because DrawTable draws them so; the regular face could give too
  // small a width.
  for (std::size_t c = 0; c < table.header.size(); ++c) {
    const bool look = c < table.headerLooks.size() && table.headerLooks[c].has_value();
    widths[c] = canvas.TextWidth(table.header[c], head) + (look ? swatch : 0);
  }
  for (const auto& row : table.rows)
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], canvas.TextWidth(row[c], s.Body()));
  total = 0;
  // The padding of 1.4 fonts is the 0.7 that DrawTable leaves on each side of a cell. `total` is
  // the sum after padding.
  for (double& w : widths) total += (w += 1.4 * s.font);
  return widths;
}

}  // namespace

double DrawTable(Canvas& canvas, double x, double y, double maxWidth, const Table& table,
                 const ChartStyle& style, bool draw) {
  const std::size_t columns = std::max(
      table.header.size(),
      table.rows.empty()
          ? 0
          : std::max_element(table.rows.begin(), table.rows.end(),
                             [](const auto& a, const auto& b) { return a.size() < b.size(); })
                ->size());
  if (columns == 0) return 0;
  ChartStyle s = style;
  std::vector<double> widths;
  double total = 0;
  const double swatch = 2.2 * style.font;
  // Each pass measures again at the reduced size. With font 10, a total of 400 and a limit of 300,
  // the font becomes 7.5; it never goes below 6, so a very wide table can still exceed `maxWidth`.
  for (int attempt = 0; attempt < 5; ++attempt) {
    widths = ColumnWidths(canvas, table, columns, s, swatch * s.font / style.font, total);
    if (total <= maxWidth || s.font <= style.font * 0.6) break;
    s.font = std::max(style.font * 0.6, s.font * std::max(0.6, maxWidth / total));
  }
  const double rowHeight = 1.45 * s.font;
  // Without header texts the table has no header row.
  const bool header = std::any_of(table.header.begin(), table.header.end(),
                                  [](const std::string& h) { return !h.empty(); });
  const double height = rowHeight * (table.rows.size() + (header ? 1 : 0));
  if (!draw) return height;
  // Row r is placed at r + 1 row heights below y, leaving space for a header; without one, moving
  // y up puts the first row at the requested top.
  if (!header) y -= rowHeight;
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    if (r % 2 == 0) canvas.FillRect(x, y + rowHeight * (r + 1), total, rowHeight, kStripe);
  if (header) canvas.Line(x, y + rowHeight, x + total, y + rowHeight, kFrame, s.GridWidth() * 1.5);
  double cx = x;
  for (std::size_t c = 0; c < columns; ++c) {
    const double pad = 0.7 * s.font;
    // The label column reads from the left, the value columns from the right.
    const bool label = c == 0;
    const double tx = label ? cx + pad : cx + widths[c] - pad;
    const HAlign h = label ? HAlign::kLeft : HAlign::kRight;
    if (header && c < table.header.size()) {
      TextStyle head = s.Body();
      head.bold = true;
      canvas.Text(tx, y + rowHeight / 2, table.header[c], head, h, VAlign::kMiddle);
      if (c < table.headerLooks.size() && table.headerLooks[c]) {
        const LineLook& look = *table.headerLooks[c];
        const double lw = s.LineWidth() * 1.2, mid = y + rowHeight / 2;
        const double end = tx - canvas.TextWidth(table.header[c], head) - 0.4 * s.font;
        // For a right-aligned header, the gap of 0.4 and this line of 1.8 fonts together fill the
        // 2.2 fonts that ColumnWidths reserved for the swatch.
        canvas.Line(end - swatch * s.font / style.font + 0.4 * s.font, mid, end, mid, look.colour,
                    lw, DashOf(look, lw));
      }
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      // Rows may be shorter than the widest one; their missing cells stay blank.
      if (c >= table.rows[r].size()) continue;
      canvas.Text(tx, y + rowHeight * (r + 1.5), table.rows[r][c], s.Body(), h, VAlign::kMiddle);
    }
    cx += widths[c];
  }
  return height;
}

}  // namespace vortanx
