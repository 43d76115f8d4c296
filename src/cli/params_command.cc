// `vortanx params`: the parameter reference (params/parameter_reference.h), all of it or one
// entry, as text or as the Markdown page of the docs.
#include <memory>
#include <string>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "params/parameter_reference.h"
#include "params/value_names.h"
#include "platform/command_error.h"

namespace vortanx::cli {
namespace {

struct ParamsArgs {
  std::vector<std::string> names;
  bool markdown = false;
};

}  // namespace

CommandCall DefineParams(CLI::App& app) {
  auto a = std::make_shared<ParamsArgs>();
  app.add_option("NAME", a->names, "the parameter shown in full (any case)");
  app.add_flag("--markdown", a->markdown, "the whole reference as the Markdown page of the docs");
  return [a](std::ostream& out, std::ostream&) {
    if (a->names.empty()) {
      out << (a->markdown ? ParameterReferenceMarkdown() : ParameterTableText());
      return 0;
    }
    if (a->markdown) throw UsageError("--markdown shows the whole reference, not one parameter");
    const std::string& name = OneName(a->names, "parameter name");
    const ParameterInfo* info = FindParameterInfo(name);
    if (info == nullptr)
      throw UsageError("unknown parameter '" + name + "' (valid: " + ValueNameList() + ")");
    out << ParameterEntryText(*info);
    return 0;
  };
}

}  // namespace vortanx::cli
