// Speed of the coupled circuit-tube model: the mutual inductance of one pair of coaxial rings,
// and one whole run of the shipped set with the default discretisation (200 output points).
//
// BM_CoupledRun's counters: "rhs" the right-hand sides a run evaluates, "steps" the integrator's
// steps, and "us_per_rhs" the run's processor time over its right-hand sides (each one assembles
// and factors the inductance matrix).
#include <benchmark/benchmark.h>
#include <time.h>

#include "params/default_set.h"
#include "sim/coupled/coupled_model.h"
#include "sim/coupled/filament.h"
#include "sim/run_data.h"

namespace vortanx::coupled {
namespace {

// A coil turn against a ring of the tube in the shipped set's geometry (m).
void BM_CoaxialMutual(benchmark::State& state) {
  double a = 0.0197, b = 0.0245, z = 0.0075;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(z);
    const Mutual m = CoaxialMutual(a, b, z);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_CoaxialMutual);

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_CoupledRun(benchmark::State& state) {
  const ParameterSet set = DefaultParameterSet();
  const Options options;
  RunData data;
  Result result;
  double seconds = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    result = RunCoupled(set, options, data);
    seconds += ProcessSeconds() - start;
    benchmark::DoNotOptimize(data.DX[data.NPTS]);
  }
  state.counters["rhs"] = double(result.rhsEvaluations);
  state.counters["steps"] = double(result.steps);
  state.counters["us_per_rhs"] =
      seconds * 1e6 / (double(result.rhsEvaluations) * double(state.iterations()));
}
BENCHMARK(BM_CoupledRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace vortanx::coupled

BENCHMARK_MAIN();
