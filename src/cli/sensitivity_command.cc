// `vortanx sensitivity`: which values move the results most.
#include <memory>
#include <string>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "figures/figures.h"
#include "params/parameter_set.h"
#include "study/sensitivity.h"

namespace vortanx::cli {
namespace {

// Storage for the parsed words. The options write straight into request, while names, dir and
// model are turned into request fields when the call runs.
struct SensitivityArgs {
  std::vector<std::string> names;
  std::string dir = ".";
  SensitivityRequest request;
  ModelArgs model;
};

}  // namespace

CommandCall DefineSensitivity(CLI::App& app) {
  auto a = std::make_shared<SensitivityArgs>();
  // Only a shorthand for the definitions below: it refers into *a, and the closure's copy of the
  // pointer keeps that object, and so the bound fields, alive.
  SensitivityRequest& r = a->request;
  app.add_option("NAME", a->names, "the base set's parameter file");
  app.add_option("--output", r.output, "the result columns measured")
      ->type_name("COLUMN[,COLUMN...]");
  app.add_option("--step", r.step, "move each value by PCT % of itself (default 5)")
      ->type_name("PCT");
  app.add_flag("--auto-start", r.autoStart, "find a start factor for a run that does not start");
  JobsOption(app, r.jobs, "one per core");
  app.add_option("--csv", r.csv, "write the study as CSV to this file")->type_name("FILE");
  app.add_option("--chart", r.chart, "draw the tornado chart (.png, .svg or .pdf)")
      ->type_name("FILE");
  ModelOptions(app, a->model);
  DirOption(app, a->dir);
  return [a](std::ostream& out, std::ostream& err) {
    // Set first because ModelChoiceOf below needs the finished file name to choose the model for
    // this set.
    a->request.parameterFile = ParameterFileNameOf(OneName(a->names, "parameter file"));
    // The study receives its drawing function through the request, so it must be set before
    // SensitivityCommand runs.
    a->request.drawChart = SensitivityChartFile;
    const Workspace workspace = CommandWorkspace(a->dir);
    a->request.model = ModelChoiceOf(a->model, workspace, a->request.parameterFile);
    return SensitivityCommand(workspace, a->request, out, err);
  };
}

}  // namespace vortanx::cli
