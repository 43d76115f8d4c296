// `vortanx materials`: the material library, or one of its materials.
#include <memory>
#include <string>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "study/material_listing.h"

namespace vortanx::cli {

CommandCall DefineMaterials(CLI::App& app) {
  auto names = std::make_shared<std::vector<std::string>>();
  app.add_option("NAME", *names, "one material of the library, shown in full (any case)");
  return [names](std::ostream& out, std::ostream&) {
    return MaterialsCommand(names->empty() ? "" : OneName(*names, "material name"), out);
  };
}

}  // namespace vortanx::cli
