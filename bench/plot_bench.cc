// One plot screen of 1000 samples per curve: drawing it into the framebuffer, and drawing it
// and turning it into terminal output (sixel, kitty, Unicode cells). Goal: under 20 ms each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/graphics/terminal_image.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"

namespace vortanx {
namespace {

// Set 1 of a run of 1000 steps of 0.1 us: a ringing voltage and current and their pressure.
struct Run {
  Run() {
    for (int p = 1; p <= 1000; ++p) {
      const double t = p * 0.1, decay = std::exp(-t / 60);
      data.VT[p] = static_cast<float>(5000 * decay * std::cos(t / 12));
      data.IC[p] = static_cast<float>(45000 * decay * std::sin(t / 12));
      data.PR[p] = static_cast<float>(14 * decay * decay * std::pow(std::sin(t / 12), 2));
    }
    screen.PlotSetNumber = 1;
    screen.ZeroLineOn = true;
    screen.AxisSpan = 100;
    const float tops[3] = {10000, 50000, 25}, bottoms[3] = {-10000, -50000, 0},
                starts[3] = {5000, 0, 0};
    const RunData::Series* series[3] = {&data.VT, &data.IC, &data.PR};
    for (int k = 0; k < 3; ++k) {
      CurveScale& c = screen.curves[k];
      c.Top = tops[k], c.Bottom = bottoms[k], c.Divisor = k == 2 ? 1 : 1000,
      c.StartValue = starts[k];
      c.PointCount = 1000, c.TimeStep = 0.1f, c.TimeSpan = 100;
      screen.series[k] = series[k];
    }
  }
  void Draw(GraphicsScreen& g) {
    std::string title;
    DrawPlotScreen(g, FrameSettings{}, screen, "SI", title,
                   {"100uF Bank @  5000v  -   1.25KJoules", "Default forming set-up", ""});
  }
  RunData data;
  PlotSetScreen screen;
};

void BM_DrawPlotScreen(benchmark::State& state) {
  Run run;
  GraphicsScreen g;
  for (auto _ : state) {
    run.Draw(g);
    benchmark::DoNotOptimize(g.Pixels().data());
  }
}
BENCHMARK(BM_DrawPlotScreen)->Unit(benchmark::kMillisecond);

void BM_PlotScreenAsSixel(benchmark::State& state) {
  Run run;
  GraphicsScreen g;
  for (auto _ : state) {
    run.Draw(g);
    benchmark::DoNotOptimize(EncodeSixel(g));
  }
}
BENCHMARK(BM_PlotScreenAsSixel)->Unit(benchmark::kMillisecond);

void BM_PlotScreenAsKitty(benchmark::State& state) {
  Run run;
  GraphicsScreen g;
  for (auto _ : state) {
    run.Draw(g);
    benchmark::DoNotOptimize(EncodeKitty(g));
  }
}
BENCHMARK(BM_PlotScreenAsKitty)->Unit(benchmark::kMillisecond);

void BM_PlotScreenAsCells(benchmark::State& state) {
  Run run;
  GraphicsScreen g;
  std::vector<CellGlyph> cells;
  for (auto _ : state) {
    run.Draw(g);
    RenderCells(g, cells);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_PlotScreenAsCells)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vortanx

BENCHMARK_MAIN();
