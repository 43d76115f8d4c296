/*
 * Loads one variable of up to three runs in display units and fits them to one value scale and one
 * time axis. LoadComparison reads the runs, picks the largest peak and span, and gives the curves
 * identical limits; DrawComparisonScreen repacks that result for the shared frame code. The result
 * points into the caller's series, so these must stay alive and unchanged until drawing is done.
 */
#include "plot/comparison_plot.h"

#include <utility>

namespace vortanx {
namespace {

constexpr const char* kCompareWords[kCompareVariables] = {
    " VOLTAGE", " CURRENT", " PRESSURE", " VELOCITY", " DEFORMATION", " INDUCTANCE"};

// What the trailer of one compared run's file gives.
struct LoadedRun {
  float peak = 0;
  float zero = 0;
  int PointCount = 0;
};

// Reads run `name`'s file of `variable` into `s`, each item times `factor`.
LoadedRun LoadComparedRun(const Workspace& workspace, const std::string& name, int variable,
                          double factor, RunData::Series& s, bool checkFresh, bool force,
                          std::string& note) {
  RunLoadOptions options;
  options.required = {variable};
  if (checkFresh) options.parameterFile = name + ".PAR";
  options.force = force;
  const RunFiles files = LoadRun(workspace, name, options);
  note = files.note;
  const std::vector<double> items = files.ItemsOf({variable})[0];
  StoreDisplayValues(items, factor, name + kRunDataExtensions[variable], s);
  // The items are the samples followed by the trailer, so a file of 80 samples gives NPTS 80 and
  // the trailer offsets count from there.
  const int NPTS = static_cast<int>(items.size()) - kTrailerLength;
  LoadedRun run;
  // The count was multiplied by the factor along with the samples, so the factor is passed on to
  // recover it: at 1000, a count of 80 is stored as 80000.
  run.PointCount = PointCount(s[NPTS + kTrailerCount], static_cast<float>(factor), NPTS);
  run.peak = s[NPTS + kTrailerFirst];
  run.zero = s[NPTS + kTrailerZero];
  return run;
}

// The largest of three values as two exchanges leave it in the third place.
float Largest(float a, float b, float c) {
  // 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3.
  if (a > b) std::swap(a, b);
  if (b > c) std::swap(b, c);
  return c;
}

}  // namespace

std::string ComparisonTitle(int compareVariable) {
  std::string title = "PLOT FOR COMPARISON OF";
  if (compareVariable >= 1 && compareVariable <= kCompareVariables)
    title += kCompareWords[compareVariable - 1];
  return title;
}

ComparisonScreen LoadComparison(const Workspace& workspace, RunComparison& comparison,
                                UnitSystem units, ComparisonSeries& series, StaleRunCheck* stale) {
  const int variable = ComparedVariable(comparison.CompareVariable);
  const float factor = ChooseUnitFactors(units).Of(variable);
  // Without this an absent run would keep samples from an earlier load.
  series = {};
  // An absent run's entry stays all 0, so its curve gets no points.
  std::array<LoadedRun, kComparedRuns> runs;
  for (int i = 0; i < kComparedRuns; ++i) {
    ComparedRun& run = comparison.runs[i];
    // Only the third place may be absent. Its step and span are kept, so the span still counts for
    // the time axis below.
    if (i == kComparedRuns - 1 && IsAbsentRunName(run.CompareName)) {
      run.CompareName.clear();
      run.CompareText.clear();
      continue;
    }
    std::string note;
    runs[i] = LoadComparedRun(workspace, run.CompareName, variable, factor, series[i],
                              stale != nullptr, stale && stale->force, note);
    if (stale) stale->notes[i] = note;
  }

  ComparisonScreen screen;
  screen.CompareVariable = comparison.CompareVariable;
  screen.ZeroLineOn = variable == kVT || variable == kIC;
  screen.scale.FullScale = Largest(runs[0].peak, runs[1].peak, runs[2].peak);
  // Replaces the raw peak in place, 260 MN/m*m becoming 500, so the curves must copy the scale
  // after this call.
  ApplyFullScaleLadder(variable, screen.scale);
  const std::array<ComparedRun, kComparedRuns>& r = comparison.runs;
  screen.AxisSpan = Largest(r[0].CompareSpan, r[1].CompareSpan, r[2].CompareSpan);
  const bool ownStart = variable == kVT || variable == kLX;
  for (int i = 0; i < kComparedRuns; ++i) {
    CurveScale& c = screen.curves[i];
    c.Top = screen.scale.FullScale;
    c.Bottom = screen.scale.Bottom;
    c.Divisor = screen.scale.Divisor;
    // Voltage and inductance curves start at the value from the run's own trailer.
    c.StartValue = ownStart ? runs[i].zero : 0.0f;
    c.PointCount = runs[i].PointCount;
    c.TimeStep = r[i].CompareStep;
    c.TimeSpan = r[i].CompareSpan;
    screen.series[i] = &series[i];
    screen.legend[i] = r[i].CompareName;
  }
  return screen;
}

void DrawComparisonScreen(GraphicsScreen& g, const FrameSettings& settings,
                          const ComparisonScreen& comparison, UnitSystem units,
                          const std::string& plotTitle,
                          const std::array<std::string, 3>& plotText) {
  std::array<std::string, kVariableCount> suffixes;
  // Suffixes go by run variable, counted from 0, whereas CompareVariable counts from 1.
  suffixes[ComparedVariable(comparison.CompareVariable)] = comparison.scale.LabelSuffix;
  PlotScreen screen;
  screen.PlotSetNumber = kComparisonSet;
  screen.PlotTitle = plotTitle;
  screen.PlotText = plotText;
  screen.labels = LabelTexts(units, kComparisonSet, suffixes, comparison.CompareVariable);
  screen.legend = comparison.legend;
  screen.curves = comparison.curves;
  screen.series = comparison.series;
  screen.AxisSpan = comparison.AxisSpan;
  screen.ZeroLineOn = comparison.ZeroLineOn;
  DrawPlotScreen(g, settings, screen);
}

}  // namespace vortanx
