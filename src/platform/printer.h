// LinePrinter: text lines to the printer sink.
//
// The sink is named by the environment variable VORTANX_LPT1: a file path (appended to) or
// "|command" (the bytes piped to that command, e.g. "|lp -o raw"); by default the file
// "LPT1.PRN" in the workspace. A sink that cannot be opened raises ProgramError(68), a failed
// write ProgramError(25), a pipe that takes nothing for 10 seconds ProgramError(24).
#pragma once

#include <string>
#include <string_view>

#include "platform/workspace.h"

namespace vortanx {

class LinePrinter {
 public:
  // `timeoutSeconds`: how long a piped command may take nothing before code 24.
  explicit LinePrinter(const Workspace& workspace, double timeoutSeconds = 10);
  ~LinePrinter();
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;

  // One line of text, sent with CR LF.
  void PrintLine(std::string_view line);
  // Raw bytes (the graphics printout).
  void Write(std::string_view bytes);
  // Ends the current job: a piped command is closed and waited for.
  void Close();

 private:
  void Open();
  const Workspace& workspace_;
  std::string sink_;  // "" for the workspace file
  int fd_ = -1;
  int childPid_ = -1;
  int timeoutMs_;
};

}  // namespace vortanx
