// The figure calls of `vortanx`: finding `vortanx-figures` and handing a command over to it.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "figures/figures.h"

namespace fs = std::filesystem;

namespace vortanx {
namespace {

// Serves a program that cannot draw: Main replaces the process with the figure program before a
// drawing command's options are even declared, so the drawing calls below only throw if reached.
[[noreturn]] void NoFigures() { throw std::logic_error("this program draws no figures"); }

}  // namespace

bool ProgramDrawsFigures() { return false; }

fs::path FigureProgramFor(const fs::path& program) {
  std::error_code ec;
  // Links are resolved first, so a program started through a link is searched from its real
  // folder; on failure the path stays as given.
  fs::path real = fs::canonical(program, ec);
  if (ec) real = program;
  const fs::path folder = real.parent_path();
  const fs::path candidates[] = {
      folder / VORTANX_FIGURE_PROGRAM,
      (folder / VORTANX_FIGURES_FROM_BIN / VORTANX_FIGURE_PROGRAM).lexically_normal()};
  for (const fs::path& candidate : candidates)
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  throw std::runtime_error("the figure program is missing (looked for " + candidates[0].string() +
                           " and " + candidates[1].string() + ")");
}

void HandToFigureProgram(const std::vector<std::string>& args) {
  // On Linux this link names the running executable, so neither PATH nor argv[0] matters.
  const fs::path figures = FigureProgramFor("/proc/self/exe");
  std::vector<char*> argv;
  std::string name = figures.string();
  argv.push_back(name.data());
  // argv points into these copies and into name, so neither may change before execv.
  std::vector<std::string> words = args;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  // Reached only when execv fails, since on success it never returns.
  throw std::runtime_error("cannot start " + name + ": " + std::strerror(errno));
}

int ReportFigures(const ReportRequest&, std::ostream&, std::ostream&) { NoFigures(); }

bool IsFigureSize(const std::string&) { NoFigures(); }

std::vector<std::string> RunNamesOf(const std::string&) { NoFigures(); }

std::string SensitivityChartFile(const SensitivityStudy&, const std::string&) { NoFigures(); }

std::string ToleranceChartFile(const ToleranceTable&, const ToleranceSummary&, const std::string&,
                               const std::string&) {
  NoFigures();
}

}  // namespace vortanx
