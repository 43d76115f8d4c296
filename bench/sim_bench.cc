// Speed and memory of a forming run: one trial evaluation, the step loop of the shipped set
// (200 steps) and of the same set with a time step of .1 us (1000 steps), and the whole run
// with its parameter file and run data files. The "allocs" counter is the number of heap
// allocations per iteration.
//
// Where the step loop's time goes: BM_RunSteps counts the trial evaluations of a run
// ("trials_per_step") and gives the loop's time per trial ("time_per_trial"); BM_TrialEvaluation
// gives one trial alone (/0) and one that also works out the step's circuit (/1), so that
// trials x /0 + steps x (/1 - /0) is the model's arithmetic and the rest is the search;
// BM_StrainFunctions gives the share of the power and the logarithm in a trial. The flow
// stress's power comes from the run's tables (StrainPower) unless the run gives them up:
// BM_RunSteps/library_pow runs the same loop with the library's pow in every trial, its results
// the same bit for bit.
//
// Instructions a trial (goal: at most 500), counted by callgrind over one run of the loop and
// divided by its trials (steps x trials_per_step):
//   valgrind --tool=callgrind --toggle-collect='*RunSteps*' build/sim_bench
//     --benchmark_filter='BM_RunSteps/progress_bar/1000' --benchmark_min_time=0.001
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "allocation_count.h"
#include "params/default_set.h"
#include "sim/run_data.h"
#include "sim/run_model.h"
#include "sim/simulation.h"
#include "sim/strain_power.h"

namespace vortanx {
namespace {

ParameterSet SetWithTimeStep(float TimeStep) {
  ParameterSet set = DefaultParameterSet();
  set.TimeStep = TimeStep;
  return set;
}

float TimeStepOf(int steps) { return steps == 1000 ? 0.1f : 0.5f; }

// One trial of a time step; with Arg 1 the first trial of its step, which also works out the
// circuit (the later trials of a step share it).
void BM_TrialEvaluation(benchmark::State& state) {
  const bool firstOfStep = state.range(0) == 1;
  Run r;
  SetUpRun(r, SetWithTimeStep(0.5f));
  ComputeGeometry(r);
  SetStartValues(r);
  r.T = 2.5e-5f;
  r.DEFX = 1e-3f;
  r.EPSPREV = 0.04f;
  for (auto _ : state) {
    r.RDEL = 3e-5f;
    r.circuitDone = !firstOfStep;
    benchmark::DoNotOptimize(EvaluateTrial(r));
    benchmark::DoNotOptimize(TestTrial(r));
  }
}
BENCHMARK(BM_TrialEvaluation)->Arg(0)->Arg(1);

// The two library functions of a trial, each waiting for its previous result as a trial's
// strain waits for its increment: the flow stress's power of the strain (every trial) and the
// strain's logarithm (trials from 10 % growth on; below it a series).
// /0 the library's pow, /1 the logarithm, /2 the power from the run's tables.
void BM_StrainFunctions(benchmark::State& state) {
  const int function = static_cast<int>(state.range(0));
  volatile float n = 0.25f;  // the hardening exponent, unknown to the compiler
  const StrainPower tables(n);
  float x = 1e-3f;
  double sum = 0;
  for (auto _ : state) {
    double y = 0;
    if (function == 0) {
      y = std::pow(double(x), double(n));
    } else if (function == 1) {
      y = std::log(1 + double(x));
    } else {
      tables.Approximate(x, y);
    }
    sum += y;
    x = static_cast<float>(1e-3 + y * 1e-9);
  }
  benchmark::DoNotOptimize(sum);
  state.SetLabel(function == 0 ? "pow" : function == 1 ? "log" : "tables");
}
BENCHMARK(BM_StrainFunctions)->Arg(0)->Arg(1)->Arg(2);

// The calculation from the start values to the ending, as the progress-bar display runs it
// (the series are recorded, nothing is formatted). Arg: the number of steps.
void BM_RunSteps(benchmark::State& state, bool display, bool libraryPow = false) {
  const ParameterSet set = SetWithTimeStep(TimeStepOf(static_cast<int>(state.range(0))));
  NullOutput output;
  static RunData data;
  RunFlags flags;
  flags.display = display;
  long allocs = 0;
  int steps = 0;
  long trials = 0;
  for (auto _ : state) {
    Run r;
    SetUpRun(r, set);
    ComputeGeometry(r);
    SetStartValues(r);
    if (libraryPow) r.strainPower = nullptr;
    data.Clear();
    const long before = vortanx::bench::AllocationCount();
    benchmark::DoNotOptimize(RunSteps(r, flags, output, data));
    allocs = vortanx::bench::AllocationCount() - before;
    steps = r.NPTS;
    trials = r.evaluations;
  }
  state.counters["steps"] = steps;
  state.counters["trials_per_step"] = static_cast<double>(trials) / steps;
  state.counters["time_per_trial"] = benchmark::Counter(
      static_cast<double>(trials),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs"] = static_cast<double>(allocs);
  state.counters["run_bytes"] = static_cast<double>(sizeof(Run) + sizeof(RunData));
}
BENCHMARK_CAPTURE(BM_RunSteps, progress_bar, false)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RunSteps, library_pow, false, true)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RunSteps, full_display, true)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// The whole run: parameter file, verification list, steps, summary and the six run data
// files (written atomically, each synced to the disk) in a temporary folder.
void BM_RunSimulation(benchmark::State& state) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vortanx-bench-XXXXXX").string();
  const std::filesystem::path dir = ::mkdtemp(tmpl.data());
  const Workspace workspace(dir);
  WriteParameterFile(workspace, "PDEFAULT.PAR",
                     SetWithTimeStep(TimeStepOf(static_cast<int>(state.range(0)))));
  RunSettings settings;
  settings.DisplayOption = 2;
  NullOutput output;
  static RunData data;
  for (auto _ : state)
    benchmark::DoNotOptimize(RunSimulation(workspace, "PDEFAULT.PAR", settings, output, data));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RunSimulation)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vortanx

BENCHMARK_MAIN();
