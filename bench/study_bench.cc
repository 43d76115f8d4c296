// Speed of design studies: variants of the shipped set (200 steps a run) per second and core,
// on one thread and on every core with the parallel efficiency; and the cost of a whole
// 1000-step run with its six run data files against its step loop.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "params/default_set.h"
#include "params/limits.h"
#include "params/value_names.h"
#include "sim/memory_run.h"
#include "sim/run_data.h"
#include "sim/simulation.h"
#include "study/grid.h"
#include "study/sensitivity.h"
#include "study/solve.h"
#include "study/sweep.h"
#include "study/variant.h"

namespace vortanx {
namespace {

// A grid of variants that all run the whole 200 steps of the shipped set or end as the model
// ends: voltages and capacitances around the shipped 5 kV and 100 uF.
Grid ShippedGrid(int rows) {
  return Grid(
      {ParseVary("VBank=4500:5200:" + std::to_string(rows / 4)), ParseVary("CBank=90,95,100,105")});
}

double SweepSeconds(int jobs, int rows) {
  SweepOptions options;
  options.jobs = jobs;
  const auto start = std::chrono::steady_clock::now();
  RunSweep(DefaultParameterSet(), ShippedGrid(rows), options,
           [](std::string_view line) { benchmark::DoNotOptimize(line.data()); });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arg: threads (0 for every core). Counters: variants per second per core and, on more than one
// core, the parallel efficiency (per-core rate over the one-core rate).
void BM_Sweep(benchmark::State& state) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int jobs = state.range(0) == 0 ? cores : static_cast<int>(state.range(0));
  const int rows = 64 * jobs;
  const double oneCore = 64 / SweepSeconds(1, 64);
  double perCore = 0;
  for (auto _ : state) {
    const double seconds = SweepSeconds(jobs, rows);
    state.SetIterationTime(seconds);
    perCore = rows / seconds / jobs;
  }
  state.counters["variants_per_s_per_core"] = perCore;
  state.counters["threads"] = jobs;
  state.counters["parallel_efficiency"] = perCore / oneCore;
}
BENCHMARK(BM_Sweep)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The whole run of a 1000-step set (parameter file, verification list, steps, summary and six
// run data files written atomically) against its step loop alone: "ratio" of the processor
// time (the program's own cost) and "ratio_wall" of the elapsed time (with the disk's syncs).
// The workspace is in /dev/shm where there is one, so the disk's speed does not hide the
// program's.
void BM_WholeRunOverStepLoop(benchmark::State& state) {
  std::error_code ec;
  const bool shm = std::filesystem::is_directory("/dev/shm", ec);
  std::string pattern =
      (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
      "vortanx-bench-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern.data());
  const Workspace workspace(folder);
  ParameterSet set = DefaultParameterSet();
  set.TimeStep = 0.1f;  // 1000 steps
  WriteParameterFile(workspace, "P1000.PAR", set);
  RunSettings settings;
  settings.DisplayOption = 2;
  NullOutput output;
  static RunData data;
  double loop = 0, whole = 0, loopWall = 0, wholeWall = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadSeconds();
    benchmark::DoNotOptimize(RunInMemory(set, data));
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = ThreadSeconds();
    benchmark::DoNotOptimize(RunSimulation(workspace, "P1000.PAR", settings, output, data));
    const double c2 = ThreadSeconds();
    const auto t2 = std::chrono::steady_clock::now();
    loop += c1 - c0;
    whole += c2 - c1;
    loopWall += std::chrono::duration<double>(t1 - t0).count();
    wholeWall += std::chrono::duration<double>(t2 - t1).count();
  }
  std::filesystem::remove_all(folder, ec);
  state.counters["step_loop_us"] = loop / state.iterations() * 1e6;
  state.counters["whole_run_us"] = whole / state.iterations() * 1e6;
  state.counters["ratio"] = whole / loop;
  state.counters["ratio_wall"] = wholeWall / loopWall;
}
BENCHMARK(BM_WholeRunOverStepLoop)->Unit(benchmark::kMillisecond);

// Random forming set-ups inside the limits of the parameter entry and shaped like real ones:
// the coil inside the tube with a narrow gap (its diameter 80 to 97 % of the tube's inside
// diameter), the tube no longer than the coil and at least half as long. The calculation
// set-up is the shipped one (Tolerance .01, TimeStep .5, TimeSpan 100, InitFactor 1E-20).
ParameterSet RandomSetUp(std::mt19937& random) {
  ParameterSet set = DefaultParameterSet();
  for (;;) {
    for (int k = 1; k <= 18; ++k) {
      const ParameterLimits& l = LimitsOfField(k + 1);
      std::uniform_real_distribution<double> t(0, 1);
      // Ranges of more than a decade are drawn evenly on a log scale.
      const bool log = l.lower > 0 && l.upper / l.lower > 10;
      const double v = log ? l.lower * std::pow(double(l.upper) / l.lower, t(random))
                           : l.lower + (double(l.upper) - l.lower) * t(random);
      set.Value(k) = *StoredValue(k == 5 ? std::round(v) : v);
    }
    const double IDT = double(set.ODT) - 2.0 * set.Thickness;
    const double coilLength = double(set.CoilTurns) * set.Pitch;
    if (set.ODC >= IDT * 0.8 && set.ODC <= IDT * 0.97 && set.TubeLength <= coilLength &&
        set.TubeLength >= coilLength / 2)
      return set;
  }
}

// Of 300 random set-ups: how many start (do not end with no convergence before their third
// step) with the shipped factor, and how many with the start-factor finder; how many fault
// (an overdamped circuit). Counters, not a time.
void BM_StartRate(benchmark::State& state) {
  int sets = 0, plain = 0, found = 0, faults = 0;
  for (auto _ : state) {
    std::mt19937 random(1);
    RunData data;
    sets = plain = found = faults = 0;
    for (int i = 0; i < 300; ++i) {
      const ParameterSet set = RandomSetUp(random);
      ++sets;
      const VariantResult without = RunVariant(set, false, data);
      if (without.ending == kFault) {
        ++faults;
        continue;
      }
      if (!(without.ending == kNoConvergence && without.points < 3)) ++plain;
      const VariantResult with = RunVariant(set, true, data);
      if (!(with.ending == kNoConvergence && with.points < 3)) ++found;
    }
  }
  state.counters["sets"] = sets;
  state.counters["faults"] = faults;
  state.counters["start_shipped_factor"] = plain;
  state.counters["start_with_finder"] = found;
}
BENCHMARK(BM_StartRate)->Iterations(1)->Unit(benchmark::kSecond);

// The target search of the README's worked example: the bank voltage that gives 2 mm of
// deformation on the shipped set, found in 1000 to 20000 V with the start-factor finder, on
// every core. Goal: under 0.2 s.
void BM_SolveShippedSet(benchmark::State& state) {
  SolveProblem p;
  p.base = DefaultParameterSet();
  p.value = *ValueNumberOf("VBank");
  p.low = 1000;
  p.high = 20000;
  p.column = "deformation_mm";
  p.target = 2;
  p.autoStart = true;
  p.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::size_t runs = 0;
  for (auto _ : state) {
    const SolveOutcome o = Solve(p);
    if (o.status != SolveStatus::kFound) state.SkipWithError("no value found");
    runs = o.evaluations.size();
  }
  state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_SolveShippedSet)->Unit(benchmark::kMillisecond);

// The sensitivity study of the shipped set's deformation on every core (35 runs). Goal: under
// 0.5 s.
void BM_SensitivityShippedSet(benchmark::State& state) {
  const ParameterSet base = DefaultParameterSet();
  const int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (auto _ : state)
    benchmark::DoNotOptimize(RunSensitivity(base, {"deformation_mm"}, 0.05, true, jobs));
}
BENCHMARK(BM_SensitivityShippedSet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vortanx

BENCHMARK_MAIN();
