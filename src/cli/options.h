// Options and checks shared by several commands.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workspace.h"
#include "sim/engine.h"
#include "sim/worker_pool.h"

namespace vortanx::cli {

// The most runs that go at once (--jobs): the most threads the worker pool starts.
inline constexpr int kMostJobs = static_cast<int>(kMostPoolThreads);

// A validator whose failure is the line `message` says for the text given.
CLI::Validator Check(std::function<bool(const std::string&)> ok,
                     std::function<std::string(const std::string&)> message);

// A whole number (decimal digits only) from `least` to `most`.
std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t least,
                                         std::uint64_t most);

// A validator of a WholeNumber from `least` to `most`, whose failure is the line `message` says
// for the text given. It passes the number on without leading zeros, which the option's own
// conversion would read as octal ("010" is ten).
CLI::Validator WholeNumberCheck(std::uint64_t least, std::uint64_t most,
                                std::function<std::string(const std::string&)> message);

// --dir DIR, the workspace folder.
void DirOption(CLI::App& app, std::string& dir);

// --jobs N, from 1 to kMostJobs; `byDefault` says the default in the help.
void JobsOption(CLI::App& app, int& jobs, const char* byDefault);

// --units SI|MKS|English, described by `what`.
void UnitsOption(CLI::App& app, std::string& units, const char* what);

// The model a command runs its sets with: --model quasi-static|coupled and the coupled model's
// --segments M, --layers K, --solver-tol REL, --crowbar and --strain-limit E.
struct ModelArgs {
  std::string model;  // "" for the default (quasi-static)
  int segments = 0, layers = 0;
  double solverTolerance = 0, strainLimit = 0;
  bool crowbar = false;
};
void ModelOptions(CLI::App& app, ModelArgs& args);
// The choice the options make for the parameter file `parameterFile` of `workspace` (none: ""):
// the coupled model also takes the set's material card (WithMaterialCard). Throws UsageError
// for a coupled-model option without --model coupled.
ModelChoice ModelChoiceOf(const ModelArgs& args, const Workspace& workspace,
                          const std::string& parameterFile);

// The workspace of --dir for a command: an existing folder, cleared of the temporaries that
// killed writers left there (Workspace::Open).
Workspace CommandWorkspace(const std::filesystem::path& dir);

// The one name a command takes.
const std::string& OneName(const std::vector<std::string>& names, const char* what);

// The parameter files of the names given (.PAR added to a name without one).
std::vector<std::string> ParameterFileNames(const std::vector<std::string>& names);

}  // namespace vortanx::cli
