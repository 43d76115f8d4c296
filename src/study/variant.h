// One variant of a design study: a parameter set run in the process, and its result as the
// columns of the sweep CSV.
//
// RunVariant is the one call that sweeps, target searches and sensitivity studies make for
// each set they try: it runs the set exactly as `vortanx run` without --display would run its
// parameter file (with the start-factor finder when asked), and never throws for a fault of
// the calculation: that is a result with ending kFault. Thread-safe; each thread passes its
// own scratch RunData.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "sim/engine.h"
#include "sim/run_data.h"
#include "sim/simulation.h"

namespace vortanx {

// The codes of the CSV's `ending` column, stable for scripts and plain to a reader. The end of
// the time span is one code whether or not the progress bar said the deformation was not
// complete (the message tells).
inline constexpr std::string_view kEndOfSpan = "end-of-span";
inline constexpr std::string_view kDeformationComplete = "deformation-complete";
inline constexpr std::string_view kNoConvergence = "no-convergence";
inline constexpr std::string_view kTubeSplits = "splits";  // the coupled model's forming limit
inline constexpr std::string_view kFault = "fault";        // the run stopped on a fault (message)
// A tolerance study's row that was not run because a sampled value left its limits (or the row
// would have more data points than a run holds); its words are "outside limits".
inline constexpr std::string_view kOutsideLimitsEnding = "outside-limits";

// True for the endings of the model's own calculation: end of time span and deformation
// complete.
inline bool NormalEnding(std::string_view code) {
  return code == kEndOfSpan || code == kDeformationComplete || code == kTubeSplits;
}

struct VariantResult {
  std::string ending;       // one of the codes above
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
  // The coupled model's rows only: the model's name and the largest hoop strain (NaN for the
  // quasi-static model).
  bool coupled = false;
  double strainMax = std::numeric_limits<double>::quiet_NaN();

  // True for the endings of the model's own calculation (NormalEnding).
  bool Normal() const { return NormalEnding(ending); }
};

// The ending code of a run that ended as the model ends (one of the codes above).
const char* EndingName(RunEnding ending);

// The words of an ending code for people ("end of time span", "outside limits", ...); the
// codes of older sweep files ("span", "span-bar", "complete", "noconv") too. A text that is no
// code comes back as it is.
std::string EndingWords(std::string_view code);

// True for the codes of a run that gave no result: no convergence or a fault (the older
// "noconv" too).
bool FailedEnding(std::string_view code);

// How a study runs each of its sets: the model, and for the quasi-static model whether the
// start-factor finder picks InitFactor. A plain bool is the quasi-static model with or without
// the finder.
struct RunMethod {
  bool autoStart = false;
  ModelChoice model{};
  RunMethod() = default;
  RunMethod(bool autoStart) : autoStart(autoStart) {}  // NOLINT(google-explicit-constructor)
  RunMethod(bool autoStart, ModelChoice model) : autoStart(autoStart), model(std::move(model)) {}
};

// Runs `set` in memory with `method`. `scratch` holds the series of the run afterwards, and
// `coupledRun` (when given) the whole record of a coupled run: its bulge profile and ledgers
// (left empty for the quasi-static model and a fault).
VariantResult RunVariant(const ParameterSet& set, const RunMethod& method, RunData& scratch,
                         std::optional<coupled::Result>* coupledRun = nullptr);

// The text that tells a study's model and its options apart in the study's identity ("" for
// the quasi-static model, so its identities stay as they were).
std::string ModelIdentityText(const ModelChoice& model);

// The columns a coupled study's CSV has after kResultColumns: "model" and "strain_max".
extern const std::vector<std::string_view> kCoupledColumns;

// The result columns of the CSV, in order (after "row" and the varied values).
extern const std::vector<std::string_view> kResultColumns;

// The numeric result columns: kResultColumns after "ending" and "message". A study of the
// coupled model also has "strain_max", which targets and outputs may name.
const std::vector<std::string_view>& NumericResultColumns();
// Their names for a message: "points, end_time_us, ...".
std::string NumericResultColumnList();

// The coupled model's largest hoop strain, a result column of its studies' rows.
inline constexpr std::string_view kStrainMaxColumn = "strain_max";
// True for a column a target or an output may name: a numeric result column or strain_max.
bool KnownResultColumn(std::string_view column);

// The CSV's header line: "row", the varied values' names, the result columns (and for a study
// of the coupled model, kCoupledColumns).
std::string CsvHeader(const std::vector<int>& variedValues, bool coupled);

// The bank's energy 1/2 C V^2 of `set`, in joules.
float BankEnergy(const ParameterSet& set);

// The value of a numeric result column by its name ("points", "deformation_mm", ...); empty
// for an unknown name, a fault or a row not run (whose numbers are not results).
std::optional<double> ResultColumn(const VariantResult& result, std::string_view column);

// The CSV header: "row", the names of the varied values, then kResultColumns.
std::string CsvHeader(const std::vector<int>& variedValues);
// One CSV row: row number, the varied values of `set` as value texts (as a parameter file
// writes them), then the result; numbers as the shortest text that reads back to the same
// single, texts quoted where CSV needs it. Fault rows and rows not run (kOutsideLimitsEnding)
// leave the run's numbers empty. No line end.
std::string CsvRow(unsigned long long row, const std::vector<int>& variedValues,
                   const ParameterSet& set, const VariantResult& result);
// The floats CsvRow writes its row's numbers from: the varied values, then the numeric result
// columns (NumericResultColumns(), and for a coupled row strain_max), NaN for an empty field.
std::vector<float> CsvRowNumbers(const std::vector<int>& variedValues, const ParameterSet& set,
                                 const VariantResult& result);

}  // namespace vortanx
