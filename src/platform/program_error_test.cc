/*
 * Runs ReportOf over a table of errors and compares the outcome, the alert's lines and the
 * one-line text of each. The rows cover codes with and without a table entry, with and without a
 * detail, and the special categories: missing file, file fault and calculation fault. FaultLines
 * is reached through ReportOf for the restart and printer codes.
 */
#include "platform/program_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vortanx {
namespace {

// The alert and the command line tell the same words from the one table.
TEST(ErrorReport, OneTableForTheAlertAndTheCommandLine) {
  // Pairs of rows differ in one property to pin down a rule. Code 75 appears as a file fault,
  // whose detail becomes the second alert line, and as a plain error, whose second line stays
  // empty although its detail still reaches the command line. Code 61 appears without a detail and
  // as a file fault: the alert is the same, the one-line text is not.
  const struct {
    ProgramError error;
    ErrorOutcome outcome;
    std::vector<std::string> lines;
    const char* line;
  } cases[] = {
      {ProgramError(kFileNotFound),
       ErrorOutcome::kRestart,
       {"File not found.", "  Press any key to restart."},
       "File not found."},
      // A missing file is named on a line of its own.
      {ProgramError::FileNotFound("NOSUCH.PAR"),
       ErrorOutcome::kRestart,
       {"File not found.", "  NOSUCH.PAR", "  Press any key to restart."},
       "File not found: NOSUCH.PAR"},
      {ProgramError(kDeviceFault, "Device fault"),
       ErrorOutcome::kPrinter,
       {"LinePrinter not available.", "  Press any key to restart."},
       "Device fault"},
      {ProgramError(kDiskFull),
       ErrorOutcome::kFatal,
       {"An unexpected FATAL error has occurred.  Error Code = 61", "Disk full."},
       "Disk full."},
      // Codes 5 and 6 outside a run are fatal, detail or not.
      {ProgramError(kOverflow, "Overflow"),
       ErrorOutcome::kFatal,
       {"An unexpected FATAL error has occurred.  Error Code = 6", ""},
       "Overflow"},
      {ProgramError(kIllegalFunctionCall),
       ErrorOutcome::kFatal,
       {"An unexpected FATAL error has occurred.  Error Code = 5", ""},
       "Error code 5."},
      // A fault the system reported for a file names it and the reason.
      {ProgramError::FileFault(kPathAccessError, "Cannot write DEFAULT.SET: Permission denied"),
       ErrorOutcome::kFatal,
       {"An unexpected FATAL error has occurred.  Error Code = 75",
        "Cannot write DEFAULT.SET: Permission denied"},
       "Cannot write DEFAULT.SET: Permission denied"},
      {ProgramError::FileFault(kDiskFull, "Cannot write DEFAULT.SET: No space left on device"),
       ErrorOutcome::kFatal,
       {"An unexpected FATAL error has occurred.  Error Code = 61", "Disk full."},
       "Cannot write DEFAULT.SET: No space left on device"},
      {ProgramError(kPathAccessError, "a detail of no file"),
       ErrorOutcome::kFatal,
       {"An unexpected FATAL error has occurred.  Error Code = 75", ""},
       "a detail of no file"},
      {ProgramError::CalculationFault(kDivisionByZero, "Division by zero in VL"),
       ErrorOutcome::kRestart,
       {"The calculation stopped:", "Division by zero in VL", "  Press any key to restart."},
       "The calculation stopped: Division by zero in VL"},
  };
  for (const auto& c : cases) {
    // The one-line text is different in every row, so it identifies the failing case.
    SCOPED_TRACE(c.line);
    const ErrorReport report = ReportOf(c.error);
    EXPECT_EQ(report.outcome, c.outcome);
    // Compares whole vectors, so a missing, extra or reordered line fails, and so does dropping
    // the empty second line of a fatal code.
    EXPECT_EQ(report.lines, c.lines);
    EXPECT_EQ(report.line, c.line);
  }
}

}  // namespace
}  // namespace vortanx
