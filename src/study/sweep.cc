#include "study/sweep.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/number_text.h"
#include "sim/run_data.h"
#include "study/variant.h"

namespace vortanx {
namespace {

// Rows are handed to workers in chunks: few enough hand-overs to keep the threads busy, small
// enough for the lines to flow in order and for every thread to get some of a small sweep.
constexpr std::uint64_t kMostChunkRows = 32;

struct Chunk {
  std::vector<std::string> lines;
  bool done = false;
};

}  // namespace

std::uint64_t ShardRows(std::uint64_t rows, std::uint64_t shardK, std::uint64_t shardN) {
  if (rows < shardK) return 0;
  return (rows - shardK) / shardN + 1;
}

std::vector<int> VariedValues(const Grid& grid) {
  std::vector<int> values;
  for (const GridAxis& axis : grid.axes()) values.push_back(axis.value);
  return values;
}

std::string SweepIdentity(const ParameterSet& base, const Grid& grid, bool autoStart) {
  std::string text = ParameterFileLine(base);
  for (const GridAxis& axis : grid.axes()) {
    text += "|" + std::to_string(axis.value) + ":";
    for (float v : axis.values) text += NumberItem(v) + ",";
  }
  text += autoStart ? "|auto-start" : "|";
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = "0123456789abcdef"[hash & 15];
  hex[16] = 0;
  return hex;
}

std::vector<VariantResult> RunVariants(const std::vector<ParameterSet>& sets, bool autoStart,
                                       int jobs) {
  std::vector<VariantResult> results(sets.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    auto scratch = std::make_unique<RunData>();
    for (std::size_t i; (i = next++) < sets.size();)
      results[i] = RunVariant(sets[i], autoStart, *scratch);
  };
  const std::size_t threads = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(1, jobs)),
                                                      1, std::max<std::size_t>(1, sets.size()));
  std::vector<std::thread> workers;
  for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (std::thread& w : workers) w.join();
  return results;
}

bool RunSweep(const ParameterSet& base, const Grid& grid, const SweepOptions& options,
              const std::function<void(std::string_view)>& line) {
  const std::uint64_t total = ShardRows(grid.Rows(), options.shardK, options.shardN);
  const std::uint64_t jobs = static_cast<std::uint64_t>(std::max(1, options.jobs));
  const std::uint64_t chunkRows = std::clamp<std::uint64_t>(total / (jobs * 4), 1, kMostChunkRows);
  const std::uint64_t chunks = (total + chunkRows - 1) / chunkRows;
  const std::vector<int> varied = VariedValues(grid);
  auto cancelled = [&] {
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
  };

  std::mutex mutex;
  std::condition_variable chunkDone;
  std::vector<std::unique_ptr<Chunk>> ready(chunks);
  std::atomic<std::uint64_t> nextChunk{0};
  std::atomic<bool> stop{false};

  auto work = [&] {
    auto scratch = std::make_unique<RunData>();
    for (std::uint64_t c; !stop.load(std::memory_order_relaxed) && (c = nextChunk++) < chunks;) {
      auto chunk = std::make_unique<Chunk>();
      const std::uint64_t first = c * chunkRows;
      const std::uint64_t last = std::min(total, first + chunkRows);
      for (std::uint64_t i = first; i < last; ++i) {
        if (cancelled()) {
          stop = true;
          break;
        }
        const std::uint64_t row = options.shardK + i * options.shardN;
        const ParameterSet variant = grid.Variant(base, row);
        chunk->lines.push_back(
            CsvRow(row, varied, variant, RunVariant(variant, options.autoStart, *scratch)));
      }
      std::lock_guard lock(mutex);
      chunk->done = true;
      ready[c] = std::move(chunk);
      chunkDone.notify_all();
    }
    std::lock_guard lock(mutex);
    chunkDone.notify_all();
  };

  const std::uint64_t threads = std::max<std::uint64_t>(1, std::min(jobs, chunks));
  std::vector<std::thread> workers;
  for (std::uint64_t t = 0; t < threads; ++t) workers.emplace_back(work);

  bool complete = true;
  std::uint64_t done = 0;
  for (std::uint64_t c = 0; c < chunks; ++c) {
    std::unique_ptr<Chunk> chunk;
    {
      std::unique_lock lock(mutex);
      while (!ready[c]) {
        if (cancelled()) stop = true;
        if (stop) break;
        chunkDone.wait_for(lock, std::chrono::milliseconds(100));
        if (options.progress && !ready[c]) {
          lock.unlock();
          options.progress(done, total);
          lock.lock();
        }
      }
      chunk = std::move(ready[c]);
    }
    if (!chunk || chunk->lines.size() != std::min(total - c * chunkRows, chunkRows)) {
      complete = false;
      stop = true;
      break;
    }
    for (const std::string& text : chunk->lines) line(text);
    done += chunk->lines.size();
    if (options.progress) options.progress(done, total);
  }
  stop = true;
  for (std::thread& w : workers) w.join();
  return complete;
}

}  // namespace vortanx
