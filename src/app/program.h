// Program: the one program-wide record — start-up settings and SetupOptions, the current
// parameter set with its file name and entry units, the run data of the last run, the plot
// texts, the compared runs, and the platform it runs on. A test makes a fresh one; nothing else is
// global.
#pragma once

#include <array>
#include <string>

#include "params/entry_units.h"
#include "params/parameter_set.h"
#include "params/settings.h"
#include "platform/platform.h"
#include "platform/toolkit/menu_bar.h"
#include "platform/toolkit/window_toolkit.h"
#include "plot/run_comparison_file.h"
#include "sim/run_data.h"

namespace vortanx {

struct Program {
  explicit Program(Platform& p) : platform(p), toolkit(p), menuBar(p) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Platform& platform;
  WindowToolkit toolkit;
  MenuBar menuBar;

  StartupSettings startup;
  // True once "StartUp.set" was read whole: only then do the unit commands rewrite it, so the
  // program never writes settings it did not read.
  bool startupRead = false;
  SetupOptions setup;

  ParameterSet current;
  // False when the main screen set-up could not load PNamDflt or its parameter file.
  bool haveCurrentSet = false;
  std::string ParameterFileName;
  EntryUnits entryUnits;
  // The value texts of the stored values of the set last loaded, one after another.
  std::string LoadedValuesText;

  RunData runData;
  int PlotActive = 0;
  std::string PlotTitle;
  std::array<std::string, 3> PlotText;
  // CompareName, CompareStep, CompareSpan and CompareText of runs 1 to 3: set by the
  // comparison dialog, read back from RUNCOMP.SET by the comparison plot (the compared
  // variable is SetupOptions::CompareVariable).
  std::array<ComparedRun, kComparedRuns> compared;

  bool exitFlag = false;

  const Workspace& workspace() const { return platform.workspace(); }
  TextScreen& screen() { return platform.text(); }
};

}  // namespace vortanx
