/*
 * Turns an error code into what the user is told and how the program goes on, by a linear search
 * of one constant table. A code without a row counts as fatal. ReportOf and FaultLines call each
 * other, but on opposite cases: ReportOf asks FaultLines only for a restart or printer row, and
 * FaultLines asks ReportOf only for a calculation fault or a fatal code, so the calls end after
 * one step. A change to either condition must keep them opposite.
 */
#include "platform/program_error.h"

#include <array>

namespace vortanx {
namespace {

// The error handler's table: the codes with their own handling and texts. Every other code is
// fatal with an empty second line.
struct ErrorTableRow {
  int code;
  ErrorOutcome outcome;
  const char* words;   // the first alert line, or for a fatal code its second line
  const char* second;  // the second alert line of a restart or printer code
};

// The size must equal the number of rows: a larger one would add zeroed rows, which match code 0
// and have null words. A fatal row may leave its second text null because ReportOf reads it only
// for other outcomes.
constexpr std::array<ErrorTableRow, 8> kErrorTable = {{
    {kBadFileName, ErrorOutcome::kRestart, "Bad filename or number.", "Press any key to restart."},
    {kFileNotFound, ErrorOutcome::kRestart, "File not found.", "  Press any key to restart."},
    {kDeviceTimeout, ErrorOutcome::kPrinter, "LinePrinter not available.",
     "  Press any key to restart."},
    {kDeviceFault, ErrorOutcome::kPrinter, "LinePrinter not available.",
     "  Press any key to restart."},
    {kDeviceUnavailable, ErrorOutcome::kPrinter, "LinePrinter not available.",
     "  Press any key to restart."},
    {kOutOfMemory, ErrorOutcome::kFatal, "Out of memory.  Reboot program.", nullptr},
    {kOutOfStringSpace, ErrorOutcome::kFatal, "Out of string space.  Reboot program.", nullptr},
    {kDiskFull, ErrorOutcome::kFatal, "Disk full.", nullptr},
}};

const ErrorTableRow* RowOf(int code) {
  for (const ErrorTableRow& row : kErrorTable)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

ErrorOutcome OutcomeOf(int code) {
  const ErrorTableRow* row = RowOf(code);
  return row ? row->outcome : ErrorOutcome::kFatal;
}

ErrorReport ReportOf(const ProgramError& error) {
  ErrorReport report;
  const int code = error.code();
  // Tested before the table is searched, since the code alone would mislead: 11 has no row, so a
  // division by zero during a run would come out as fatal.
  if (error.isCalculationFault()) {
    report.outcome = ErrorOutcome::kRestart;
    report.lines = {"The calculation stopped:", error.detail(), "  Press any key to restart."};
    report.line = "The calculation stopped: " + error.detail();
    return report;
  }
  const ErrorTableRow* row = RowOf(code);
  report.outcome = row ? row->outcome : ErrorOutcome::kFatal;
  // An outcome other than fatal can only have come from a row, so row is not null in this branch.
  if (report.outcome != ErrorOutcome::kFatal) {
    report.lines = FaultLines(error);
    report.lines.push_back(row->second);
    report.line = row->words;
  } else {
    report.lines = {"An unexpected FATAL error has occurred.  Error Code = " + std::to_string(code),
                    row                   ? row->words
                    : error.isFileFault() ? error.detail()
                                          : ""};
    report.line = row ? row->words : "Error code " + std::to_string(code) + ".";
  }
  // Last, so that a detail replaces the table's words in the one-line text only. A file fault with
  // code 61 still shows "Disk full." in the alert.
  if (!error.detail().empty()) report.line = error.detail();
  return report;
}

std::vector<std::string> FaultLines(const ProgramError& error) {
  const ErrorTableRow* row = RowOf(error.code());
  if (error.isCalculationFault() || !row || row->outcome == ErrorOutcome::kFatal)
    return {ReportOf(error).lines.front()};
  std::vector<std::string> lines = {row->words};
  if (!error.missingFile().empty()) lines.push_back("  " + error.missingFile());
  return lines;
}

}  // namespace vortanx
