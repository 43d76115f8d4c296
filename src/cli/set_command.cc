// `vortanx set`: a new parameter file from a base set.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "params/parameter_set.h"
#include "platform/command_error.h"
#include "study/new_set.h"

namespace vortanx::cli {
namespace {

// The words as they were given; the returned call sorts them into a NewSetRequest.
struct SetArgs {
  std::vector<std::string> names;
  std::string dir = ".", from;
  // Optional, so that an option left out differs from one given an empty text: only the first
  // leaves the value unset in the request.
  std::optional<std::string> description, material;
  bool force = false, outsideLimits = false;
};

}  // namespace

CommandCall DefineSet(CLI::App& app) {
  auto a = std::make_shared<SetArgs>();
  // One list takes both kinds of word: `THICK A=1 B=2` gives the name THICK and the assignments
  // A=1 and B=2, in the order typed.
  app.add_option("NEW", a->names, "the new set's name, then the values it changes");
  app.add_option("--from", a->from, "the base set's parameter file")->type_name("BASE");
  app.add_option("--description", a->description, "the new set's description (default: BASE's)")
      ->type_name("TEXT");
  app.add_option("--material", a->material,
                 "a material of the library (vortanx materials): its Density, RHOT, Strength, "
                 "InitialCond and HardeningExponent, before the PARAM=VALUE, and its card NEW.MAT")
      ->type_name("NAME");
  app.add_flag("--force", a->force, "replace an existing NEW.PAR (and NEW.MAT)");
  app.add_flag("--outside-limits", a->outsideLimits, "take values outside the entry limits");
  DirOption(app, a->dir);
  return [a](std::ostream& out, std::ostream& err) {
    // This check also guards names[0] and begin() + 1 below, which need at least one element.
    if (a->names.empty()) throw UsageError("no name for the new set");
    if (a->from.empty()) throw UsageError("no --from BASE");
    NewSetRequest request;
    request.name = a->names[0];
    request.baseFile = ParameterFileNameOf(a->from);
    // With a name alone the range is empty, and the new set is asked for without assignments.
    request.assignments.assign(a->names.begin() + 1, a->names.end());
    request.description = a->description;
    request.force = a->force;
    request.outsideLimits = a->outsideLimits;
    request.material = a->material;
    return NewSetCommand(CommandWorkspace(a->dir), request, out, err);
  };
}

}  // namespace vortanx::cli
