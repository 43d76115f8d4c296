// A plot set of a stored run, ready for drawing: the unit factors of the plot's units, the
// full-scale ladders that turn each variable's recorded peak into an axis scale, the bank line,
// and loading one plot set's three run data files into its curves.
//
// Plain functions over records, so tables can test them without a screen; the frame and the
// curves are drawn by plot_frame.h and plot_curves.h.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "params/entry_units.h"
#include "platform/workspace.h"
#include "sim/run_data.h"
#include "sim/run_data_file.h"
#include "sim/run_loader.h"

namespace vortanx {

// The three variables of each run-variable plot set 1 to 4 (index set - 1), curve 1 first.
inline constexpr std::array<std::array<int, 3>, 4> kPlotSetVariables = {
    {{kVT, kIC, kPR}, {kIC, kPR, kVL}, {kPR, kVL, kDX}, {kVL, kDX, kLX}}};

// The unit system a plot is drawn in, from a PlotUnits or Units text: "SI", "MKS" or "English"
// (exact texts). Any other text, "" included, is taken as SI, so a foreign setting never leaves
// the factors at zero.
UnitSystem PlotUnitSystem(std::string_view plotUnits);

// Display factors from SI to the plot's units.
struct UnitFactors {
  float PressureFactor = 0;
  float VelocityFactor = 0;
  float DeformationFactor = 0;
  float InductanceFactor = 0;
  // The factor of one variable (1 for VT and IC).
  float Of(int variable) const;
};
UnitFactors ChooseUnitFactors(UnitSystem units);

// The axis scale of one variable.
struct VariableScale {
  float FullScale = 0;
  float Bottom = 0;
  float Divisor = 1;
  std::string LabelSuffix;
  float StartValue = 0;
  int PointCount = 0;
};

// The sample count of a trailer item that was multiplied by `factor` when read: item / factor
// rounded half to even, held to 0..`limit` (a count outside it, or not a number, points past
// the samples the file holds).
int PointCount(float item, float factor, int limit);

// The full-scale ladder of one variable: the first band holding FullScale (both ends
// included) sets FullScale, Divisor and LabelSuffix; no band leaves the peak. VT and IC then
// take Bottom = -FullScale, the others Bottom = 0.
void ApplyFullScaleLadder(int variable, VariableScale& scale);

// The first plot text line: "100uF Bank @  5000v  -   1.25KJoules" for 100 uF and 5000 V.
std::string BankLine(float cBank, float vBank);

// What one curve of a screen is drawn with.
struct CurveScale {
  float Top = 0;
  float Bottom = 0;
  float Divisor = 1;
  float StartValue = 0;
  int PointCount = 0;
  float TimeStep = 0;
  float TimeSpan = 0;
};

// The set number of a comparison screen.
inline constexpr int kComparisonSet = 5;

// The title, the three axis labels (label 1 at the far left) and the time label.
struct PlotLabels {
  std::string title;  // sets 1 to 4; empty for a comparison (its title comes from its dialog)
  std::array<std::string, 3> axis;
  std::string time;
};

// Everything one plot screen shows, run-variable or comparison: the frame with its texts and
// scales, and the curves drawn in it (plot_curves.h).
struct PlotScreen {
  int PlotSetNumber = 1;  // 1 to 4, or kComparisonSet
  std::string PlotTitle;
  std::array<std::string, 3> PlotText;
  PlotLabels labels;  // axis and time labels (labels.title is not drawn: PlotTitle is)
  std::array<std::string, 3> legend;
  std::array<CurveScale, 3> curves;
  std::array<const RunData::Series*, 3> series{};  // null: that curve is not drawn
  float AxisSpan = 0;
  bool ZeroLineOn = false;
};

// Stores the items of run data file `fileName` as elements 1, 2, ... of `s`, each multiplied by
// the display factor `factor` and rounded once to a single. Throws RunFileRefused naming the
// file and line of a value too large for a single.
// REQUIRES: items.size() < kRunDataSize (RunFiles::ItemsOf ensures it).
void StoreDisplayValues(std::span<const double> items, double factor, const std::string& fileName,
                        RunData::Series& s);

// Loads plot set `set` (1 to 4) of run `runName` into the set's three series of `data` (the
// other three keep what they hold) and derives the set's scales, curves, labels in `units`,
// legend and title (PlotTitle; the caller fills PlotText). Throws ProgramError 53 for a missing
// file and RunFileRefused for a damaged one; with `parameterFile` given, StaleRun for run data
// older than it.
PlotScreen LoadPlotSet(const Workspace& workspace, const std::string& runName, int set,
                       UnitSystem units, float timeStep, float timeSpan, RunData& data,
                       const std::string& parameterFile = "");
// The same from a run loaded once (LoadRun with the set's variables required, e.g.
// PlotSetsVariables), for drawing several sets of one run.
PlotScreen LoadPlotSet(const RunFiles& run, int set, UnitSystem units, float timeStep,
                       float timeSpan, RunData& data);
// The variables of plot sets `sets` (1 to 4), each once, in the order the sets name them.
std::vector<int> PlotSetsVariables(const std::vector<int>& sets);

}  // namespace vortanx
