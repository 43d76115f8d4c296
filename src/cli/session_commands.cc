// The interactive program on a terminal, and the same program on a headless script.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "cli/defines.h"
#include "cli/options.h"
#include "cli/shown_text.h"
#include "platform/command_error.h"
#include "platform/headless_backend.h"
#include "platform/terminal/terminal_backend.h"

namespace vortanx::cli {
namespace {

// The longest line a headless script may have: no valid line comes near it.
constexpr std::size_t kMostScriptLine = 65536;

struct SessionRequest {
  std::string dir = ".", script;
  std::vector<std::string> names;
};

// The text of a headless script; none when a line is longer than kMostScriptLine (a script of
// no line ends, such as /dev/zero, is refused without reading it all).
std::optional<std::string> ReadScript(std::istream& in) {
  std::string text;
  std::size_t lineLength = 0;
  char buffer[8192];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const std::string_view chunk(buffer, static_cast<std::size_t>(in.gcount()));
    for (char c : chunk) {
      lineLength = c == '\n' ? 0 : lineLength + 1;
      if (lineLength > kMostScriptLine) return std::nullopt;
    }
    text += chunk;
  }
  return text;
}

}  // namespace

CommandCall DefineInteractive(CLI::App& app) {
  auto r = std::make_shared<SessionRequest>();
  DirOption(app, r->dir);
  app.add_option("WORD", r->names)->type_name("");
  return [r](std::ostream&, std::ostream& err) {
    if (!r->names.empty()) throw UsageError("unknown argument '" + r->names[0] + "'");
    const std::filesystem::path dir = CommandWorkspace(r->dir).dir();
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
      err << "vortanx: the interactive program needs a terminal (use --headless --script FILE)\n";
      return 2;
    }
    TerminalBackend backend;
    return RunSession(backend, dir, err);
  };
}

CommandCall DefineHeadless(CLI::App& app) {
  auto r = std::make_shared<SessionRequest>();
  app.add_option("--script", r->script, "the script of keys and checks")->type_name("FILE");
  DirOption(app, r->dir);
  app.add_option("WORD", r->names)->type_name("");
  return [r](std::ostream&, std::ostream& err) {
    if (!r->names.empty()) throw UsageError("unknown argument '" + r->names[0] + "'");
    if (r->script.empty()) throw UsageError("--headless needs --script FILE");
    const std::filesystem::path dir = CommandWorkspace(r->dir).dir();
    std::ifstream in(r->script, std::ios::binary);
    std::error_code ec;
    // A folder opens like a file but reads as nothing: it is said, not run as an empty script.
    if (!in || std::filesystem::is_directory(r->script, ec)) {
      err << "vortanx: cannot read script " << ShownLine(r->script) << "\n";
      return 2;
    }
    const std::optional<std::string> text = ReadScript(in);
    if (!text) {
      err << "vortanx: " << ShownLine(r->script) << ": a line is longer than " << kMostScriptLine
          << " characters\n";
      return 2;
    }
    std::unique_ptr<HeadlessBackend> backend;
    try {
      backend = std::make_unique<HeadlessBackend>(*text, std::filesystem::current_path());
    } catch (const std::invalid_argument& e) {
      err << "vortanx: " << ShownLine(r->script + ": " + e.what()) << "\n";
      return 2;
    }
    return RunSession(*backend, dir, err);
  };
}

}  // namespace vortanx::cli
