// `vortanx init DIR`: a new workspace with the installation files.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "params/settings.h"
#include "platform/workspace.h"

namespace vortanx::cli {
namespace {

// Takes back the folders a failed `init` created (`created`, outermost first), once they are
// empty: the files of the workspace are written as a set, so a failure leaves none of them.
void UndoInit(const std::vector<std::filesystem::path>& created) {
  std::error_code ec;
  for (auto it = created.rbegin(); it != created.rend(); ++it) std::filesystem::remove(*it, ec);
}

// Creates `dir` and the folders above it that are missing; returns those it created,
// outermost first.
std::vector<std::filesystem::path> CreateFolders(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (std::filesystem::path p = std::filesystem::absolute(dir, ec);
       !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
    missing.insert(missing.begin(), p);
    if (p == p.parent_path()) break;
  }
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    UndoInit(missing);
    throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
  }
  return missing;
}

}  // namespace

CommandCall DefineInit(CLI::App& app) {
  auto folders = std::make_shared<std::vector<std::string>>();
  app.add_option("DIR", *folders, "the folder of the new workspace (created when missing)");
  return [folders](std::ostream& out, std::ostream&) {
    const std::filesystem::path dir = OneName(*folders, "folder");
    const std::vector<std::filesystem::path> created = CreateFolders(dir);
    std::vector<std::string> written;
    try {
      written = InitWorkspace(CommandWorkspace(dir));
    } catch (...) {
      // A full disk or a refused write leaves nothing behind: no half workspace.
      UndoInit(created);
      throw;
    }
    const Workspace ws(dir);
    for (const auto& name : written) out << "created " << ws.PathOf(name).string() << "\n";
    if (written.empty()) out << "workspace " << dir.string() << " already complete\n";
    return 0;
  };
}

}  // namespace vortanx::cli
