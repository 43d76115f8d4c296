#include "app/error_handler.h"

#include "platform/toolkit/alert_box.h"

namespace vortanx {

ErrorOutcome OutcomeOf(int code) {
  switch (code) {
    case kBadFileName:
    case kFileNotFound:
      return ErrorOutcome::kRestart;
    case kDeviceTimeout:
    case kDeviceFault:
    case kDeviceUnavailable:
      return ErrorOutcome::kPrinter;
    default:
      return ErrorOutcome::kFatal;
  }
}

namespace {

// Faults of the calculation (an overdamped circuit, a division by zero, an overflow, a set of
// more time steps than a run can record) end the run, not the program: the alert says what went
// wrong and the main screen comes back.
bool IsRunArithmetic(const ProgramError& error) {
  const int code = error.code();
  return (code == kIllegalFunctionCall || code == kDivisionByZero || code == kOverflow ||
          code == kSubscriptOutOfRange) &&
         !error.detail().empty();
}

// The detail broken at blanks into alert lines of at most `width` characters ("|" between).
std::string WrapDetail(const std::string& detail, std::size_t width) {
  std::string out, line;
  std::size_t start = 0;
  while (start < detail.size()) {
    auto end = detail.find(' ', start);
    if (end == std::string::npos) end = detail.size();
    const std::string word = detail.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "|";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line;
}

}  // namespace

ErrorOutcome HandleError(Program& program, const ProgramError& error) {
  Platform& platform = program.platform;
  if (program.PlotActive == -1 || platform.InGraphicsMode()) platform.LeaveGraphics();
  WindowToolkit& tk = program.toolkit;
  const int code = error.code();
  std::string message;
  ErrorOutcome outcome = OutcomeOf(code);
  if (IsRunArithmetic(error)) {
    // The detail is plain ASCII text made by the engine; "|" would split it, so none is used.
    message = "The calculation stopped:|" + WrapDetail(error.detail(), 54) +
              "|  Press any key to restart.";
    outcome = ErrorOutcome::kRestart;
  } else if (code == kBadFileName) {
    message = "Bad filename or number.|Press any key to restart.";
  } else if (code == kFileNotFound) {
    message = "File not found.|  Press any key to restart.";
  } else if (outcome == ErrorOutcome::kPrinter) {
    message = "LinePrinter not available.|  Press any key to restart.";
  } else {
    std::string second;
    if (code == kOutOfMemory) second = "Out of memory.  Reboot program.";
    if (code == kOutOfStringSpace) second = "Out of string space.  Reboot program.";
    if (code == kDiskFull) second = "Disk full.";
    message = "An unexpected FATAL error has occurred.  Error Code = " + std::to_string(code) +
              "|" + second;
  }
  AlertBox(tk, 1, message, 5, 10, 9, 65);
  return outcome;
}

}  // namespace vortanx
