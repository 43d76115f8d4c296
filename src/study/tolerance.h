// Tolerance studies: how the scatter of a real set-up spreads into the result.
//
// A study runs `samples` rows; row r is the base set with each sampled value drawn for r
// (tolerance_sampling.h), so that any row can be made again alone: the rows of a shard, of
// any number of threads and of a whole study are the same, byte for byte. A row whose sampled
// values leave the limits of the parameter entry (unless the plan takes them), or that cannot
// be stored at all, is not run: it ends as "outside limits" (kOutsideLimitsEnding) with a
// message naming the value.
// Every other row is a full run of its set (RunVariant), exactly as `vortanx run` would run a
// parameter file holding those values.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "sim/engine.h"
#include "sim/run_data.h"
#include "study/sweep.h"
#include "study/tolerance_sampling.h"
#include "study/variant.h"

namespace vortanx {

// The most samples a study takes.
inline constexpr std::uint64_t kMostToleranceSamples = 1'000'000;

struct TolerancePlan {
  ParameterSet base;
  std::vector<SampledValue> sampled;  // in the order of the CSV's columns
  std::uint64_t samples = 0;
  std::uint64_t seed = 1;
  bool autoStart = false;      // the start-factor finder for every row
  ModelChoice model{};         // the model that runs every row
  bool outsideLimits = false;  // run rows whose values leave the entry limits
};

// Throws StudyUsageError for a plan without sampled values, a value sampled twice, or a
// number of samples below 1 or above kMostToleranceSamples.
void CheckTolerancePlan(const TolerancePlan& plan);

// The value numbers of the sampled values, in order (the CSV's parameter columns).
std::vector<int> SampledValueNumbers(const TolerancePlan& plan);

// Row `row` (1 to plan.samples): its set, and why it is not run ("" when it is run).
struct ToleranceSample {
  ParameterSet set;
  std::string notRun;
};
ToleranceSample SampleOfRow(const TolerancePlan& plan, std::uint64_t row);

// Runs row `row` (or not, when it is outside the limits) and returns its CSV line (no line
// end). `scratch` is the caller's thread's own.
std::string ToleranceRowLine(const TolerancePlan& plan, std::uint64_t row, RunData& scratch);

// Row `row` of a study as it runs: its CSV line (when asked for), its ending code and the
// floats its line writes its numbers from (CsvRowNumbers), for the summary to take without
// reading the line.
struct ToleranceRow {
  std::string line;
  std::string ending;
  std::vector<float> numbers;
};
ToleranceRow ToleranceRowOf(const TolerancePlan& plan, std::uint64_t row, RunData& scratch,
                            bool withLine);

// The CSV header: "row", the sampled values' names, then the sweep's result columns.
std::string ToleranceCsvHeader(const TolerancePlan& plan);

// The identity of a study, for its shards: a digest of the base set, the distributions, the
// number of samples, the seed and the options that change results, as 16 hexadecimal digits.
std::string ToleranceIdentity(const TolerancePlan& plan);

// The threads, shard, cancel and progress of a study run, as a sweep's.
using ToleranceRunOptions = ShardRunOptions;

// Runs the shard's rows and calls `line` on the caller's thread with each row's CSV line in
// row order. Returns false when cancelled (the lines handed on are a prefix of the shard).
bool RunTolerance(const TolerancePlan& plan, const ToleranceRunOptions& options,
                  const std::function<void(std::string_view)>& line);
// The same, calling `take` with each row (its line made only `withLines`).
bool RunToleranceRows(const TolerancePlan& plan, const ToleranceRunOptions& options, bool withLines,
                      const std::function<void(ToleranceRow&)>& take);

}  // namespace vortanx
