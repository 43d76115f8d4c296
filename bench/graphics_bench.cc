// Drawing the graphic title, and turning a full 640 x 350 screen into terminal output (sixel,
// kitty, Unicode cells) and into a PNG. Each should take well under 20 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/graphics/png_writer.h"
#include "platform/graphics/terminal_image.h"
#include "title/graphic_title.h"

namespace vortanx {
namespace {

// The title screen plus a dense pattern, so every encoder meets many colour changes.
const GraphicsScreen& FullScreen() {
  static const GraphicsScreen screen = [] {
    GraphicsScreen g;
    DrawGraphicTitle(g, 9, 640, 350);
    for (int k = 0; k < 60; ++k) g.Line(0, k * 6, 639, 349 - k * 6, k % 15 + 1);
    return g;
  }();
  return screen;
}

void BM_DrawGraphicTitle(benchmark::State& state) {
  GraphicsScreen g;
  for (auto _ : state) {
    DrawGraphicTitle(g, 9, 640, 350);
    benchmark::DoNotOptimize(g.Pixels().data());
  }
}
BENCHMARK(BM_DrawGraphicTitle)->Unit(benchmark::kMillisecond);

void BM_EncodeSixel(benchmark::State& state) {
  const GraphicsScreen& g = FullScreen();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeSixel(g));
}
BENCHMARK(BM_EncodeSixel)->Unit(benchmark::kMillisecond);

void BM_EncodeKitty(benchmark::State& state) {
  const GraphicsScreen& g = FullScreen();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeKitty(g));
}
BENCHMARK(BM_EncodeKitty)->Unit(benchmark::kMillisecond);

void BM_RenderCells(benchmark::State& state) {
  const GraphicsScreen& g = FullScreen();
  std::vector<CellGlyph> cells;
  for (auto _ : state) {
    RenderCells(g, cells);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_RenderCells)->Unit(benchmark::kMillisecond);

// The picture fitted to a terminal, scaled down (xterm's 6x13 font at 80x25) and up (a large
// terminal), as a sixel image: what a terminal of that size gets per screen.
void BM_ScaledSixel(benchmark::State& state) {
  const GraphicsScreen& g = FullScreen();
  const PictureLayout layout{
      static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0,
      static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  for (auto _ : state) benchmark::DoNotOptimize(EncodeSixel(RenderPicture(g, layout)));
}
BENCHMARK(BM_ScaledSixel)->Args({480, 325})->Args({1600, 1000})->Unit(benchmark::kMillisecond);

void BM_RenderCellsLarge(benchmark::State& state) {
  const GraphicsScreen& g = FullScreen();
  std::vector<CellGlyph> cells;
  for (auto _ : state) {
    RenderCells(g, 240, 75, cells);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_RenderCellsLarge)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
  const GraphicsScreen& g = FullScreen();
  for (auto _ : state) benchmark::DoNotOptimize(EncodePng(g));
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vortanx

BENCHMARK_MAIN();
