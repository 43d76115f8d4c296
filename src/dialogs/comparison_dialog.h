// The "COMPARISON PLOTS" dialog: compares one variable of two or three stored runs. The user
// types (or picks from the plot-file list) the base names of the runs' parameter files,
// chooses the plot units and the variable, and starts the comparison with "GOTO PLOT".
#pragma once

#include "app/program.h"

namespace vortanx {

// Opens the dialog. "GOTO PLOT" reads each named run's parameter file, then sets
// DisplayOption 4, PlotUnits, CompareVariable and the compared runs, writes RUNCOMP.SET and
// calls PlotResults. A missing or short parameter file raises its ProgramError before any of
// that is changed or written. "EXIT" leaves without writing or changing anything; Escape does
// not close the dialog.
void ComparisonDialog(Program& program);

}  // namespace vortanx
