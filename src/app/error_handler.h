// The program-wide error handler: tells the user about a ProgramError in an alert and says
// how the program goes on.
#pragma once

#include "app/program.h"
#include "platform/program_error.h"

namespace vortanx {

enum class ErrorOutcome {
  kRestart,  // continue at the main screen set-up
  kPrinter,  // open the program setup dialog, then the main screen set-up
  kFatal,    // end the program
};

// The outcome of an error code, without showing anything.
ErrorOutcome OutcomeOf(int code);

// Shows the alert for `error` (on the text screen: a graphics mode is left first) and returns
// what comes next. While this runs no error is caught: a fault here ends the program.
ErrorOutcome HandleError(Program& program, const ProgramError& error);

}  // namespace vortanx
