/*
 * Turns the row numbers of a tolerance plan into results. A row's values are sampled from the
 * plan's seed and the row number and laid over a copy of the base set; that set is then run as a
 * variant, or given a result saying why it did not run. Both kinds take the same path to a CSV
 * line and numbers, so a refused sample still has its row. The two run functions hand this work to
 * the sweep's in-order row runner, whose worker threads share the plan read-only.
 */
#include "study/tolerance.h"

#include <algorithm>
#include <memory>

#include "params/limits.h"
#include "params/value_names.h"
#include "platform/number_text.h"
#include "sim/worker_pool.h"
#include "study/grid.h"
#include "study/rows_in_order.h"
#include "study/shards.h"
#include "study/sweep.h"

namespace vortanx {
namespace {

// Why `set` cannot run as sampled ("" when it can).
std::string OutsideLimits(const TolerancePlan& plan, const ParameterSet& set,
                          const std::vector<std::optional<float>>& values) {
  for (std::size_t i = 0; i < plan.sampled.size(); ++i) {
    const int k = plan.sampled[i].value;
    const std::string name = kValueNames[k - 1];
    // Comes before the limits check, which dereferences the value, and holds even when the plan
    // allows values outside the limits.
    if (!values[i]) return name + " does not fit a single-precision number";
    // Names are indexed from 0 and limits by field number, so value 1 has name index 0 and field
    // 2.
    if (plan.outsideLimits || WithinLimits(k + 1, *values[i])) continue;
    const ParameterLimits& l = LimitsOfField(k + 1);
    return name + "=" + NumberItem(*values[i]) + " is outside the limits of " + l.name +
           " (Upper Limit: " + l.upperText + ", Lower Limit: " + l.lowerText + ")";
  }
  // Checked on the whole set, as either time may be sampled or come from the base, and not waived
  // by outsideLimits.
  if (!DataPointsAccepted(set.TimeSpan, set.TimeStep))
    return "TimeSpan=" + NumberItem(set.TimeSpan) + " and TimeStep=" + NumberItem(set.TimeStep) +
           " give more than " + std::to_string(kMaxDataPoints) + " data points";
  return "";
}

// The result of a row that did not run: its numbers empty but the bank's energy and the start
// factor, as a fault's.
VariantResult NotRunResult(const TolerancePlan& plan, const ToleranceSample& s) {
  VariantResult result;
  result.ending = kOutsideLimitsEnding;
  result.message = s.notRun;
  result.bankEnergyJ = BankEnergy(s.set);
  result.initFactor = s.set.InitFactor;
  result.coupled = plan.model.Coupled();
  return result;
}

}  // namespace

void CheckTolerancePlan(const TolerancePlan& plan) {
  if (plan.sampled.empty()) throw StudyUsageError("no --vary PARAM=DIST given");
  // Each value is compared with those before it. A value listed twice would be written twice into
  // the set by SampleOfRow, the later sample replacing the earlier.
  for (std::size_t i = 0; i < plan.sampled.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (plan.sampled[i].value == plan.sampled[j].value)
        throw StudyUsageError(std::string(kValueNames[plan.sampled[i].value - 1]) +
                              " is varied twice");
  if (plan.samples < 1 || plan.samples > kMostToleranceSamples)
    throw StudyUsageError("--samples needs a number from 1 to " +
                          std::to_string(kMostToleranceSamples));
}

std::vector<int> SampledValueNumbers(const TolerancePlan& plan) {
  std::vector<int> numbers;
  for (const SampledValue& s : plan.sampled) numbers.push_back(s.value);
  return numbers;
}

ToleranceSample SampleOfRow(const TolerancePlan& plan, std::uint64_t row) {
  ToleranceSample sample{plan.base, ""};
  const std::vector<std::optional<float>> values = SampleRow(plan.seed, row, plan.sampled);
  // A sample that does not fit a single leaves the base's value in the set; OutsideLimits then
  // sees the empty entry and keeps the row from running.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i]) sample.set.Value(plan.sampled[i].value) = *values[i];
  sample.notRun = OutsideLimits(plan, sample.set, values);
  return sample;
}

ToleranceRow ToleranceRowOf(const TolerancePlan& plan, std::uint64_t row, RunData& scratch,
                            bool withLine) {
  const ToleranceSample sample = SampleOfRow(plan, row);
  VariantResult result =
      sample.notRun.empty() ? RunVariant(sample.set, RunMethod(plan.autoStart, plan.model), scratch)
                            : NotRunResult(plan, sample);
  const std::vector<int> values = SampledValueNumbers(plan);
  ToleranceRow out;
  if (withLine) out.line = CsvRow(row, values, sample.set, result);
  out.numbers = CsvRowNumbers(values, sample.set, result);
  // Moved last, because the CSV line and the numbers are made from the whole result.
  out.ending = std::move(result.ending);
  return out;
}

std::string ToleranceRowLine(const TolerancePlan& plan, std::uint64_t row, RunData& scratch) {
  return ToleranceRowOf(plan, row, scratch, true).line;
}

std::string ToleranceCsvHeader(const TolerancePlan& plan) {
  return CsvHeader(SampledValueNumbers(plan), plan.model.Coupled());
}

// Digests what decides the rows, the order of the sampled values included, but not jobs or shard,
// so shards run with different thread counts still match. An option that is off leaves its bare
// separator: auto-start alone gives "|auto-start|".
std::string ToleranceIdentity(const TolerancePlan& plan) {
  std::string text = "tolerance|" + ParameterFileLine(plan.base);
  for (const SampledValue& s : plan.sampled)
    text += "|" + std::to_string(s.value) + ":" + s.distribution.Text();
  text += "|" + std::to_string(plan.samples) + "|" + std::to_string(plan.seed);
  text += plan.autoStart ? "|auto-start" : "|";
  text += plan.outsideLimits ? "|outside-limits" : "|";
  text += ModelIdentityText(plan.model);
  return IdentityDigest(text);
}

bool RunTolerance(const TolerancePlan& plan, const ToleranceRunOptions& options,
                  const std::function<void(std::string_view)>& line) {
  return RunRowsInOrder(
      plan.samples, options,
      [&](std::uint64_t row, RunData& scratch) { return ToleranceRowLine(plan, row, scratch); },
      line);
}

// Without lines, the CSV text is never built and each row's line stays empty.
bool RunToleranceRows(const TolerancePlan& plan, const ToleranceRunOptions& options, bool withLines,
                      const std::function<void(ToleranceRow&)>& take) {
  return RunRowsInOrderOf<ToleranceRow>(
      plan.samples, options,
      [&](std::uint64_t row, RunData& scratch) {
        return ToleranceRowOf(plan, row, scratch, withLines);
      },
      take);
}

}  // namespace vortanx
