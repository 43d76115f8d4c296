// ProgramError: the one way a run-time fault leaves the place where it arises, and the one
// table of what the user is told about it.
//
// Every file, device, memory or arithmetic fault is thrown as a ProgramError carrying the
// error code the user sees; the command loop is the only place that catches it and hands it to
// the error handler (restart, printer or fatal), and each command-line entry turns it into one
// line. Destructors close files and windows on the way.
//
// The category is explicit: only the engine's checked arithmetic (a stored value out of range,
// a division by zero, a square root or power that has no value, a run of too many time steps)
// throws a calculation fault, which ends the run and restarts at the main screen. Every other
// error follows the table of its code, whatever its detail says; a file fault (a failure the
// system reported for a file) also has its detail, which names the file and the system's
// reason, shown as the second line of the fatal alert.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace vortanx {

// Error codes the program raises (the handler treats every unlisted code as fatal).
enum ErrorCode : int {
  kIllegalFunctionCall = 5,  // e.g. the square root of a negative number
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kBadFileName = 52,
  kFileNotFound = 53,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kDeviceUnavailable = 68,
  kPathAccessError = 75,
  kPathNotFound = 76,
};

class ProgramError : public std::runtime_error {
 public:
  explicit ProgramError(int code, std::string detail = {})
      : std::runtime_error(detail.empty() ? "error " + std::to_string(code) : detail),
        code_(code),
        detail_(std::move(detail)) {}

  // A fault of the engine's checked arithmetic during a run; `detail` says what went wrong in
  // plain ASCII words without "|".
  static ProgramError CalculationFault(int code, std::string detail) {
    ProgramError e(code, std::move(detail));
    e.calculation_ = true;
    return e;
  }

  // A failure the system reported for a file, or a value in a file the program cannot use;
  // `detail` names the file and the reason ("Cannot write DEFAULT.SET: Permission denied").
  static ProgramError FileFault(int code, std::string detail) {
    ProgramError e(code, std::move(detail));
    e.file_ = true;
    return e;
  }

  // A file that is not there (code 53); `name` is the name as it was asked for.
  static ProgramError FileNotFound(std::string name) {
    ProgramError e(kFileNotFound, "File not found: " + name);
    e.missingFile_ = std::move(name);
    return e;
  }

  // The same error (code, category, missing file) with `detail` in place of its own.
  ProgramError WithDetail(std::string detail) const {
    ProgramError e = *this;
    static_cast<std::runtime_error&>(e) = std::runtime_error(detail);
    e.detail_ = std::move(detail);
    return e;
  }

  int code() const { return code_; }
  // The name of the file that was not found ("" for any other error).
  const std::string& missingFile() const { return missingFile_; }
  // What went wrong in words, for alerts and the command line ("" when only the code is known).
  const std::string& detail() const { return detail_; }
  bool isCalculationFault() const { return calculation_; }
  bool isFileFault() const { return file_; }

 private:
  int code_;
  std::string detail_;
  std::string missingFile_;
  bool calculation_ = false;
  bool file_ = false;
};

// How the program goes on after an error.
enum class ErrorOutcome {
  kRestart,  // continue at the main screen set-up
  kPrinter,  // open the program setup dialog, then the main screen set-up
  kFatal,    // end the program
};

// The outcome of an error code by the handler's table (calculation faults aside).
ErrorOutcome OutcomeOf(int code);

// What the user is told about an error, and how the program goes on.
struct ErrorReport {
  ErrorOutcome outcome;
  std::vector<std::string> lines;  // the alert's lines, first to last
  std::string line;                // the same in one line, for the command line
};

// The report of `error`: a calculation fault says "The calculation stopped:" with its detail
// and restarts; every other error follows the table of its code. A fatal code without a text
// of its own has the detail of a file fault as its second line, else an empty one. A file not
// found names the file on a line of its own after the table's first line. The command-line
// line is the detail when the error has one, else the table's words.
ErrorReport ReportOf(const ProgramError& error);

// The lines that say what went wrong, without the handler's line on how the program goes on:
// for a restart or printer code the table's first line (and the file's name, as in ReportOf).
// For a dialog that refuses a name itself and stays open.
std::vector<std::string> FaultLines(const ProgramError& error);

}  // namespace vortanx
