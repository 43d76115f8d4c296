// Report figures: one six-panel figure of a 1000-point run, drawn and encoded, and the same
// run of the coupled model with its bulge profile and energy ledger panels.
// Goal: a PNG in under 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "params/default_set.h"
#include "platform/program_error.h"
#include "report/run_report.h"
#include "sim/coupled/coupled_run.h"
#include "sim/simulation.h"

namespace vortanx {
namespace {

// A stored run of 1000 steps: the default set with a tenth of its time step, of the
// quasi-static model or of the coupled one (with its bulge profile).
class LongRun {
 public:
  explicit LongRun(bool coupledModel) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vortanx-bench-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    const Workspace workspace(dir_);
    ParameterSet set = DefaultParameterSet();
    set.TimeStep = 0.1f;
    WriteParameterFile(workspace, kDefaultParameterFileName, set);
    NullOutput output;
    RunSettings settings;
    settings.DisplayOption = 2;
    RunData data;
    if (coupledModel)
      RunCoupledSimulation(workspace, set, settings, {}, output, data);
    else
      RunSimulation(workspace, kDefaultParameterFileName, settings, output, data);
    run_ = LoadReportRun(workspace, "PDEFAULT");
  }
  ~LongRun() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const ReportRun& run() const { return run_; }

 private:
  std::filesystem::path dir_;
  ReportRun run_;
};

void BM_ReportFigure(benchmark::State& state, ImageFormat format, bool coupledModel) {
  static const LongRun quasiStatic(false), coupledRun(true);
  const LongRun& longRun = coupledModel ? coupledRun : quasiStatic;
  const std::vector<ReportRun> runs = {longRun.run()};
  if (coupledModel && !longRun.run().profile) state.SkipWithError("the run has no bulge profile");
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string file = DrawRunReport(runs, UnitSystem::kSI, format, {});
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["points"] = longRun.run().points;
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_ReportFigure, png, ImageFormat::kPng, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportFigure, svg, ImageFormat::kSvg, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportFigure, pdf, ImageFormat::kPdf, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportFigure, coupled_png, ImageFormat::kPng, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vortanx

BENCHMARK_MAIN();
