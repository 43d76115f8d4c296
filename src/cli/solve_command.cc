// `vortanx solve`: the value of a parameter at which a result reaches a target.
#include <memory>
#include <string>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "params/parameter_set.h"
#include "study/solve.h"

namespace vortanx::cli {
namespace {

// Holds everything the options write to. The file name and the model in request stay unset until
// the returned call works them out from names and model.
struct SolveArgs {
  std::vector<std::string> names;
  std::string dir = ".";
  SolveRequest request;
  ModelArgs model;
};

}  // namespace

// Parsing only stores the words; the set's name and the model are resolved in the returned call,
// so asking for help, for instance, does not depend on them.
CommandCall DefineSolve(CLI::App& app) {
  auto a = std::make_shared<SolveArgs>();
  // Refers into the shared object, which the closure keeps alive; a local SolveRequest here would
  // leave the options bound to a dead variable.
  SolveRequest& r = a->request;
  app.add_option("NAME", a->names, "the base set's parameter file");
  app.add_option("--target", r.target, "the result column and the value it should reach")
      ->type_name("COLUMN=VALUE");
  app.add_option("--vary", r.vary, "the parameter searched and its range")
      ->type_name("PARAM=LOW:HIGH");
  app.add_option("--tol", r.tolerance, "the relative tolerance of the target (default 0.005)")
      ->type_name("REL");
  app.add_flag("--auto-start", r.autoStart, "find a start factor for a run that does not start");
  app.add_option("--write", r.write, "write the set found as NEWNAME.PAR")->type_name("NEWNAME");
  app.add_flag("--force", r.force, "replace an existing NEWNAME.PAR");
  app.add_flag("--outside-limits", r.outsideLimits, "take values outside the entry limits");
  DirOption(app, a->dir);
  ModelOptions(app, a->model);
  return [a](std::ostream& out, std::ostream& err) {
    // The order matters: the model choice takes both the workspace and this file name, so both
    // must be ready before it.
    a->request.parameterFile = ParameterFileNameOf(OneName(a->names, "parameter file"));
    const Workspace workspace = CommandWorkspace(a->dir);
    a->request.model = ModelChoiceOf(a->model, workspace, a->request.parameterFile);
    return SolveCommand(workspace, a->request, out, err);
  };
}

}  // namespace vortanx::cli
