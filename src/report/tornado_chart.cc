/*
 * Turns a sensitivity study into a page of bar panels and returns its bytes. DrawTornadoChart
 * works from the top down through title, subtitle and legend, then sets the note on failed runs
 * against the bottom edge, and only then shares out the space left between them, so the note has
 * to be complete before the panels are placed. PanelOf builds the bars of one column, each
 * starting at the base run's result.
 */
#include "report/tornado_chart.h"

#include <algorithm>
#include <cmath>

#include "params/value_names.h"
#include "report/chart.h"
#include "report/sweep_chart.h"
#include "study/text_table.h"

namespace vortanx {
namespace {

constexpr Colour kLowColour{0.0, 0.447, 0.698};   // blue (Okabe and Ito)
constexpr Colour kHighColour{0.902, 0.624, 0.0};  // orange
constexpr std::size_t kMostNoteLines = 8;

std::string StepText(double step) { return ShortestText(step * 100) + " %"; }

// Why a side has no bar, or "".
std::string Missing(const SensitivitySide& side) {
  // Tested before the ending, because a side that was not run has no ending to report.
  if (!side.ran) return "at a limit";
  if (!side.result.Normal()) return EndingWords(side.result.ending);
  return "";
}

BarChart PanelOf(const SensitivityStudy& study, std::size_t c) {
  std::vector<const SensitivityRow*> rows;
  for (const SensitivityRow& row : study.rows) rows.push_back(&row);
  // The first column's panel keeps the study's order; the others sort by their own column.
  if (c > 0)
    std::stable_sort(rows.begin(), rows.end(),
                     [c](const SensitivityRow* a, const SensitivityRow* b) {
                       // Rows without an elasticity go last; two such rows compare equal and keep
                       // the study's order. Size counts, not sign: -6.7, 2.8 and none sort in that
                       // order.
                       const auto& ea = a->elasticity[c];
                       const auto& eb = b->elasticity[c];
                       if (!eb) return ea.has_value();
                       if (!ea) return false;
                       return std::fabs(*ea) > std::fabs(*eb);
                     });
  const std::string& column = study.columns[c];
  // The base run must have a value for this column, as the result is dereferenced unchecked;
  // DrawTornadoChart calls this only after a normal base run.
  const double y0 = *ResultColumn(study.base, column);
  BarChart chart;
  chart.xTitle = ResultTitle(column);
  chart.baseline = y0;
  for (const SensitivityRow* row : rows) {
    BarRow bar;
    bar.label = kValueNames[row->value - 1];
    std::vector<std::string> missing;
    // A step in per cent leaves 0 at 0. This one reason replaces "at a limit" for both sides,
    // which the test on `base` below holds back.
    if (!row->low.ran && !row->high.ran && row->base == 0) missing.push_back("0 cannot move");
    for (auto [side, colour, name] : {std::make_tuple(&row->low, kLowColour, "low"),
                                      std::make_tuple(&row->high, kHighColour, "high")}) {
      if (const auto y = row->Result(*side, column))
        bar.segments.push_back({y0, *y, colour});
      else if (side->ran || row->base != 0)
        missing.push_back(std::string(name) + ": " + Missing(*side));
    }
    if (!missing.empty()) {
      bar.label += " (";
      for (std::size_t i = 0; i < missing.size(); ++i) bar.label += (i ? ", " : "") + missing[i];
      bar.label += ")";
    }
    chart.rows.push_back(std::move(bar));
  }
  return chart;
}

}  // namespace

std::string DrawTornadoChart(const SensitivityStudy& study, ImageFormat format, FigureSize size) {
  Canvas canvas(format, size.width, size.height);
  ChartStyle style;
  style.font = std::clamp(std::min(size.width / 1000, size.height / 700) * 11.5, 6.0, 48.0);
  const double f = style.font;
  Rect page = Inset({0, 0, size.width, size.height}, 1.5 * f, 1.2 * f, 1.5 * f, 1.2 * f);
  canvas.Text(page.x, page.y, "Sensitivity of " + study.setName, style.Title(), HAlign::kLeft,
              VAlign::kTop);
  std::string subtitle =
      "Each value of the set-up moved down and up by " + StepText(study.step) +
      " (inside the limits of the parameter entry); base run: " + EndingWords(study.base.ending);
  canvas.Text(page.x, page.y + 2.1 * f, subtitle, style.Small(), HAlign::kLeft, VAlign::kTop);
  page = BelowBand(page, 3.2 * f, 0.6 * f);
  const std::vector<LegendEntry> legend = {
      {"value \u2212 " + StepText(study.step), {kLowColour, {}}, false},
      {"value + " + StepText(study.step), {kHighColour, {}}, false}};
  page = BelowBand(page, DrawLegend(canvas, page.x, page.y, page.w, legend, style), 0.6 * f);

  std::vector<std::string> note;
  std::size_t failed = 0;
  for (const SensitivityRow& row : study.rows) {
    // A side stopped by a limit was not run and is no failure; only the bar's label mentions it.
    const bool bad =
        (row.low.ran && !row.low.result.Normal()) || (row.high.ran && !row.high.result.Normal());
    if (!bad) continue;
    // Counts every failed row but keeps the first 8 lines, so 11 failed rows end with "and 3
    // more". A row with both sides failed counts once.
    if (++failed <= kMostNoteLines)
      note.push_back(std::string(kValueNames[row.value - 1]) + ": " + row.Note());
  }
  if (failed > kMostNoteLines)
    note.push_back("and " + std::to_string(failed - kMostNoteLines) + " more");
  if (failed > 0) note.insert(note.begin(), "Runs that ended without a result (no bar):");
  const double lineHeight = 1.35 * f;
  const double noteHeight = lineHeight * note.size();
  for (std::size_t i = 0; i < note.size(); ++i)
    canvas.Text(page.x, page.bottom() - noteHeight + lineHeight * i, note[i], style.Small(),
                HAlign::kLeft, VAlign::kTop);
  const Rect area = Inset(page, 0, 0, 0, noteHeight + (note.empty() ? 0 : 0.8 * f));
  const int panels = static_cast<int>(study.columns.size());
  const std::vector<Rect> cells = GridCells(area, panels, panels > 2 ? 2 : 1, 1.5 * f);
  for (int c = 0; c < panels; ++c) {
    // Without a normal base run there is nothing to start the bars from: title, legend and note
    // stand alone, and the subtitle tells how that run ended.
    if (!study.base.Normal()) break;
    DrawBarChart(canvas, cells[c], PanelOf(study, c), style);
  }
  return canvas.Finish();
}

std::string DrawSensitivityChartFile(const SensitivityStudy& study, const std::string& fileName) {
  const std::optional<ImageFormat> format = FormatOfFileName(fileName);
  if (!format) throw DrawingError(fileName + ": not a .png, .svg or .pdf file");
  return DrawTornadoChart(study, *format, FigureSize{});
}

}  // namespace vortanx
