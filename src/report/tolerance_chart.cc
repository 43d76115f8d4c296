/*
 * Renders one tolerance study as a picture and returns its bytes. DrawToleranceChart looks up the
 * summary's chart column, has NormalValues pick the usable rows, and passes that one Points to
 * both the histogram and the scatter plots, so they work from the same rows. Percentiles, target
 * share and rank correlations come ready from the summary; only the bins are worked out here.
 * Summary and table must belong together, since columns and sampled values are matched between
 * them by name.
 */
#include "report/tolerance_chart.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/chart.h"
#include "report/sweep_chart.h"
#include "study/text_table.h"
#include "study/tolerance.h"

namespace vortanx {
namespace {

constexpr Colour kBars{0.0, 0.447, 0.698};       // blue (Okabe and Ito)
constexpr Colour kTarget{0.835, 0.369, 0.0};     // vermillion
constexpr Colour kPercentile{0.25, 0.25, 0.25};  // dark grey
constexpr Colour kBarEdge{1, 1, 1};

// The chart column's values over the rows that ended normally, with their row indices.
struct Points {
  std::vector<double> values;
  // Runs parallel to `values`: rows[i] is the table row of values[i]. DrawScatter needs it to
  // fetch the sampled value, because left-out rows shift the positions.
  std::vector<std::size_t> rows;
};
Points NormalValues(const ToleranceTable& table, std::size_t column) {
  Points p;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    const double v = table.result(column, r);
    // The finite test matters as much as the ending: BinsOf turns each value into a bin index, and
    // a NaN or infinity has no valid conversion to an integer.
    if (table.normal(r) && std::isfinite(v)) {
      p.values.push_back(v);
      p.rows.push_back(r);
    }
  }
  return p;
}

// Equal bins over the values: about 2 n^(1/3) of them (Rice's rule), 5 to 50; one bin a tenth
// of the value wide (or 0 to 1) for values that are all the same.
struct Bins {
  double lo = 0, width = 1;
  std::vector<std::size_t> counts;
};
Bins BinsOf(const std::vector<double>& values) {
  Bins b;
  if (values.empty()) return b;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // Equal values would give a width of 0 and a division by it below, so they share a single bin.
  if (*lo == *hi) {
    const DataRange r = RangeWithMargin(*lo, *hi);
    b.lo = r.lo;
    b.width = r.hi - r.lo;
    b.counts = {values.size()};
    return b;
  }
  // 5 values give ceil(3.42) = 4, raised to 5 bins; 100 values give ceil(9.28) = 10; the cap of 50
  // takes hold above 15,625 values.
  const std::size_t n = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::ceil(2 * std::cbrt(static_cast<double>(values.size())))), 5,
      50);
  b.lo = *lo;
  b.width = (*hi - *lo) / static_cast<double>(n);
  b.counts.assign(n, 0);
  for (double v : values) {
    const auto i = static_cast<std::size_t>((v - b.lo) / b.width);
    // The largest value lies on the upper edge of the last bin and can get index n, so it is
    // pulled back. For 0.5, 1, 2, 3, 4 the width is 0.7: 4 gives 3.5 / 0.7 = 5 and is counted in
    // bin 4, and the counts are 2, 0, 1, 1, 1.
    ++b.counts[std::min(i, n - 1)];
  }
  return b;
}

// The values a target names: its bound, or both ends of its range.
std::vector<double> TargetValues(const ToleranceTarget& t) {
  switch (t.kind) {
    case ToleranceTarget::Kind::kAtLeast:
      return {t.low};
    case ToleranceTarget::Kind::kAtMost:
      return {t.high};
    case ToleranceTarget::Kind::kBetween:
      return {t.low, t.high};
  }
  return {};
}

// A vertical mark across the plot area with its label at the top.
void Mark(Canvas& canvas, const AxisFrame& f, double x, const std::string& label, Colour colour,
          const std::vector<double>& dash, const ChartStyle& style, int row) {
  // A mark outside the axis is dropped, not moved to the edge, where it would stand at a wrong
  // value.
  if (x < f.xRange.lo || x > f.xRange.hi) return;
  const double px = f.MapX(x);
  canvas.Line(px, f.area.y, px, f.area.bottom(), colour, style.LineWidth(), dash);
  if (label.empty()) return;
  // On a white ground, so that a line it crosses does not hide it.
  const TextStyle text{style.font * 0.9, false, colour};
  // Rows keep labels apart: the white ground of row 0 covers 0.2 to 1.35 font sizes below the top,
  // that of row 1 starts at 1.4.
  const double tx = px + 0.3 * style.font, ty = f.area.y + (0.3 + 1.2 * row) * style.font;
  canvas.FillRect(tx - 0.15 * style.font, ty - 0.1 * style.font,
                  canvas.TextWidth(label, text) + 0.3 * style.font, 1.15 * style.font, kWhite);
  canvas.Text(tx, ty, label, text, HAlign::kLeft, VAlign::kTop);
}

