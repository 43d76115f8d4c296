// A parameter sweep: every row of a grid run as a variant of a base set, in parallel, its CSV
// lines handed on in row order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "sim/run_data.h"
#include "study/grid.h"
#include "study/variant.h"

namespace vortanx {

// How the rows of a shard run: the worker threads, the shard, a cancel and progress.
struct ShardRunOptions {
  int jobs = 1;                          // threads that run rows
  std::uint64_t shardK = 1, shardN = 1;  // runs the rows r with (r - 1) mod N = K - 1
  // Set from anywhere (a signal handler) to stop: no row is started after it is seen.
  const std::atomic<bool>* cancel = nullptr;
  // Called on the caller's thread now and then while rows run: rows done, rows of the shard.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

struct SweepOptions : ShardRunOptions {
  bool autoStart = false;  // the start-factor finder for every variant
  ModelChoice model{};     // the model that runs every variant
};

// Runs the shard's rows of a study of `rows` rows on `options.jobs` threads, each row's CSV line
// made by `rowLine` with the worker's own scratch RunData, and calls `line` on the caller's
// thread with each line in row order. Returns false when cancelled (the lines handed on are a
// prefix of the shard).
bool RunRowsInOrder(std::uint64_t rows, const ShardRunOptions& options,
                    const std::function<std::string(std::uint64_t row, RunData& scratch)>& rowLine,
                    const std::function<void(std::string_view)>& line);

// Runs the shard's rows of `grid` over `base` and calls `line` on the caller's thread with
// each row's CSV line (no line end), in row order, as soon as the rows before it are done.
// Returns false when cancelled (the lines handed on so far are a prefix of the shard).
bool RunSweep(const ParameterSet& base, const Grid& grid, const SweepOptions& options,
              const std::function<void(std::string_view)>& line);

// Runs every set of `sets` as a variant (RunVariant) on up to `jobs` threads and returns the
// results in the order of `sets`, whatever `jobs` is. Once `cancel` is set, no further set is
// started: the results of those not run stay empty (VariantResult{}).
std::vector<VariantResult> RunVariants(const std::vector<ParameterSet>& sets,
                                       const RunMethod& method, int jobs,
                                       const std::atomic<bool>* cancel = nullptr);

// The value numbers of the grid's axes, in order (the CSV's parameter columns).
std::vector<int> VariedValues(const Grid& grid);

// The identity of a sweep, for its shards: a digest of the base set, the grid and the
// start-factor finder's use, as 16 hexadecimal digits.
std::string SweepIdentity(const ParameterSet& base, const Grid& grid, const RunMethod& method);

}  // namespace vortanx
