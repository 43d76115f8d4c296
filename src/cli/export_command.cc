// `vortanx export`: a stored run as one CSV.
#include <memory>
#include <string>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "params/entry_units.h"
#include "params/parameter_set.h"
#include "study/run_export.h"

namespace vortanx::cli {
namespace {

struct ExportArgs {
  std::vector<std::string> names;
  std::string dir = ".", units = "SI", csv;
  bool force = false;
};

}  // namespace

// CLI11 writes the parsed values into the fields of `a` after this function has returned, so the
// struct is shared and the returned call holds it until the command has run.
CommandCall DefineExport(CLI::App& app) {
  auto a = std::make_shared<ExportArgs>();
  app.add_option("NAME", a->names, "the run's parameter file");
  UnitsOption(app, a->units, "the CSV's units (default SI)");
  app.add_option("--csv", a->csv, "write the CSV to this file, not to standard output")
      ->type_name("FILE");
  app.add_flag("--force", a->force, "export a run whose parameter file is newer than its data");
  DirOption(app, a->dir);
  return [a](std::ostream& out, std::ostream& err) {
    const std::string& name = OneName(a->names, "run name");
    // The dereference relies on UnitsOption having refused any text that names no unit system. The
    // check sees only text that was given, so the default "SI" must be a valid name itself.
    return ExportCommand(CommandWorkspace(a->dir), ParameterFileNameOf(name),
                         *UnitSystemFromText(a->units), a->csv, out, err, a->force);
  };
}

}  // namespace vortanx::cli
