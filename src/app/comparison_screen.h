// The comparison screen as PlotResults shows it for DisplayOption 4: the comparison settings
// read back from RUNCOMP.SET, the runs' files of the compared variable loaded, the comparison
// text dialog, then the screen and its key.
#pragma once

#include "app/program.h"

namespace vortanx {

// The comparison screen of RUNCOMP.SET in PlotUnits. Sets CompareVariable and the compared
// runs from the file and PlotTitle and PlotText from the comparison text dialog. A damaged run
// data file is refused with an alert on the text screen; a missing RUNCOMP.SET or run data
// file raises ProgramError 53 (with PlotActive still -1, so the handler leaves the graphics
// screen first).
void PlotComparison(Program& program);

}  // namespace vortanx
