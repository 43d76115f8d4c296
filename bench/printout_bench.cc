// The graphics printout of a 640 x 350 screen formatted as printer bytes (goal: under 5 ms), and
// one page of it read back and rendered by the printer-file viewer as its PNG picture (goal:
// under 50 ms).
#include <benchmark/benchmark.h>

#include "platform/graphics/font.h"
#include "platform/graphics/graphics_screen.h"
#include "plot/graphics_printout.h"
#include "printout/printer_paper.h"

namespace vortanx {
namespace {

// A busy mode-9 screen: every colour in diagonal bands, so about half the dots are struck.
GraphicsScreen BusyScreen() {
  GraphicsScreen g;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x)
      if ((x + y) % 3 != 0) g.PSet(x, y, (x / 8 + y) % 16);
  return g;
}

void BM_FormatPrintout(benchmark::State& state) {
  const GraphicsScreen g = BusyScreen();
  const PrintoutGeometry geometry = PrintoutGeometryOf(9);
  for (auto _ : state) {
    std::string bytes =
        FormatGraphicsPrintout(g, geometry.width, geometry.height, geometry.PlanesToRead, 0, 0);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_FormatPrintout)->Unit(benchmark::kMillisecond);

void BM_ViewPrintoutPage(benchmark::State& state) {
  const GraphicsScreen g = BusyScreen();
  const PrintoutGeometry geometry = PrintoutGeometryOf(9);
  const std::string bytes =
      FormatGraphicsPrintout(g, geometry.width, geometry.height, geometry.PlanesToRead, 0, 0);
  const BitmapFont& font = ConsoleFont(8);
  for (auto _ : state) {
    const PrinterFile paper = ReadPrinterFile(bytes, font);
    std::string png = EncodePagePng(paper.pages.at(0));
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(BM_ViewPrintoutPage)->Unit(benchmark::kMillisecond);

// The parts of the viewer's page: reading the printer bytes, drawing the page, encoding it.
void BM_ViewerParts(benchmark::State& state) {
  const GraphicsScreen g = BusyScreen();
  const std::string bytes = FormatGraphicsPrintout(g, 640, 336, 4, 0, 0);
  const BitmapFont& font = ConsoleFont(8);
  const PrinterFile paper = ReadPrinterFile(bytes, font);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      PrinterFile again = ReadPrinterFile(bytes, font);
      benchmark::DoNotOptimize(again);
    } else {
      std::vector<std::uint8_t> ink = RenderPage(paper.pages.at(0));
      benchmark::DoNotOptimize(ink);
    }
  }
}
BENCHMARK(BM_ViewerParts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vortanx

BENCHMARK_MAIN();
