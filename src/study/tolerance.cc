#include "study/tolerance.h"

#include <algorithm>
#include <memory>

#include "params/limits.h"
#include "params/value_names.h"
#include "platform/number_text.h"
#include "study/grid.h"
#include "study/sweep.h"

namespace vortanx {
namespace {

// Rows are run in batches: each batch on every thread, its lines handed on in order before
// the next starts, so that progress and a cancel are seen between batches.
constexpr std::uint64_t kBatchRowsPerJob = 32;

// Why `set` cannot run as sampled ("" when it can).
std::string OutsideLimits(const TolerancePlan& plan, const ParameterSet& set,
                          const std::vector<std::optional<float>>& values) {
  for (std::size_t i = 0; i < plan.sampled.size(); ++i) {
    const int k = plan.sampled[i].value;
    const std::string name = kValueNames[k - 1];
    if (!values[i]) return name + " does not fit a single-precision number";
    if (plan.outsideLimits || WithinLimits(k + 1, *values[i])) continue;
    const ParameterLimits& l = LimitsOfField(k + 1);
    return name + "=" + NumberItem(*values[i]) + " is outside the limits of " + l.name +
           " (Upper Limit: " + l.upperText + ", Lower Limit: " + l.lowerText + ")";
  }
  if (!DataPointsAccepted(set.TimeSpan, set.TimeStep))
    return "TimeSpan=" + NumberItem(set.TimeSpan) + " and TimeStep=" + NumberItem(set.TimeStep) +
           " give more than " + std::to_string(kMaxDataPoints) + " data points";
  return "";
}

// The CSV line of a row that did not run: the sweep's line of a fault, its numbers empty, with
// the ending put in.
std::string NotRunLine(const TolerancePlan& plan, std::uint64_t row, const ToleranceSample& s) {
  VariantResult result;
  result.ending = "fault";
  result.message = s.notRun;
  const double C = double(s.set.CBank) * 1e-6;
  result.bank_energy_J = static_cast<float>(0.5 * C * double(s.set.VBank) * double(s.set.VBank));
  result.init_factor = s.set.InitFactor;
  std::string line = CsvRow(row, SampledValueNumbers(plan), s.set, result);
  // The ending is the field after the row number and the sampled values (none holds a comma).
  std::size_t at = 0;
  for (std::size_t i = 0; i <= plan.sampled.size(); ++i) at = line.find(',', at) + 1;
  line.replace(at, 5, kOutsideLimitsEnding);
  return line;
}

// The lines of the rows `rows`, run on up to `jobs` threads, in order.
std::vector<std::string> RunRows(const TolerancePlan& plan, const std::vector<std::uint64_t>& rows,
                                 int jobs) {
  std::vector<std::string> lines(rows.size());
  std::vector<ParameterSet> sets;
  std::vector<std::size_t> runIndex;
  const std::vector<int> values = SampledValueNumbers(plan);
  std::vector<ToleranceSample> samples;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    samples.push_back(SampleOfRow(plan, rows[i]));
    if (samples.back().notRun.empty()) {
      sets.push_back(samples.back().set);
      runIndex.push_back(i);
    } else {
      lines[i] = NotRunLine(plan, rows[i], samples.back());
    }
  }
  const std::vector<VariantResult> results = RunVariants(sets, plan.autoStart, jobs);
  for (std::size_t j = 0; j < results.size(); ++j) {
    const std::size_t i = runIndex[j];
    lines[i] = CsvRow(rows[i], values, sets[j], results[j]);
  }
  return lines;
}

}  // namespace

void CheckTolerancePlan(const TolerancePlan& plan) {
  if (plan.sampled.empty()) throw StudyUsageError("no --vary PARAM=DIST given");
  for (std::size_t i = 0; i < plan.sampled.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (plan.sampled[i].value == plan.sampled[j].value)
        throw StudyUsageError(std::string(kValueNames[plan.sampled[i].value - 1]) +
                              " is varied twice");
  if (plan.samples < 1 || plan.samples > kMostSamples)
    throw StudyUsageError("--samples needs a number from 1 to " + std::to_string(kMostSamples));
}

std::vector<int> SampledValueNumbers(const TolerancePlan& plan) {
  std::vector<int> numbers;
  for (const SampledValue& s : plan.sampled) numbers.push_back(s.value);
  return numbers;
}

ToleranceSample SampleOfRow(const TolerancePlan& plan, std::uint64_t row) {
  ToleranceSample sample{plan.base, ""};
  const std::vector<std::optional<float>> values = SampleRow(plan.seed, row, plan.sampled);
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i]) sample.set.Value(plan.sampled[i].value) = *values[i];
  sample.notRun = OutsideLimits(plan, sample.set, values);
  return sample;
}

std::string ToleranceRowLine(const TolerancePlan& plan, std::uint64_t row, RunData& scratch) {
  const ToleranceSample sample = SampleOfRow(plan, row);
  if (!sample.notRun.empty()) return NotRunLine(plan, row, sample);
  return CsvRow(row, SampledValueNumbers(plan), sample.set,
                RunVariant(sample.set, plan.autoStart, scratch));
}

std::string ToleranceCsvHeader(const TolerancePlan& plan) {
  return CsvHeader(SampledValueNumbers(plan));
}

std::string ToleranceIdentity(const TolerancePlan& plan) {
  std::string text = "tolerance|" + ParameterFileLine(plan.base);
  for (const SampledValue& s : plan.sampled)
    text += "|" + std::to_string(s.value) + ":" + s.distribution.Text();
  text += "|" + std::to_string(plan.samples) + "|" + std::to_string(plan.seed);
  text += plan.autoStart ? "|auto-start" : "|";
  text += plan.outsideLimits ? "|outside-limits" : "|";
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = "0123456789abcdef"[hash & 15];
  hex[16] = 0;
  return hex;
}

bool RunTolerance(const TolerancePlan& plan, const ToleranceRunOptions& options,
                  const std::function<void(std::string_view)>& line) {
  const std::uint64_t total = ShardRows(plan.samples, options.shardK, options.shardN);
  const int jobs = std::max(1, options.jobs);
  const std::uint64_t batch = kBatchRowsPerJob * static_cast<std::uint64_t>(jobs);
  std::uint64_t done = 0;
  while (done < total) {
    if (options.cancel && options.cancel->load(std::memory_order_relaxed)) return false;
    std::vector<std::uint64_t> rows;
    for (std::uint64_t i = done; i < std::min(total, done + batch); ++i)
      rows.push_back(options.shardK + i * options.shardN);
    for (const std::string& text : RunRows(plan, rows, jobs)) line(text);
    done += rows.size();
    if (options.progress) options.progress(done, total);
  }
  return true;
}

}  // namespace vortanx
