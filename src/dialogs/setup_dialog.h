// The "PROGRAM SETUP" dialog: how the next run is shown, printed and plotted. It preselects the
// setup stored in "DEFAULT.SET"; "GOTO RUN" stores the choices back, sets the setup options
// and runs the current set at once (or, while the current set is still "PDEFAULT", opens the
// Run Program command). "EXIT" and Escape leave without storing.
#pragma once

#include "app/program.h"

namespace vortanx {

void ProgramSetupDialog(Program& program);

}  // namespace vortanx
