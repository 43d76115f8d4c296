// The "PARAMETER FILE" entry form: shows the current parameter set in the entry units, loads
// another file as a template, shows each value's limits, and either saves the set under a
// name ("SAVE") or goes on with it unsaved ("GOTO SETUP"); both check every value against its
// limits and the run's data points first and end in the program setup dialog.
#pragma once

#include "app/program.h"

namespace vortanx {

void ParameterEntryForm(Program& program);

}  // namespace vortanx
