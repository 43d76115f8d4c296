#include "app/comparison_screen.h"

#include <memory>

#include "app/plot_results.h"
#include "dialogs/plot_texts.h"
#include "plot/comparison_plot.h"
#include "plot/plot_set.h"

namespace vortanx {

// The file an S on the comparison screen saves it as.
constexpr const char* kComparisonPng = "COMPARE.PNG";

void PlotComparison(Program& p) {
  Platform& platform = p.platform;
  RunComparison comparison = ReadRunComparison(p.workspace());
  p.setup.CompareVariable = comparison.CompareVariable;
  const UnitSystem units = p.setup.PlotUnits.ValueOr(UnitSystem::kSI);
  auto series = std::make_unique<ComparisonSeries>();
  ComparisonScreen screen;
  try {
    // Each run's parameter file must not be newer than its run, as on the command line.
    StaleRunCheck stale;
    screen = LoadComparison(p.workspace(), comparison, units, *series, &stale);
  } catch (const RunFileRefused& refused) {
    RefuseRunFile(p, refused);
    return;
  }
  p.compared = comparison.runs;
  std::array<std::string, kComparedRuns> names, texts;
  for (int i = 0; i < kComparedRuns; ++i) {
    names[i] = comparison.runs[i].CompareName;
    texts[i] = comparison.runs[i].CompareText;
  }
  ComparisonTextDialog(p, comparison.CompareVariable, names, texts);

  platform.EnterGraphics(FrameSettingsOf(p.startup).ScreenMode);
  DrawComparisonScreen(platform.graphics(), FrameSettingsOf(p.startup), screen, units, p.PlotTitle,
                       p.PlotText);
  platform.Present();
  EndPlotScreen(p, kComparisonPng);
}

}  // namespace vortanx
