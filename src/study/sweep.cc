/*
 * Runs many parameter sets on worker threads. RunVariants keeps all the results in memory, with
 * one scratch RunData per worker, made at its first job and reused. RunSweep turns each grid row
 * into its variant, runs it and passes its CSV line on through RunRowsInOrder. SweepIdentity
 * digests the inputs that define a sweep.
 */
#include "study/sweep.h"

#include <algorithm>
#include <memory>

#include "platform/number_text.h"
#include "sim/run_data.h"
#include "sim/worker_pool.h"
#include "study/rows_in_order.h"
#include "study/shards.h"
#include "study/variant.h"

namespace vortanx {
std::vector<int> VariedValues(const Grid& grid) {
  std::vector<int> values;
  for (const GridAxis& axis : grid.axes()) values.push_back(axis.value);
  return values;
}

std::string SweepIdentity(const ParameterSet& base, const Grid& grid, const RunMethod& method) {
  const bool autoStart = method.autoStart;
  std::string text = ParameterFileLine(base);
  for (const GridAxis& axis : grid.axes()) {
    // The order of axes and of their values goes into the text, so the same values arranged
    // otherwise give a different text to digest.
    text += "|" + std::to_string(axis.value) + ":";
    for (float v : axis.values) text += NumberItem(v) + ",";
  }
  text += autoStart ? "|auto-start" : "|";
  // Added only for a coupled model; otherwise the identity rests on the base, the axes and
  // auto-start alone.
  if (method.model.Coupled()) text += ModelIdentityText(method.model);
  return IdentityDigest(text);
}

std::vector<VariantResult> RunVariants(const std::vector<ParameterSet>& sets,
                                       const RunMethod& method, int jobs,
                                       const std::atomic<bool>* cancel) {
  std::vector<VariantResult> results(sets.size());
  std::vector<std::unique_ptr<RunData>> scratch(PoolThreads(sets.size(), jobs));
  RunJobs(sets.size(), jobs, [&](std::size_t i, std::size_t worker) {
    // After a cancel the jobs still to come return at once, and their results stay
    // default-constructed.
    if (cancel && cancel->load(std::memory_order_relaxed)) return;
    if (!scratch[worker]) scratch[worker] = std::make_unique<RunData>();
    // Stored at the set's own index, so the results follow the order of sets whichever worker ends
    // first.
    results[i] = RunVariant(sets[i], method, *scratch[worker]);
  });
  return results;
}

bool RunRowsInOrder(std::uint64_t rows, const ShardRunOptions& options,
                    const std::function<std::string(std::uint64_t row, RunData& scratch)>& rowLine,
                    const std::function<void(std::string_view)>& line) {
  return RunRowsInOrderOf<std::string>(rows, options, rowLine,
                                       [&](std::string& text) { line(text); });
}

bool RunSweep(const ParameterSet& base, const Grid& grid, const SweepOptions& options,
              const std::function<void(std::string_view)>& line) {
  const std::vector<int> varied = VariedValues(grid);
  return RunRowsInOrder(
      grid.Rows(), options,
      [&](std::uint64_t row, RunData& scratch) {
        const ParameterSet variant = grid.Variant(base, row);
        return CsvRow(row, varied, variant,
                      RunVariant(variant, RunMethod(options.autoStart, options.model), scratch));
      },
      line);
}

}  // namespace vortanx
