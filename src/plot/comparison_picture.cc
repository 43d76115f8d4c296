/*
 * Turns a list of stored runs into a PNG of their comparison without user input. Each run's
 * parameter file first yields a comparison record; LoadComparison then fills the series from the
 * run data files, and the finished screen is drawn in memory and written last. A runtime_error
 * thrown on the way from the record to the PNG becomes a line on `err` and the result 1, so a
 * failed load ends before WritePng.
 */
#include "plot/comparison_picture.h"

#include <memory>
#include <stdexcept>

#include "params/parameter_set.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/graphics/png_writer.h"
#include "plot/comparison_plot.h"
#include "plot/plot_pictures.h"

namespace vortanx {
namespace {

constexpr const char* kVariableCodes[kCompareVariables] = {"VT", "IC", "PR", "VL", "DX", "LX"};

// The comparison the dialog would store for these runs.
RunComparison ComparisonOf(const Workspace& workspace, const ComparisonPictureOptions& options) {
  RunComparison c;
  c.CompareVariable = options.compareVariable;
  // With two runs the loop does not reach the last slot, which then stays absent and has no file
  // read.
  c.runs[kComparedRuns - 1] = AbsentComparedRun();
  for (std::size_t i = 0; i < options.runs.size() && i < kComparedRuns; ++i) {
    // Taking the extension off first keeps "RUN1.PAR" from becoming "RUN1.PAR.PAR" on the next
    // line.
    const std::string name = WithoutParExtension(options.runs[i]);
    const ParameterSet set = ReadParameterFile(workspace, name + ".PAR");
    c.runs[i] = {name, set.TimeStep, set.TimeSpan, set.Description};
  }
  return c;
}

}  // namespace

int CompareVariableOf(std::string_view code) {
  // The match is exact, so "pr" gives 0; "PR" stands at index 2 and gives 3.
  for (int v = 1; v <= kCompareVariables; ++v)
    if (code == kVariableCodes[v - 1]) return v;
  return 0;
}

int WriteComparisonPicture(const Workspace& workspace, const ComparisonPictureOptions& options,
                           std::ostream& out, std::ostream& err) {
  const FrameSettings settings = FrameSettingsOf(PictureStartupSettings(workspace));
  const UnitSystem units = options.units;
  const std::string png =
      (options.prefix.empty() ? (workspace.dir() / "COMPARE").string() : options.prefix) + ".png";
  try {
    RunComparison comparison = ComparisonOf(workspace, options);
    // The screen keeps pointers into this storage, so it must live until drawing is done.
    auto series = std::make_unique<ComparisonSeries>();
    StaleRunCheck stale;
    stale.force = options.force;
    const ComparisonScreen screen = LoadComparison(workspace, comparison, units, *series, &stale);
    for (int i = 0; i < kComparedRuns; ++i)
      if (!stale.notes[i].empty())
        err << "note: " << comparison.runs[i].CompareName << ": " << stale.notes[i] << "\n";
    // Copied only after loading, which blanks the text of an absent third run.
    std::array<std::string, 3> texts;
    for (int i = 0; i < kComparedRuns; ++i) texts[i] = comparison.runs[i].CompareText;
    GraphicsScreen g;
    DrawComparisonScreen(g, settings, screen, units, ComparisonTitle(comparison.CompareVariable),
                         texts);
    WritePng(g, png);
  } catch (const std::runtime_error& e) {
    // A missing or damaged file (ProgramError, RunFileRefused), no console font to print the
    // screen's texts with, or a picture that cannot be written.
    err << e.what() << "\n";
    return 1;
  }
  out << "wrote " << png << "\n";
  return 0;
}

}  // namespace vortanx
