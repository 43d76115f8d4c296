// `vortanx materials`: the material library, or one of its materials.
#include <memory>
#include <string>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "study/material_listing.h"

namespace vortanx::cli {

CommandCall DefineMaterials(CLI::App& app) {
  struct Args {
    std::vector<std::string> names;
    bool markdown = false;
  };
  // Shared with the returned call, because parsing fills the fields only after this function has
  // ended.
  auto a = std::make_shared<Args>();
  app.add_option("NAME", a->names, "one material of the library, shown in full (any case)");
  app.add_flag("--markdown", a->markdown, "the library's tables as docs/materials.md holds them");
  return [a](std::ostream& out, std::ostream&) {
    // Without a name the listing gets "", which stands for the whole library; OneName would throw
    // on an empty list, so it is called only when there is a name.
    return MaterialsCommand(a->names.empty() ? "" : OneName(a->names, "material name"), out,
                            a->markdown);
  };
}

}  // namespace vortanx::cli
