// The "PLOT VARIABLES" dialog: plots the stored results of an earlier run again. The user
// types (or picks from the plot-file list) the run's parameter file name, chooses the plot
// units and which of the four plot sets are drawn, and starts the plots with "GOTO PLOT".
#pragma once

#include "app/program.h"

namespace vortanx {

// Opens the dialog; on "GOTO PLOT" sets ParameterFileName, PlotUnits and the four PlotSetOn
// flags and calls PlotResults. "EXIT" and Escape leave without changing anything.
void PlotVariablesDialog(Program& program);

}  // namespace vortanx
