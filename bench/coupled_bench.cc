// Speed of the coupled circuit-tube model: the mutual inductance of one pair of coaxial rings,
// the batched kernel on the pairs of one evaluation, and one whole run of the shipped set with
// the default discretisation and solver tolerance (200 output points).
//
// BM_CoupledRun's counters: "rhs" the model's evaluations in a run (the integrator's right-hand
// sides, its Jacobians and the output points; each assembles and factors the inductance matrix
// unless the radii are those of the evaluation before), "steps" the integrator's steps,
// "us_per_rhs" the run's processor time over its evaluations, and "allocs" the allocations of a
// run through operator new (Eigen's and SUNDIALS' own go to malloc: they are not counted).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "allocation_count.h"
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

// The batched kernel on the pairs of a run's right-hand side: the shipped set's 40 rings of a
// half tube (10 segments of 4 layers, 0.25 mm apart) against the 10 coil turns and against each
// other with the mirror images, in the order of their k' as the model puts them (Arg 1) or as
// they come (Arg 0); time per pair.
void BM_CoaxialMutuals(benchmark::State& state) {
  std::vector<double> a, b, z;
  const double coil = 0.0197, r0 = 0.0245, dz = 0.005, pitch = 0.01;
  auto radius = [&](int p) { return r0 + 0.25e-3 * (p % 4 - 1.5); };
  auto centre = [&](int u) { return -0.1 + (u + 0.5) * dz; };
  for (int p = 0; p < 40; ++p)
    for (int i = 0; i < 10; ++i) {
      a.push_back(coil);
      b.push_back(radius(p));
      z.push_back((i - 4.5) * pitch - centre(p / 4));
    }
  for (int p = 0; p < 40; ++p)
    for (int q = p; q < 40; ++q)
      for (double zq : {centre(q / 4) - centre(p / 4), -centre(q / 4) - centre(p / 4)}) {
        a.push_back(radius(p));
        b.push_back(radius(q));
        z.push_back(std::fabs(zq) < dz / 2 ? 1.2e-3 : zq);  // a near pair at its sections' GMD
      }
  const int count = int(a.size());
  if (state.range(0) == 1) {
    std::vector<int> order(count);
    std::vector<double> kp2(count);
    for (int i = 0; i < count; ++i) {
      order[i] = i;
      kp2[i] = ((a[i] - b[i]) * (a[i] - b[i]) + z[i] * z[i]) /
               ((a[i] + b[i]) * (a[i] + b[i]) + z[i] * z[i]);
    }
    std::sort(order.begin(), order.end(), [&](int i, int j) { return kp2[i] < kp2[j]; });
    std::vector<double> sa, sb, sz;
    for (int i : order) {
      sa.push_back(a[i]);
      sb.push_back(b[i]);
      sz.push_back(z[i]);
    }
    a.swap(sa);
    b.swap(sb);
    z.swap(sz);
  }
  std::vector<double> M(count), dMda(count), dMdb(count);
  for (auto _ : state) {
    CoaxialMutuals(count, a.data(), b.data(), z.data(), M.data(), dMda.data(), dMdb.data());
    benchmark::DoNotOptimize(M.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["pairs"] = count;
  state.counters["ns_per_pair"] =
      benchmark::Counter(double(count) * double(state.iterations()) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CoaxialMutuals)->Arg(0)->Arg(1);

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
  const long allocationsBefore = vortanx::bench::AllocationCount();
  for (auto _ : state) {
    const double start = ProcessSeconds();
    result = RunCoupled(set, options, data);
    seconds += ProcessSeconds() - start;
    benchmark::DoNotOptimize(data.DX[data.NPTS]);
  }
  state.counters["allocs"] =
      double(vortanx::bench::AllocationCount() - allocationsBefore) / double(state.iterations());
  state.counters["rhs"] = double(result.rhsEvaluations);
  state.counters["steps"] = double(result.steps);
  state.counters["us_per_rhs"] =
      seconds * 1e6 / (double(result.rhsEvaluations) * double(state.iterations()));
}
BENCHMARK(BM_CoupledRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace vortanx::coupled

BENCHMARK_MAIN();
