// The comparison plot: one variable of two or three stored runs on one screen, with a common
// value scale and a common time axis.
//
// Each compared run's file of that variable is loaded with the variable's display factor; the
// largest of the runs' peaks goes through the variable's full-scale ladder, and the longest
// run's span becomes the time axis, so a shorter run ends left of the plot's right edge. A
// third run whose name begins with "DUMMY" is absent: nothing is read for it, and its curve
// is the start point alone, at the value 0 of the common scale.
//
// Plain functions over records, like the run-variable plot sets: the screen is drawn with the
// frame of plot_frame.h (set number kComparisonSet) and the curves of plot_curves.h.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/graphics/graphics_screen.h"
#include "platform/workspace.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"
#include "plot/plot_set.h"
#include "plot/run_comparison_file.h"
#include "sim/run_data.h"

namespace vortanx {

// The run variable (kVT .. kLX) of CompareVariable 1 to 6.
// REQUIRES: 1 <= compareVariable <= kCompareVariables.
inline constexpr int ComparedVariable(int compareVariable) { return compareVariable - 1; }

// The series of the three compared runs (element k holds item k of the run's file).
using ComparisonSeries = std::array<RunData::Series, kComparedRuns>;

// Everything one comparison screen shows, ready for drawing.
struct ComparisonScreen {
  int CompareVariable = kDefaultCompareVariable;
  bool ZeroLineOn = false;           // VT and IC
  std::array<CurveScale, 3> curves;  // curve i: run i
  std::array<const RunData::Series*, 3> series{};
  VariableScale scale;                // the compared variable's common scale
  std::array<std::string, 3> legend;  // CompareName 1 to 3
  float AxisSpan = 0;                 // the longest CompareSpan
};

// The title line of a comparison of variable 1 to 6 ("PLOT FOR COMPARISON OF PRESSURE" for 3;
// any other value adds no word): what the comparison text dialog offers as PlotTitle.
std::string ComparisonTitle(int compareVariable);

// Loads the compared variable's run data file of each run of `comparison` into `series` (all
// three re-created empty first) and derives the common scale, the time axis and the three
// curves. An absent third run gets CompareName and CompareText "" in `comparison`. Throws
// ProgramError 53 naming a missing file and RunFileRefused for a damaged one.
// REQUIRES: comparison.CompareVariable is 1 to 6 (ReadRunComparison ensures it).
// With `stale` given, each run's parameter file (CompareName + ".PAR") must not be newer than
// its run data files (StaleRun) unless stale->force, which loads it with its note in
// stale->notes.
struct StaleRunCheck {
  bool force = false;
  std::array<std::string, 3> notes;  // out: "" or each run's note
};
ComparisonScreen LoadComparison(const Workspace& workspace, RunComparison& comparison,
                                UnitSystem units, ComparisonSeries& series,
                                StaleRunCheck* stale = nullptr);

// Draws the frame (with `plotTitle` and `plotText` as its text rows) and the curves.
void DrawComparisonScreen(GraphicsScreen& screen, const FrameSettings& settings,
                          const ComparisonScreen& comparison, UnitSystem units,
                          const std::string& plotTitle, const std::array<std::string, 3>& plotText);

}  // namespace vortanx
