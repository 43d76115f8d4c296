// One variant of a design study: a parameter set run in the process, and its result as the
// columns of the sweep CSV.
//
// RunVariant is the one call that sweeps, target searches and sensitivity studies make for
// each set they try: it runs the set exactly as `vortanx run` without --display would run its
// parameter file (with the start-factor finder when asked), and never throws for a fault of
// the calculation: that is a result with ending "fault". Thread-safe; each thread passes its
// own scratch RunData.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "sim/run_data.h"
#include "sim/simulation.h"

namespace vortanx {

struct VariantResult {
  std::string ending;       // "span", "span-bar", "complete", "noconv" or "fault"
  std::string message;      // the run's end message or the fault's text
  int points = 0;           // accepted time steps
  float endTimeUs = 0;      // time of the last accepted step
  float deformationMm = 0;  // last DX
  float currentPeakKA = 0;  // first maxima, as the run data trailers hold them
  float pressurePeakMPa = 0;
  float velocityPeakMPerS = 0;
  float bankEnergyJ = 0;    // 1/2 C V^2
  float plasticWorkJ = 0;   // the run's total plastic work WDXT
  float efficiencyPct = 0;  // plastic work over bank energy (0 for a bank of no energy)
  float initFactor = 0;     // the InitFactor the run used

  // True for the endings of the model's own calculation: end of span (either way) and
  // deformation complete.
  bool Normal() const { return ending == "span" || ending == "span-bar" || ending == "complete"; }
};

// The CSV's `ending` text of a run that ended as the model ends ("span", "span-bar", "complete",
// "noconv").
const char* EndingName(RunEnding ending);

// Runs `set` in memory; with `autoStart` through the start-factor finder. `scratch` holds the
// series of the run afterwards.
VariantResult RunVariant(const ParameterSet& set, bool autoStart, RunData& scratch);

// The result columns of the CSV, in order (after "row" and the varied values).
extern const std::vector<std::string_view> kResultColumns;

// The value of a numeric result column by its name ("points", "deformation_mm", ...); empty
// for an unknown name or a fault (whose numbers are not results).
std::optional<double> ResultColumn(const VariantResult& result, std::string_view column);

// The CSV header: "row", the names of the varied values, then kResultColumns.
std::string CsvHeader(const std::vector<int>& variedValues);
// One CSV row: row number, the varied values of `set` as value texts (as a parameter file
// writes them), then the result; numbers as the shortest text that reads back to the same
// single, texts quoted where CSV needs it. Fault rows leave the run's numbers empty. No line end.
std::string CsvRow(unsigned long long row, const std::vector<int>& variedValues,
                   const ParameterSet& set, const VariantResult& result);

}  // namespace vortanx
