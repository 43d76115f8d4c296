// `vortanx report`: report figures of stored runs and charts of sweeps, drawn by the figure
// program (figures/figures.h).
#include <memory>
#include <string>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "figures/figures.h"
#include "platform/command_error.h"

namespace vortanx::cli {

// Ties each option to storage that the returned call reads later. CLI11 keeps references to that
// storage, so the closure holds both shared pointers to keep it alive after this function returns.
CommandCall DefineReport(CLI::App& app) {
  auto r = std::make_shared<ReportRequest>();
  auto names = std::make_shared<std::vector<std::string>>();
  app.add_option("NAME", *names, "1 to 8 runs, their names joined by commas");
  UnitsOption(app, r->units, "the figure's units (default: those of StartUp.set)");
  app.add_option("--out", r->out, "the figure (default NAME-report.png or CSV-COLUMN.png)")
      ->type_name("FILE");
  app.add_flag("--force", r->force, "draw runs whose parameter file is newer than their data");
  // The first function decides whether the word is accepted, the second only supplies the message,
  // so a change of the allowed range in IsFigureSize needs the same change in the text here.
  app.add_option("--size", r->size, "the figure's size in pixels (default 1400x1000)")
      ->type_name("WxH")
      ->check(Check([](const std::string& t) { return IsFigureSize(t); },
                    [](const std::string&) {
                      return "--size takes WxH, each from 200 to 10000 (e.g. 1400x1000)";
                    }));
  DirOption(app, r->dir);
  app.add_option("--sweep", r->sweep, "a sweep's CSV to chart")->type_name("FILE.csv");
  app.add_option("--x", r->x, "the varied parameter along the x axis")->type_name("PARAM");
  app.add_option("--y", r->y, "the result column charted")->type_name("COLUMN");
  app.add_option("--group", r->group, "a curve for each value of this parameter")
      ->type_name("PARAM");
  return [r, names](std::ostream& out, std::ostream& err) {
    // NAME takes a list so that a stray second word arrives here and can be quoted: `a,b c` gives
    // "a,b" and "c", and the message names 'c'.
    if (names->size() > 1)
      throw UsageError("one list of run names only (join them with commas: '" + (*names)[1] +
                       "' is a second)");
    // Without a NAME the request keeps its own names untouched.
    if (!names->empty()) r->names = RunNamesOf(names->front());
    return ReportFigures(*r, out, err);
  };
}

}  // namespace vortanx::cli
