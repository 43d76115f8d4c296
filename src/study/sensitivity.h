// Sensitivity of a set-up: which of its values move the results most.
//
//   vortanx sensitivity NAME[.PAR] --output COLUMN[,COLUMN...] [--step PCT] [--auto-start]
//                       [--jobs N] [--csv FILE] [--chart FILE] [--dir DIR]
//
// Each of the 18 values of the set-up (all but Tolerance, TimeStep, TimeSpan and InitFactor,
// which shape the calculation) is moved down and up by PCT per cent of itself, kept inside the
// limits of the parameter entry; a value at a limit moves one way only, a value of 0 not at
// all. Every moved set is a full run (RunVariant), all of them in parallel. For each output
// column the row gives the elasticity, the relative change of the result over the relative
// change of the value (central where both sides ran normally, one-sided where only one did),
// and the results of the two runs. Rows are sorted by the magnitude of the first column's
// elasticity, largest first; rows without one come last. A run that does not end normally is
// marked in its row, never left out.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "platform/workspace.h"
#include "sim/engine.h"
#include "study/variant.h"

namespace vortanx {

// The value numbers a sensitivity study moves: 1 (VBank) to 18 (HardeningExponent).
inline constexpr int kSensitivityValues = 18;

struct SensitivitySide {
  bool ran = false;  // false: the value could not move this way (at a limit, or 0)
  float value = 0;   // the moved value, as stored
  VariantResult result;
};

struct SensitivityRow {
  int value = 1;  // the value number
  float base = 0;
  SensitivitySide low, high;
  // Per output column: the elasticity (empty when no side ran normally or the base result is
  // 0), and whether it is central (both sides) or one-sided.
  std::vector<std::optional<double>> elasticity;
  std::vector<bool> central;

  // The result of a side for an output column; empty when it did not run normally.
  std::optional<double> Result(const SensitivitySide& side, const std::string& column) const;
  // What a reader must know about the row: a side that failed or could not move ("" if none).
  std::string Note() const;
};

struct SensitivityStudy {
  std::string setName;
  std::vector<std::string> columns;  // the output columns, in the order asked
  double step = 0.05;                // the relative move
  VariantResult base;                // the base set's run
  std::vector<SensitivityRow> rows;  // sorted
  int runs = 0;                      // runs made, the base's included
};

// The moved values of `base`'s value `k` for a relative step: down and up by step x |value|,
// each kept inside the entry limits of the value and stored as a parameter file holds it;
// empty for a side on which the value cannot move.
std::pair<std::optional<float>, std::optional<float>> MovedValues(const ParameterSet& base, int k,
                                                                  double step);

// Checks a relative step for `base` before a study runs. Throws StudyUsageError naming the first
// value the step leaves unchanged as a parameter file stores it (where no limit stops it);
// returns a warning when the step is below a tenth of the set's energy balance tolerance, which
// bounds how finely the runs resolve a result, else "".
std::string CheckSensitivityStep(const ParameterSet& base, double step);

// Runs the study. The base must end normally (else the rows have no elasticities but are
// still filled). Never throws for a run's fault. Once `cancel` is set no further run starts
// (the study is then of no use).
SensitivityStudy RunSensitivity(const ParameterSet& base, const std::vector<std::string>& columns,
                                double step, const RunMethod& method, int jobs,
                                const std::atomic<bool>* cancel = nullptr);

// The study as CSV: a header line, then one line per row in order: value, base, low, high,
// low_ending, high_ending (an ending, or "limit" for a side that could not move), then for
// each column COLUMN_elasticity, COLUMN_low, COLUMN_high, and note. Empty fields for what is
// not there. Each line ends in '\n'.
std::string SensitivityCsv(const SensitivityStudy& study);

// The study as a text table for standard output.
std::string SensitivityText(const SensitivityStudy& study);

// Draws the tornado chart of a study into the bytes of the file `fileName` names (the format
// by its extension). Given by the caller, who has the drawing code; throws on a failure.
using SensitivityChartWriter =
    std::function<std::string(const SensitivityStudy& study, const std::string& fileName)>;

struct SensitivityRequest {
  std::string parameterFile;  // extension included
  std::string output;         // COLUMN[,COLUMN...]
  std::string step;           // PCT; "" for 5
  bool autoStart = false;
  ModelChoice model{};
  int jobs = 0;       // 0 for one per core
  std::string csv;    // a workspace file, or ""
  std::string chart;  // a .png, .svg or .pdf file (a plain name is in the workspace)
  SensitivityChartWriter drawChart;
};

// Runs the study, prints its table on `out` and writes the CSV and the chart (atomically),
// "wrote FILE" for each once it is in place. Returns 0. Throws StudyUsageError for bad usage,
// before anything runs; CommandFailure when the base cannot be read, its own run does not end
// normally or a file cannot be written.
int SensitivityCommand(const Workspace& workspace, const SensitivityRequest& request,
                       std::ostream& out, std::ostream& err);

}  // namespace vortanx