void DrawHistogram(Canvas& canvas, const Rect& panel, const ToleranceSummary& summary,
                   const Points& points, const ChartStyle& style) {
  const Bins bins = BinsOf(points.values);
  // Starts at 1 so that the count axis still has a height, 0 to 1.12, when there are no values.
  std::size_t most = 1;
  for (std::size_t c : bins.counts) most = std::max(most, c);
  XYChart chart;
  chart.xTitle = ResultTitle(summary.chartColumn);
  chart.yTitle = "Samples (count)";
  double lo = bins.lo, hi = bins.lo + bins.width * static_cast<double>(bins.counts.size());
  if (summary.target) {
    // The target stays in view when it lies not too far outside the results.
    const double span = hi - lo;
    // Results from 0.5 to 4 have a span of 3.5: a target of 7 stretches the axis to 7, while one
    // of 9 lies beyond 7.5 and leaves the axis as it is.
    for (double t : TargetValues(*summary.target))
      if (t >= lo - span && t <= hi + span) lo = std::min(lo, t), hi = std::max(hi, t);
  }
  chart.xRange = RangeWithMargin(lo, hi, 0.03);
  chart.yRange = DataRange{0, static_cast<double>(most) * 1.12};
  Canvas& c = canvas;
  const AxisFrame f = FrameOf(c, panel, chart, style);
  DrawAxisFrame(c, f, chart.xTitle, chart.yTitle, style);
  for (std::size_t i = 0; i < bins.counts.size(); ++i) {
    if (bins.counts[i] == 0) continue;
    const double x0 = f.MapX(bins.lo + bins.width * static_cast<double>(i));
    const double x1 = f.MapX(bins.lo + bins.width * static_cast<double>(i + 1));
    const double y = f.MapY(static_cast<double>(bins.counts[i]));
    c.FillRect(x0, y, x1 - x0, f.area.bottom() - y, kBars);
    c.StrokeRect(x0, y, x1 - x0, f.area.bottom() - y, kBarEdge, style.GridWidth());
  }
  // Stays null when the summary has no entry for the column; the percentile marks are then left
  // out. Marks are drawn after the bars so that they lie on top.
  const ColumnSummary* column = nullptr;
  for (const ColumnSummary& s : summary.columns)
    if (s.column == summary.chartColumn) column = &s;
  if (column && column->count > 0) {
    const std::vector<double> dash = {3 * style.LineWidth(), 2 * style.LineWidth()};
    Mark(c, f, column->p5, "5 %", kPercentile, dash, style, 0);
    Mark(c, f, column->p50, "50 %", kPercentile, dash, style, 0);
    Mark(c, f, column->p95, "95 %", kPercentile, dash, style, 0);
  }
  if (summary.target) {
    const std::vector<double> at = TargetValues(*summary.target);
    const std::string label =
        "target " + summary.target->Text() + ": " + PercentText(summary.share) + " meet it";
    // Only the first end of a range carries the label, as the share holds for the range as a
    // whole. Row 1 puts it below the percentile labels.
    for (std::size_t i = 0; i < at.size(); ++i)
      Mark(c, f, at[i], i == 0 ? label : "", kTarget, {}, style, 1);
  }
}

// The column against sampled value `v`, at most kMostScatterPoints rows picked evenly.
void DrawScatter(Canvas& canvas, const Rect& panel, const ToleranceTable& table,
                 const std::string& column, const Points& points, std::size_t v, double rho,
                 const ChartStyle& style) {
  const std::string& name = table.sampledNames()[v];
  char text[64];
  std::snprintf(text, sizeof text, ": rank correlation %+.3f", rho);
  canvas.Text(panel.x, panel.y, name + text, style.Small(), HAlign::kLeft, VAlign::kTop);
  const Rect area = BelowBand(panel, 1.4 * style.font, 0.2 * style.font);
  // The points give the frame its ranges; they are drawn as small translucent dots, so that
  // thousands of them still show where they lie densest.
  XYSeries s;
  s.line = false;
  // Rounded up, so the pick stays within the limit: 12,000 rows give 16,999 / 5000 = 3 and 4000
  // dots; 5001 rows give 2 and 2501 dots.
  const std::size_t step =
      std::max<std::size_t>(1, (points.rows.size() + kMostScatterPoints - 1) / kMostScatterPoints);
  for (std::size_t i = 0; i < points.rows.size(); i += step) {
    s.x.push_back(table.sampled(v, points.rows[i]));
    s.y.push_back(points.values[i]);
  }
  XYChart chart;
  chart.xTitle = ParameterTitle(name);
  chart.yTitle = ResultTitle(column);
  chart.series = {s};
  const AxisFrame f = DrawXYChart(canvas, area, chart, style);
  cairo_t* cr = canvas.cr();
  const Colour c = RunLook(0).colour;
  const double radius = style.font / 5;
  cairo_save(cr);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, s.x.size() > 500 ? 0.35 : 0.8);
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
    cairo_arc(cr, f.MapX(s.x[i]), f.MapY(s.y[i]), radius, 0, 2 * M_PI);
    cairo_fill(cr);  // one by one, so that overlapping dots grow darker
  }
  cairo_restore(cr);
}

