// The program-wide error handler: tells the user about a ProgramError in an alert and says
// how the program goes on (the outcome and texts come from ReportOf in program_error.h).
#pragma once

#include "app/program.h"
#include "platform/program_error.h"

namespace vortanx {

// Shows the alert for `error` (on the text screen: a graphics mode is left first) and returns
// what comes next. While this runs no error is caught: a fault here ends the program.
ErrorOutcome HandleError(Program& program, const ProgramError& error);

}  // namespace vortanx
