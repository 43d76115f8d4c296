#include "plot/plot_pictures.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "params/parameter_set.h"
#include "params/settings.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/graphics/png_writer.h"
#include "platform/printer.h"
#include "platform/program_error.h"
#include "plot/graphics_printout.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"
#include "plot/plot_set.h"

namespace vortanx {

StartupSettings PictureStartupSettings(const Workspace& workspace) {
  if (!workspace.Exists(kStartUpFile)) return {};
  try {
    return ReadStartupSettings(workspace);
  } catch (const ProgramError&) {
    return {};  // an unreadable file: the settings of a fresh workspace
  }
}

namespace {

// The parameter file `fileName`; its errors name it.
ParameterSet ReadNamedParameterFile(const Workspace& workspace, const std::string& fileName) {
  try {
    return ReadParameterFile(workspace, fileName);
  } catch (const ProgramError& e) {
    const std::string what = e.what();
    if (what.find(fileName) != std::string::npos) throw;
    throw std::runtime_error(fileName + ": " + what);
  }
}

}  // namespace

int WritePlotPictures(const Workspace& workspace, const std::string& fileName,
                      const PlotPictureOptions& options, std::ostream& out, std::ostream& err) {
  StartupSettings startup = PictureStartupSettings(workspace);
  const UnitSystem units = options.units.value_or(startup.Units.ValueOr(UnitSystem::kSI));
  try {
    const ParameterSet header = ReadNamedParameterFile(workspace, fileName);
    auto data = std::make_unique<RunData>();
    // Every chosen set is loaded once before anything is written or printed, so a damaged run
    // data file leaves no picture and no printout behind.
    RunLoadOptions load;
    load.required = PlotSetsVariables(options.sets);
    load.parameterFile = fileName;
    load.force = options.force;
    const RunFiles run = LoadRun(workspace, header.SetName, load);
    if (!run.note.empty()) out << "note: " << run.note << "\n";
    for (int set : options.sets)
      LoadPlotSet(run, set, units, header.TimeStep, header.TimeSpan, *data);
    const std::string prefix =
        options.prefix.empty() ? (workspace.dir() / header.SetName).string() : options.prefix;
    const std::array<std::string, 3> plotText = {BankLine(header.CBank, header.VBank),
                                                 header.Description, run.note};
    GraphicsScreen screen;
    LinePrinter printer(workspace);
    for (int set : options.sets) {
      const FrameSettings settings = FrameSettingsOf(startup);
      PlotScreen plot = LoadPlotSet(run, set, units, header.TimeStep, header.TimeSpan, *data);
      plot.PlotText = plotText;
      DrawPlotScreen(screen, settings, plot);
      if (options.pictures) {
        const std::string png = prefix + "-" + std::to_string(set) + ".png";
        try {
          WritePng(screen, png);
        } catch (const ProgramError& e) {
          // A full disk says so without the file's name: the message names it.
          const std::string what = e.what(), name = std::filesystem::path(png).filename();
          if (what.find(name) != std::string::npos) throw;
          throw std::runtime_error(name + ": " + what);
        }
        out << "wrote " << png << "\n";
      }
      if (options.printer) {
        PrintGraphicsScreen(screen, startup, printer, "LPT1", 0, 0);
        out << "printed set " << set << "\n";
      }
    }
  } catch (const std::runtime_error& e) {
    // A missing or damaged file (ProgramError, RunFileRefused), no console font to print the
    // screen's texts with, a picture that cannot be written, or a printer fault.
    err << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vortanx
