/*
 * Turns a stored run into PNG pictures without a display: the words are parsed and checked first,
 * then the workspace folder and its startup settings, then the parameter file, whose set name,
 * time step and time span drive the loading of each plot set. One screen and one RunData serve the
 * chosen sets in turn: load, draw, write. Arguments are settled before any file is touched, so
 * exit code 2 means nothing was read or written; later failures print one line and give 1.
 */
#include "plot/plot_command.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/settings.h"
#include "params/parameter_set.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/graphics/png_writer.h"
#include "platform/program_error.h"
#include "platform/workspace.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"
#include "plot/plot_results.h"

namespace vortanx {
namespace {

constexpr const char* kUsage =
    "usage: vortanx plot NAME[.PAR] [--dir DIR] [--set 1-4|all] [--units SI|MKS|English] "
    "[--png PREFIX]";

int Usage(std::ostream& err, const std::string& problem) {
  err << "vortanx plot: " << problem << "\n" << kUsage << "\n";
  return 2;
}

// The length test keeps substr in range. toupper gets an unsigned char because a negative char
// value is undefined for it.
bool HasParExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".PAR";
}

}  // namespace

int PlotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string name, dir = ".", setText = "all", units, prefix;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option in last place has no value, fails its own branch and falls to the '-' test below,
    // hence "unknown or incomplete".
    const bool hasValue = i + 1 < args.size();
    if (a == "--dir" && hasValue)
      dir = args[++i];
    else if (a == "--set" && hasValue)
      setText = args[++i];
    else if (a == "--units" && hasValue)
      units = args[++i];
    else if (a == "--png" && hasValue)
      prefix = args[++i];
    else if (!a.empty() && a[0] == '-')
      return Usage(err, "unknown or incomplete option '" + a + "'");
    else if (name.empty())
      name = a;
    else
      return Usage(err, "one run name only ('" + a + "' is a second)");
  }
  if (name.empty()) return Usage(err, "no run name");
  std::vector<int> sets;
  if (setText == "all") {
    sets = {1, 2, 3, 4};
  } else if (setText.size() == 1 && setText[0] >= '1' && setText[0] <= '4') {
    sets = {setText[0] - '0'};
  } else {
    return Usage(err, "--set takes 1, 2, 3, 4 or all");
  }
  if (!units.empty() && units != "SI" && units != "MKS" && units != "English")
    return Usage(err, "--units takes SI, MKS or English");
  // With the error code argument a failed lookup gives false and does not throw; this check stands
  // outside the try block.
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    err << "vortanx plot: no workspace folder " << dir << "\n";
    return 1;
  }

  const Workspace workspace{std::filesystem::path(dir)};
  StartupSettings startup;
  if (workspace.Exists(kStartUpFile)) {
    try {
      startup = ReadStartupSettings(workspace);
    } catch (const ProgramError&) {
      startup = StartupSettings{};  // an unreadable file: the settings of a fresh workspace
    }
  }
  // Needs startup, so it comes after the settings are read; a --units value wins.
  if (units.empty()) units = PlotUnitSystem(startup.Units);
  const FrameSettings settings = FrameSettingsOf(startup);
  const std::string fileName = HasParExtension(name) ? name : name + ".PAR";
  try {
    const ParameterSet header = ReadParameterFile(workspace, fileName);
    // The name stored in the file counts, not the one typed: pdefault.par with SetName PDEFAULT
    // gives PDEFAULT-1.png and so on.
    if (prefix.empty()) prefix = (std::filesystem::path(dir) / header.SetName).string();
    const std::array<std::string, 3> plotText = {BankLine(header.CBank, header.VBank),
                                                 header.Description, ""};
    auto data = std::make_unique<RunData>();
    GraphicsScreen screen;
    // A failure ends the loop at that set; pictures already written for earlier sets stay.
    for (int set : sets) {
      const PlotSetScreen plot = LoadPlotSet(workspace, header.SetName, set, units, header.TimeStep,
                                             header.TimeSpan, *data);
      std::string title;
      DrawPlotScreen(screen, settings, plot, units, title, plotText);
      const std::string png = prefix + "-" + std::to_string(set) + ".png";
      WritePng(screen, png);
      out << "wrote " << png << "\n";
    }
  } catch (const RunFileRefused& refused) {
    err << "vortanx plot: " << refused.what() << "\n";
    return 1;
  } catch (const ProgramError& e) {
    err << "vortanx plot: " << e.what() << "\n";
    return 1;
  } catch (const std::runtime_error& e) {
    // No console font to print the screen's texts with, or a picture that cannot be written.
    err << "vortanx plot: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vortanx
