// The rows of a study run in parallel and handed on in row order, whatever a row holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sim/run_data.h"
#include "sim/worker_pool.h"
#include "study/shards.h"
#include "study/sweep.h"

namespace vortanx {

// Rows are handed to workers in chunks: few enough hand-overs to keep the threads busy, small
// enough for the rows to flow in order and for every thread to get some of a small study.
inline constexpr std::uint64_t kMostChunkRows = 32;

// Runs the shard's rows of a study of `rows` rows on `options.jobs` threads, each row made by
// `make` with the worker's own scratch RunData, and calls `take` on the caller's thread with each
// row in row order. Returns false when cancelled (the rows handed on are a prefix of the shard).
template <typename Row>
bool RunRowsInOrderOf(std::uint64_t rows, const ShardRunOptions& options,
                      const std::function<Row(std::uint64_t row, RunData& scratch)>& make,
                      const std::function<void(Row& row)>& take) {
  const std::uint64_t total = ShardRows(rows, options.shardK, options.shardN);
  const std::uint64_t jobs = static_cast<std::uint64_t>(std::max(1, options.jobs));
  const std::uint64_t chunkRows = std::clamp<std::uint64_t>(total / (jobs * 4), 1, kMostChunkRows);
  const std::uint64_t chunks = (total + chunkRows - 1) / chunkRows;
  auto cancelled = [&] {
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
  };

  // Each chunk's rows are written by the worker that runs it and taken, in order, on this
  // thread; a chunk left short by a cancel ends the run.
  std::vector<std::vector<Row>> made(chunks);
  std::vector<std::unique_ptr<RunData>> scratch(PoolThreads(chunks, options.jobs));
  std::uint64_t done = 0;
  OrderedJobs pool;
  pool.count = chunks;
  pool.threads = options.jobs;
  pool.work = [&](std::size_t c, std::size_t worker) {
    if (!scratch[worker]) scratch[worker] = std::make_unique<RunData>();
    const std::uint64_t last = std::min(total, (c + 1) * chunkRows);
    for (std::uint64_t i = c * chunkRows; i < last && !cancelled(); ++i)
      made[c].push_back(make(options.shardK + i * options.shardN, *scratch[worker]));
  };
  pool.deliver = [&](std::size_t c) {
    std::vector<Row> chunk = std::move(made[c]);
    if (chunk.size() != std::min(total - c * chunkRows, chunkRows)) return false;
    for (Row& row : chunk) take(row);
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

}  // namespace vortanx
