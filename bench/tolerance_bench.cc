// Speed of tolerance studies on the shipped set: samples per second and core on one thread and
// on every core (with the parallel efficiency), and a study of 100,000 samples on every core,
// its summary included. The study is the README's: four values scattered, all normal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "params/default_set.h"
#include "sim/worker_pool.h"
#include "study/tolerance.h"
#include "study/tolerance_summary.h"

namespace vortanx {
namespace {

TolerancePlan ShippedPlan(std::uint64_t samples) {
  TolerancePlan plan;
  plan.base = DefaultParameterSet();
  for (const char* option : {"VBank=normal:5000:1%", "CBank=normal:100:5%",
                             "Thickness=normal:.001:3%", "Strength=normal:2e8:8%"})
    plan.sampled.push_back(ParseSampledValue(option));
  plan.samples = samples;
  return plan;
}

// Runs the study and builds its summary from its rows, as the command does; returns seconds.
double StudySeconds(int jobs, std::uint64_t samples) {
  const TolerancePlan plan = ShippedPlan(samples);
  ToleranceRunOptions options;
  options.jobs = jobs;
  const auto start = std::chrono::steady_clock::now();
  ToleranceTable table(ToleranceCsvHeader(plan));
  table.Reserve(samples);
  RunToleranceRows(plan, options, false,
                   [&](ToleranceRow& row) { table.AddRow(row.ending, row.numbers); });
  benchmark::DoNotOptimize(SummariseTolerance(table, std::nullopt, jobs));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arg: threads (0 for every core). Counters: samples per second per core and, on more than
// one core, the parallel efficiency (per-core rate over the one-core rate).
void BM_ToleranceSamples(benchmark::State& state) {
  const int jobs = state.range(0) == 0 ? DefaultJobs() : static_cast<int>(state.range(0));
  const std::uint64_t samples = 256 * static_cast<std::uint64_t>(jobs);
  const double oneCore = 256 / StudySeconds(1, 256);
  double perCore = 0;
  for (auto _ : state) {
    const double seconds = StudySeconds(jobs, samples);
    state.SetIterationTime(seconds);
    perCore = static_cast<double>(samples) / seconds / jobs;
  }
  state.counters["samples_per_s_per_core"] = perCore;
  state.counters["threads"] = jobs;
  state.counters["parallel_efficiency"] = perCore / oneCore;
}
BENCHMARK(BM_ToleranceSamples)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100,000 samples on every core, summary included.
void BM_Tolerance100k(benchmark::State& state) {
  const int jobs = DefaultJobs();
  double seconds = 0;
  for (auto _ : state) {
    seconds = StudySeconds(jobs, 100'000);
    state.SetIterationTime(seconds);
  }
  state.counters["threads"] = jobs;
  state.counters["samples_per_s_per_core"] = 100'000 / seconds / jobs;
}
BENCHMARK(BM_Tolerance100k)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The summary alone of the rows of a 200,000-sample study (run once), on `Arg` threads (0 for
// every core).
void BM_ToleranceSummary(benchmark::State& state) {
  static const ToleranceTable table = [] {
    const TolerancePlan plan = ShippedPlan(200'000);
    ToleranceRunOptions options;
    options.jobs = DefaultJobs();
    ToleranceTable rows(ToleranceCsvHeader(plan));
    rows.Reserve(plan.samples);
    RunToleranceRows(plan, options, false,
                     [&](ToleranceRow& row) { rows.AddRow(row.ending, row.numbers); });
    return rows;
  }();
  const int jobs = state.range(0) == 0 ? DefaultJobs() : static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(SummariseTolerance(table, std::nullopt, jobs));
  state.counters["threads"] = jobs;
}
BENCHMARK(BM_ToleranceSummary)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vortanx

BENCHMARK_MAIN();
