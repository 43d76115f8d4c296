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

namespace vortanx {

inline constexpr int kMostReportRuns = 8;

// One stored run, as read back from its files.
struct ReportRun {
  ParameterSet set;  // the parameter file's values
  int points = 0;    // samples per series (NPTS)
  // Samples 1 to NPTS of each series in SI units as recorded (index 0 is step 1).
  std::array<std::vector<float>, kVariableCount> samples;
  // The trailer of each series: its first extreme record and its "Zero" value.
  std::array<float, kVariableCount> firstExtreme{}, zeroValue{};
  double plasticWork = 0;  // J, worked out again from the deformation series; NaN if it faults
  std::string note;        // "" or what the figure says of the run (its run data are stale)
  // A run of the coupled model: its bulge profile and energy ledger at the end (NAME.PRF),
  // drawn as two more panels. The plastic work is then the ledger's.
  std::optional<ProfileFile> profile;
};

// Reads run `name` of `workspace`. Throws ProgramError (53 for a missing file, 52 for a refused
// name, 62 for a short parameter file) and RunFileRefused for a damaged run data file: too few
// numbers, a trailer whose sample count is not what the file holds, or series of different
// lengths.
// Run data files older than the parameter file are refused (StaleRun) unless `force`, which
// loads them with the note.
// The run's bulge profile (SetName + ".PRF", RunFileRefused when damaged) is taken when it is
// not older than the run data: a later quasi-static run of the same set leaves the profile of
// the coupled run before it, which is not this run's.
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
