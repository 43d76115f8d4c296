#include "study/sweep.h"

#include <algorithm>
#include <memory>

#include "platform/number_text.h"
#include "sim/run_data.h"
#include "sim/worker_pool.h"
#include "study/shards.h"
#include "study/variant.h"

namespace vortanx {
namespace {

// Rows are handed to workers in chunks: few enough hand-overs to keep the threads busy, small
// enough for the lines to flow in order and for every thread to get some of a small sweep.
constexpr std::uint64_t kMostChunkRows = 32;

}  // namespace

std::vector<int> VariedValues(const Grid& grid) {
  std::vector<int> values;
  for (const GridAxis& axis : grid.axes()) values.push_back(axis.value);
  return values;
}

std::string SweepIdentity(const ParameterSet& base, const Grid& grid, const RunMethod& method) {
  const bool autoStart = method.autoStart;
  std::string text = ParameterFileLine(base);
  for (const GridAxis& axis : grid.axes()) {
    text += "|" + std::to_string(axis.value) + ":";
    for (float v : axis.values) text += NumberItem(v) + ",";
  }
  text += autoStart ? "|auto-start" : "|";
  if (method.model.Coupled()) text += ModelIdentityText(method.model);
  return IdentityDigest(text);
}

std::vector<VariantResult> RunVariants(const std::vector<ParameterSet>& sets,
                                       const RunMethod& method, int jobs,
                                       const std::atomic<bool>* cancel) {
  std::vector<VariantResult> results(sets.size());
  std::vector<std::unique_ptr<RunData>> scratch(PoolThreads(sets.size(), jobs));
  RunJobs(sets.size(), jobs, [&](std::size_t i, std::size_t worker) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return;
    if (!scratch[worker]) scratch[worker] = std::make_unique<RunData>();
    results[i] = RunVariant(sets[i], method, *scratch[worker]);
  });
  return results;
}

bool RunRowsInOrder(std::uint64_t rows, const ShardRunOptions& options,
                    const std::function<std::string(std::uint64_t row, RunData& scratch)>& rowLine,
                    const std::function<void(std::string_view)>& line) {
  const std::uint64_t total = ShardRows(rows, options.shardK, options.shardN);
  const std::uint64_t jobs = static_cast<std::uint64_t>(std::max(1, options.jobs));
  const std::uint64_t chunkRows = std::clamp<std::uint64_t>(total / (jobs * 4), 1, kMostChunkRows);
  const std::uint64_t chunks = (total + chunkRows - 1) / chunkRows;
  auto cancelled = [&] {
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
  };

  // Each chunk's lines are written by the worker that runs it and taken, in order, on this
  // thread; a chunk left short by a cancel ends the run.
  std::vector<std::vector<std::string>> lines(chunks);
  std::vector<std::unique_ptr<RunData>> scratch(PoolThreads(chunks, options.jobs));
  std::uint64_t done = 0;
  OrderedJobs pool;
  pool.count = chunks;
  pool.threads = options.jobs;
  pool.work = [&](std::size_t c, std::size_t worker) {
    if (!scratch[worker]) scratch[worker] = std::make_unique<RunData>();
    const std::uint64_t last = std::min(total, (c + 1) * chunkRows);
    for (std::uint64_t i = c * chunkRows; i < last && !cancelled(); ++i)
      lines[c].push_back(rowLine(options.shardK + i * options.shardN, *scratch[worker]));
  };
  pool.deliver = [&](std::size_t c) {
    std::vector<std::string> chunk = std::move(lines[c]);
    if (chunk.size() != std::min(total - c * chunkRows, chunkRows)) return false;
    for (const std::string& text : chunk) line(text);
    done += chunk.size();
    if (options.progress) options.progress(done, total);
    return true;
  };
  pool.waiting = [&] {
    if (cancelled()) return false;
    if (options.progress) options.progress(done, total);
    return true;
  };
  return RunInOrder(pool);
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
