// PlotResults: the plots of one run. It decides whether and what to plot, shows the
// introduction screen, reads the run header from the parameter file, asks for the plot texts,
// and for each chosen plot set loads the set's three run data files (plot/plot_set.h), draws the
// screen and waits for its key.
#pragma once

#include <string>

#include "app/program.h"
#include "platform/platform.h"
#include "sim/run_data_file.h"

namespace vortanx {

// The plots of the current parameter file's run, as the program settings ask for them
// (DisplayOption 4: the comparison screen of RUNCOMP.SET).
void PlotResults(Program& program);

// The end of every plot screen, run-variable or comparison: waits for X or P (WaitForPlotKey,
// S saving the screen as `pngName` meanwhile); P prints the screen first.
void EndPlotScreen(Program& program, const std::string& pngName);

// Shows why a run data file was refused, in an alert on the text screen.
void RefuseRunFile(Program& program, const RunFileRefused& refused);

enum class PlotKey { kExit, kPrint };

// Waits for the key that ends a plot screen: keys already waiting are discarded first, and
// only X, Escape, a click (all three: kExit) and P (either case) are taken. S (either case)
// saves the screen as the PNG file `pngName` in the workspace and says so in the key hint's
// row, F1 shows the keys over the picture; then it waits again.
PlotKey WaitForPlotKey(Platform& platform, const std::string& pngName);

}  // namespace vortanx
