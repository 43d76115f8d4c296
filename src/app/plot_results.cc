#include "app/plot_results.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "app/comparison_screen.h"
#include "dialogs/help.h"
#include "dialogs/plot_texts.h"
#include "params/parameter_set.h"
#include "platform/graphics/png_writer.h"
#include "platform/program_error.h"
#include "platform/toolkit/alert_box.h"
#include "plot/graphics_printout.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"
#include "plot/plot_set.h"

namespace vortanx {
namespace {

constexpr int kSetsOfRun = 4;
// Where S says on the bottom row that the screen was saved.
// The save message stands on the hint's row after the hint.
constexpr int kSaveMessageColumn = 52;
constexpr std::size_t kSaveMessageWidth = 29;

void ShowIntroduction(Program& p) {
  TextScreen& s = p.screen();
  s.Clear();
  const std::string rule(80, '=');
  s.PrintLine("");
  s.PrintLine("");
  s.PrintLine(rule);
  s.PrintLine("");
  // The title has 16 characters, so 32 blanks on the left centre it in 80 columns.
  s.Locate(s.Row(), 33);
  s.PrintLine("KESTRAN Ver. 2.0");
  const char* const lines[] = {
      "",
      "          A PROGRAM FOR FOR PLOTTING THE DATA FROM THE SIMULATION OF",
      "               THE ELECTROMAGNETIC FORMING OF THIN WALL TUBING",
      "",
      "",
      "          Bank voltage, coil current, magnetic pressure, workpiece velocity,",
      "          deformation and coil inductance of a stored run, three at a time,",
      "          in SI, MKS or English units.",
      "",
      "",
  };
  for (const char* line : lines) s.PrintLine(line);
  s.PrintLine(rule);
  s.PrintLine("                             PLOT THREE VARIABLES");
  s.PrintLine(rule);
  s.PrintLine("");
  s.PrintLine(" READ IN DATA FILES ......");
  p.platform.Present();
  p.platform.Pause(2);
}

}  // namespace

void RefuseRunFile(Program& p, const RunFileRefused& refused) {
  Platform& platform = p.platform;
  if (platform.InGraphicsMode()) platform.LeaveGraphics();
  std::string what = refused.what();
  const auto colon = what.find(": ");
  std::string message = "This run cannot be plotted:|";
  const bool stale = dynamic_cast<const StaleRun*>(&refused) != nullptr;
  if (stale && what.find(" is newer") != std::string::npos) {
    message += what.substr(0, what.find(" is newer")) + " was changed after its run.|" +
               "Run the set again to plot it.";
  } else if (stale) {
    // The run of another parameter file of the same set name.
    message +=
        what.substr(0, colon) + " did not make the run on file.|" + "Run it again to plot it.";
  } else if (colon != std::string::npos) {
    message += "The run data file " + what.substr(0, colon) + "|" + what.substr(colon + 2) + ".";
  } else {
    message += what;
  }
  message += "|  Press any key to return.";
  AlertBox(p.toolkit, 1, message, 5, 10, 10, 65);
}

void PlotResults(Program& p) {
  Platform& platform = p.platform;
  p.PlotActive = -1;
  p.runData.Clear();
  if (platform.InGraphicsMode()) platform.LeaveGraphics();
  p.screen().Color(0, 7);
  if (p.setup.PlotUnits.empty()) {
    p.setup.PlotUnits = p.startup.Units;
    p.setup.DisplayOption = 2;
    p.setup.PlotSetOn = {-1, -1, -1, -1};
  }
  // A setting that names no unit system is drawn in SI.
  const UnitSystem units = p.setup.PlotUnits.ValueOr(UnitSystem::kSI);
  if (p.setup.DisplayOption == 1) {
    p.PlotActive = 0;
    return;
  }
  ShowIntroduction(p);
  if (p.setup.DisplayOption == 4) {
    PlotComparison(p);
    p.PlotActive = 0;
    return;
  }

  // The run header: name, description, the bank and the time axis, from the parameter file.
  const ParameterSet header = ReadParameterFile(p.workspace(), p.ParameterFileName);
  p.current.SetName = header.SetName;
  p.current.Description = header.Description;
  p.current.TimeStep = header.TimeStep;
  p.current.TimeSpan = header.TimeSpan;
  p.PlotText = {BankLine(header.CBank, header.VBank), "", ""};
  PlotTextDialog(p);

  for (int set = 1; set <= kSetsOfRun; ++set) {
    if (p.setup.PlotSetOn[set - 1] != -1) continue;
    // Read for every screen: a printout leaves its printed area as the screen size.
    const FrameSettings settings = FrameSettingsOf(p.startup);
    PlotScreen screen;
    try {
      // A run older than its parameter file is of the set as it was: refused, not drawn under
      // the set's new figures.
      screen = LoadPlotSet(p.workspace(), header.SetName, set, units, header.TimeStep,
                           header.TimeSpan, p.runData, p.ParameterFileName);
    } catch (const RunFileRefused& refused) {
      RefuseRunFile(p, refused);
      p.PlotActive = 0;
      return;
    }
    platform.EnterGraphics(settings.ScreenMode);
    p.PlotTitle = screen.PlotTitle;
    screen.PlotText = p.PlotText;
    DrawPlotScreen(platform.graphics(), settings, screen);
    platform.Present();
    EndPlotScreen(p, header.SetName + "-" + std::to_string(set) + ".PNG");
  }
  p.PlotActive = 0;
}

void EndPlotScreen(Program& p, const std::string& pngName) {
  // A printer fault passes to the error handler, which leaves the graphics screen first
  // (PlotActive is -1) and opens the setup dialog.
  if (WaitForPlotKey(p.platform, pngName) == PlotKey::kPrint)
    PrintGraphicsScreen(p.platform.graphics(), p.startup, p.platform.printer(), "LPT1", 0, 0);
}

// The plot screen's keys in a box over the picture; any key or a click takes the box away and
// the picture is as it was.
void ShowPlotHelp(Platform& platform) {
  GraphicsScreen& g = platform.graphics();
  const GraphicsScreen picture = g;
  const HelpText help = HelpFor(HelpTopic::kPlotScreen);
  const int rows = static_cast<int>(help.lines.size()) + 4;
  const int cols = TextScreen::kCols < 64 ? TextScreen::kCols : 64;
  const int top = 6, left = (TextScreen::kCols - cols) / 2 + 1;
  const int cw = g.CellWidth(), ch = g.CellHeight();
  g.View((left - 1) * cw - cw / 2, (top - 1) * ch - ch / 2, (left + cols - 1) * cw + cw / 2,
         (top + rows - 1) * ch + ch / 2, 0, g.Foreground());
  g.ViewReset();
  g.Locate(top + 1, left + 2);
  g.Print(help.title);
  for (std::size_t i = 0; i < help.lines.size(); ++i) {
    g.Locate(top + 3 + static_cast<int>(i), left + 2);
    g.Print(help.lines[i]);
  }
  platform.Present();
  platform.WaitKeyOrClick();
  g.Restore(picture);
  platform.Present();
}

PlotKey WaitForPlotKey(Platform& platform, const std::string& pngName) {
  for (;;) {
    while (platform.InKey()) {
    }
    const InputEvent e = platform.WaitKeyOrClick();
    // Escape and a click leave the plot as X does.
    if (e.kind == InputEvent::Kind::kClick || e.key == Key::kEscape) return PlotKey::kExit;
    if (e.key == Key::kF1 || (e.key == Key::kChar && e.ch == '?')) {
      ShowPlotHelp(platform);
      continue;
    }
    if (e.key != Key::kChar) continue;
    const int ch = std::toupper(e.ch);
    if (ch == 'X') return PlotKey::kExit;
    if (ch == 'P') return PlotKey::kPrint;
    if (ch != 'S') continue;
    GraphicsScreen& g = platform.graphics();
    std::string message;
    try {
      WritePng(g, platform.workspace().PathOf(pngName));
      message = "Saved as " + pngName;
    } catch (const std::runtime_error&) {
      // A full disk or a folder that cannot be written: the screen says so and stays.
      message = "Could not save " + pngName;
    }
    message.resize(std::max(message.size(), kSaveMessageWidth), ' ');
    g.Locate(25, kSaveMessageColumn);
    g.Print(message.substr(0, kSaveMessageWidth));
    platform.Present();
  }
}

}  // namespace vortanx
