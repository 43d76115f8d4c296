// Run report figures: the six recorded series of one stored run, or of 2 to 8 runs overlaid,
// with a table of each run's figures.
//
// A run is found as the plot command finds it: its parameter file (NAME, ".PAR" added when the
// name has no extension) names the run data files through its SetName. The series are shown
// against time in microseconds in the chosen unit system; every scale comes from the whole
// series (minimum and maximum with a margin), so a late peak is never cut off.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/entry_units.h"
#include "params/parameter_set.h"
#include "platform/workspace.h"
#include "report/canvas.h"
#include "sim/coupled/coupled_run.h"
#include "sim/run_data_file.h"
#include "sim/run_loader.h"

namespace vortanx {

inline constexpr int kMostReportRuns = 8;

// One stored run, as read back from its files (LoadStoredRun), with its plastic work.
struct ReportRun : StoredRun {
  // J, worked out again from the deformation series (NaN if it faults); a coupled run's is its
  // ledger's.
  double plasticWork = 0;
};

// Reads run `name` of `workspace` as LoadStoredRun does, and works out its plastic work.
ReportRun LoadReportRun(const Workspace& workspace, std::string_view name, bool force = false);

// The total plastic work of a run, J: the engine's plastic work of every accepted step,
// evaluated again from the recorded deformations. Throws ProgramError for a set whose model
// faults.
double ReplayPlasticWork(const ParameterSet& set, const std::vector<float>& deformation);

// How one recorded variable is shown: its name, unit and factor from SI.
struct Quantity {
  std::string name;  // "Coil current"
  std::string unit;  // "kA"
  double factor;     // shown = recorded x factor
  std::string Title() const { return name + " (" + unit + ")"; }
};
Quantity QuantityOf(int variable, UnitSystem units);

// The figures of the table: label and one text per run.
std::vector<std::vector<std::string>> RunFigureRows(const std::vector<ReportRun>& runs,
                                                    UnitSystem units);

// A number with `digits` significant digits, plain where it reads well ("45.21", "0.002341",
// "12500"), else in exponent form ("1.234e-07"); "-" for NaN.
std::string FigureText(double value, int digits = 4);

struct FigureSize {
  double width = 1400, height = 1000;
};

// The report figure of `runs` (1 to kMostReportRuns) as the bytes of a file in `format`: six
// panels of the series in two rows, and when a run has a bulge profile a third row of two
// more, the profiles along the tube and the energy ledgers at the end. Throws DrawingError
// when cairo or the font fails.
std::string DrawRunReport(const std::vector<ReportRun>& runs, UnitSystem units, ImageFormat format,
                          FigureSize size);

}  // namespace vortanx