// The subtitle: how many rows are drawn and how the others ended.
std::string Subtitle(const ToleranceSummary& s, std::size_t drawn) {
  std::string text = std::to_string(drawn) + " of " + std::to_string(s.rows) +
                     " samples ended normally and are drawn";
  for (const auto& [ending, count] : s.otherEndings)
    text += "; " + EndingWords(ending) + ": " + std::to_string(count);
  if (s.target)
    text += "; target met by " + PercentText(s.share) + " (95 % interval " +
            PercentText(s.shareLow) + " to " + PercentText(s.shareHigh) + ")";
  return text;
}

}  // namespace

std::string DrawToleranceChart(const ToleranceTable& table, const ToleranceSummary& summary,
                               const std::string& title, ImageFormat format, FigureSize size) {
  Canvas canvas(format, size.width, size.height);
  ChartStyle style;
  // A 1000 by 700 figure gets 11.5. The tighter side decides, so 2000 by 700 gets the same; 500 by
  // 350 would give 5.75 and is raised to 6.
  style.font = std::clamp(std::min(size.width / 1000, size.height / 700) * 11.5, 6.0, 48.0);
  const double f = style.font;
  Rect page = Inset({0, 0, size.width, size.height}, 1.5 * f, 1.2 * f, 1.5 * f, 1.2 * f);
  const std::optional<std::size_t> column = table.ColumnOf(summary.chartColumn);
  // An unknown column leaves Points empty, and the chart is then drawn without bars or dots.
  const Points points = column ? NormalValues(table, *column) : Points{};
  canvas.Text(page.x, page.y, title, style.Title(), HAlign::kLeft, VAlign::kTop);
  canvas.Text(page.x, page.y + 2.1 * f, Subtitle(summary, points.values.size()), style.Small(),
              HAlign::kLeft, VAlign::kTop);
  page = BelowBand(page, 3.2 * f, 0.8 * f);

  // The two sampled values that drive the column most.
  std::vector<std::pair<std::size_t, double>> drivers;
  for (const ColumnCorrelations& c : summary.correlations) {
    if (c.column != summary.chartColumn) continue;
    for (const auto& [name, rho] : c.values) {
      // Takes the first two that have a correlation, in the summary's order. Nothing is sorted
      // here, so the strongest must already come first.
      if (!rho || drivers.size() == 2) continue;
      const auto& names = table.sampledNames();
      drivers.emplace_back(std::find(names.begin(), names.end(), name) - names.begin(), *rho);
    }
  }
  const Rect left = {page.x, page.y, drivers.empty() ? page.w : page.w * 0.52, page.h};
  DrawHistogram(canvas, left, summary, points, style);
  if (!drivers.empty()) {
    const Rect right = {page.x + page.w * 0.56, page.y, page.w * 0.44, page.h};
    const std::vector<Rect> cells = GridCells(right, static_cast<int>(drivers.size()), 1, 1.2 * f);
    for (std::size_t i = 0; i < drivers.size(); ++i)
      DrawScatter(canvas, cells[i], table, summary.chartColumn, points, drivers[i].first,
                  drivers[i].second, style);
  }
  return canvas.Finish();
}

// The name only chooses the format: no file is opened here, and the caller gets the bytes.
std::string DrawToleranceChartFile(const ToleranceTable& table, const ToleranceSummary& summary,
                                   const std::string& title, const std::string& fileName) {
  const std::optional<ImageFormat> format = FormatOfFileName(fileName);
  if (!format) throw DrawingError(fileName + ": not a .png, .svg or .pdf file");
  return DrawToleranceChart(table, summary, title, *format, FigureSize{});
}

}  // namespace vortanx
