// The command line of vortanx: the interactive program in the terminal or headless, workspace
// creation, and batch runs.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/program.h"
#include "app/settings.h"
#include "platform/headless_backend.h"
#include "platform/program_error.h"
#include "platform/terminal/terminal_backend.h"
#include "plot/plot_command.h"
#include "report/report_command.h"
#include "sim/batch.h"

namespace {

constexpr const char* kVersion = "vortanx 2.0.0";

constexpr const char* kUsage =
    "Usage: vortanx [--dir DIR]                      start the program on workspace DIR\n"
    "       vortanx --headless --script FILE [--dir DIR]\n"
    "                                                run the program on scripted input\n"
    "       vortanx init DIR                         create a workspace with the\n"
    "                                                installation files\n"
    "       vortanx run NAME[.PAR]... [--dir DIR] [--display] [--printer] [--jobs N]\n"
    "                                                run parameter sets without the screen\n"
    "       vortanx plot NAME [--dir DIR] [--set 1-4|all] [--units SI|MKS|English] [--png PREFIX]\n"
    "                                                the plot screens of a stored run as PNG\n"
    "       vortanx report NAME[,NAME...] [--units SI|MKS|English] [--out FILE] [--size WxH]\n"
    "                      [--dir DIR]               a report figure of 1 to 8 runs\n"
    "                                                (PNG, SVG or PDF by the --out extension)\n"
    "       vortanx report --sweep FILE.csv --x PARAM --y COLUMN [--group PARAM] [--out FILE]\n"
    "                                                a chart of a sweep's results\n"
    "       vortanx --help | --version\n"
    "\n"
    "DIR defaults to the current directory. The printer sink is the file LPT1.PRN in the\n"
    "workspace unless VORTANX_LPT1 names a file or \"|command\".\n"
    "Exit status: 0 success, 1 fatal error, 2 bad usage, 3 headless script ran out.\n";

int Usage(const std::string& problem) {
  std::cerr << "vortanx: " << problem << "\nTry 'vortanx --help' for more information.\n";
  return 2;
}

bool CheckWorkspace(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::cerr << "vortanx: no workspace folder " << dir << " (create one with 'vortanx init "
            << dir.string() << "')\n";
  return false;
}

int Init(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "vortanx: cannot create " << dir << ": " << ec.message() << "\n";
    return 1;
  }
  try {
    const vortanx::Workspace ws(dir);
    const auto written = vortanx::InitWorkspace(ws);
    for (const auto& name : written) std::cout << "created " << ws.PathOf(name).string() << "\n";
    if (written.empty()) std::cout << "workspace " << dir.string() << " already complete\n";
  } catch (const vortanx::ProgramError& e) {
    std::cerr << "vortanx: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int Interactive(vortanx::Backend& backend, const std::filesystem::path& dir) {
  vortanx::Platform platform(backend, vortanx::Workspace(dir));
  vortanx::Program program(platform);
  int status = 0;
  try {
    status = vortanx::RunInteractive(program);
  } catch (const vortanx::ProgramError& e) {
    // A fault while the error handler itself ran ends the program at once.
    backend.Shutdown();
    std::cerr << "vortanx: fatal error " << e.code() << ": " << e.what() << "\n";
    return 1;
  }
  backend.Shutdown();
  if (status != 0) std::cerr << "vortanx: ended by a fatal error\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "run") {
    return vortanx::RunBatch(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                             std::cerr);
  }
  if (!args.empty() && args[0] == "plot") {
    return vortanx::PlotCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                                std::cerr);
  }
  if (!args.empty() && args[0] == "report") {
    return vortanx::ReportCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                                  std::cerr);
  }
  if (!args.empty() && args[0] == "init") {
    if (args.size() != 2) return Usage("init takes one folder");
    return Init(args[1]);
  }
  std::filesystem::path dir = ".";
  std::string script;
  bool headless = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      std::cout << kVersion << "\n";
      return 0;
    } else if (a == "--dir" && i + 1 < args.size()) {
      dir = args[++i];
    } else if (a == "--script" && i + 1 < args.size()) {
      script = args[++i];
    } else if (a == "--headless") {
      headless = true;
    } else {
      return Usage("unknown argument '" + a + "'");
    }
  }
  if (!CheckWorkspace(dir)) return 2;

  if (headless) {
    if (script.empty()) return Usage("--headless needs --script FILE");
    std::ifstream in(script, std::ios::binary);
    if (!in) {
      std::cerr << "vortanx: cannot read script " << script << "\n";
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
      vortanx::HeadlessBackend backend(text.str(), std::filesystem::current_path());
      return Interactive(backend, dir);
    } catch (const vortanx::HeadlessScriptEnded& e) {
      std::cerr << "vortanx: " << e.what() << "\n";
      return 3;
    } catch (const std::invalid_argument& e) {
      std::cerr << "vortanx: " << script << ": " << e.what() << "\n";
      return 2;
    } catch (const std::exception& e) {
      std::cerr << "vortanx: " << e.what() << "\n";
      return 1;
    }
  }
  if (!script.empty()) return Usage("--script needs --headless");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::cerr
        << "vortanx: the interactive program needs a terminal (use --headless --script FILE)\n";
    return 2;
  }
  std::unique_ptr<vortanx::TerminalBackend> backend;
  try {
    backend = std::make_unique<vortanx::TerminalBackend>();
  } catch (const std::exception& e) {
    std::cerr << "vortanx: " << e.what() << "\n";
    return 1;
  }
  return Interactive(*backend, dir);
}
