// ProgramError: the one way a run-time fault leaves the place where it arises.
//
// Every file, device, memory or arithmetic fault is thrown as a ProgramError carrying the
// error code the user sees; the command loop is the only place that catches it and hands it to
// the error handler (restart, printer or fatal). Destructors close files and windows on the way.
#pragma once

#include <stdexcept>
#include <string>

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
};

class ProgramError : public std::runtime_error {
 public:
  explicit ProgramError(int code, std::string detail = {})
      : std::runtime_error(detail.empty() ? "error " + std::to_string(code) : detail),
        code_(code),
        detail_(std::move(detail)) {}

  int code() const { return code_; }
  // What went wrong in words, for alerts and the batch command ("" when only the code is known).
  const std::string& detail() const { return detail_; }

 private:
  int code_;
  std::string detail_;
};

}  // namespace vortanx
