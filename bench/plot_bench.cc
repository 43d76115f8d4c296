// One plot screen of 1000 samples per curve: drawing it into the framebuffer, and drawing it
// and turning it into terminal output (sixel, kitty, Unicode cells); a comparison screen of
// three runs of 1000 samples, drawn, and loaded from the run data files and drawn. Goal:
// under 20 ms each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/terminal_image.h"
#include "platform/number_text.h"
#include "plot/comparison_plot.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"
#include "testing/temp_dir.h"

namespace vortanx {
namespace {

// Set 1 of a run of 1000 steps of 0.1 us: a ringing voltage and current and their pressure.
struct Run {
  Run() {
    // Samples are stored from index 1, so p = 1 is t = 0.1 and p = 1000 is t = 100, the full
    // AxisSpan set below.
    for (int p = 1; p <= 1000; ++p) {
      const double t = p * 0.1, decay = std::exp(-t / 60);
      data.VT[p] = static_cast<float>(5000 * decay * std::cos(t / 12));
      data.IC[p] = static_cast<float>(45000 * decay * std::sin(t / 12));
      // Squaring both the decay and the sine keeps the pressure between 0 and 14, inside its axis
      // of 0 to 25.
      data.PR[p] = static_cast<float>(14 * decay * decay * std::pow(std::sin(t / 12), 2));
    }
    screen.PlotSetNumber = 1;
    screen.ZeroLineOn = true;
    screen.AxisSpan = 100;
    // Indexed by curve: voltage, current, pressure. The start values are the formulas at t = 0
    // (5000, 0, 0), a moment the samples do not hold.
    const float tops[3] = {10000, 50000, 25}, bottoms[3] = {-10000, -50000, 0},
                starts[3] = {5000, 0, 0};
    const RunData::Series* series[3] = {&data.VT, &data.IC, &data.PR};
    for (int k = 0; k < 3; ++k) {
      CurveScale& c = screen.curves[k];
      c.Top = tops[k], c.Bottom = bottoms[k], c.Divisor = k == 2 ? 1 : 1000,
      c.StartValue = starts[k];
      c.PointCount = 1000, c.TimeStep = 0.1f, c.TimeSpan = 100;
      // The screen gets the addresses of this object's own data, so a copied Run would still refer
      // to the original's samples.
      screen.series[k] = series[k];
    }
  }
  // The texts are built anew on each call, so their cost is part of every timed iteration.
  void Draw(GraphicsScreen& g) {
    screen.PlotText = {"100uF Bank @  5000v  -   1.25KJoules", "Default forming set-up", ""};
    DrawPlotScreen(g, FrameSettings{}, screen);
  }
  RunData data;
  PlotScreen screen;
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

// The time includes the drawing; subtract BM_DrawPlotScreen's to get the encoding alone. The same
// holds for the kitty and cell variants.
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
  // Kept outside the loop so that its storage can be reused from one iteration to the next.
  std::vector<CellGlyph> cells;
  for (auto _ : state) {
    run.Draw(g);
    RenderCells(g, cells);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_PlotScreenAsCells)->Unit(benchmark::kMillisecond);

// Three runs of 1000 deformation samples of 0.1 us, growing at different rates.
struct Comparison {
  // Writes one file per run: 1000 samples, then five trailer items, 1005 lines in all. Run i
  // levels off towards 0.004 * (1 + i), so the last samples are about 0.00386, 0.00771 and
  // 0.01157.
  Comparison() {
    RunComparison c;
    for (int i = 0; i < 3; ++i) {
      std::string text;
      for (int p = 1; p <= 1000; ++p)
        text +=
            NumberItem(static_cast<float>(0.004 * (1 + i) * (1 - std::exp(-p / 300.0)))) + "\r\n";
      // The sample formula at p = 1000, so the second trailer item equals the last sample; the
      // first is the sample count.
      const float last = static_cast<float>(0.004 * (1 + i) * (1 - std::exp(-1000 / 300.0)));
      for (float t : {1000.0f, last, 0.0f, 0.0f, 0.0f}) text += NumberItem(t) + "\r\n";
      const std::string name = "RUN" + std::to_string(i + 1);
      workspace.Write(name + ".DDX", text);
      c.runs[i] = {name, 0.1f, 100, "run " + std::to_string(i + 1)};
    }
    comparison = c;
  }
  // Loads from a copy, so every call starts from the comparison the constructor set up, whatever
  // the load does to its argument.
  ComparisonScreen Load() {
    RunComparison c = comparison;
    return LoadComparison(workspace, c, UnitSystem::kSI, *series);
  }
  void Draw(GraphicsScreen& g, const ComparisonScreen& screen) {
    DrawComparisonScreen(g, FrameSettings{}, screen, UnitSystem::kSI, ComparisonTitle(5),
                         {"run 1", "run 2", "run 3"});
  }
  // Must stay declared before workspace, whose initializer reads its path.
  TempDir dir;
  Workspace workspace{dir.path()};
  RunComparison comparison;
  // Allocated once and handed to every load, so this allocation stays out of the timed loop.
  std::unique_ptr<ComparisonSeries> series = std::make_unique<ComparisonSeries>();
};

void BM_DrawComparisonScreen(benchmark::State& state) {
  Comparison run;
  // Loaded once, before timing starts, so only the drawing is measured.
  const ComparisonScreen screen = run.Load();
  GraphicsScreen g;
  for (auto _ : state) {
    run.Draw(g, screen);
    benchmark::DoNotOptimize(g.Pixels().data());
  }
}
BENCHMARK(BM_DrawComparisonScreen)->Unit(benchmark::kMillisecond);

// Reads the three files again in each iteration; the excess over BM_DrawComparisonScreen is the
// cost of loading.
void BM_LoadAndDrawComparisonScreen(benchmark::State& state) {
  Comparison run;
  GraphicsScreen g;
  for (auto _ : state) {
    run.Draw(g, run.Load());
    benchmark::DoNotOptimize(g.Pixels().data());
  }
}
BENCHMARK(BM_LoadAndDrawComparisonScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vortanx

BENCHMARK_MAIN();
