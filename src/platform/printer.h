// LinePrinter: text lines to the printer sink.
//
// The sink is named by the environment variable VORTANX_LPT1: a file path (appended to, a
// symbolic link followed: the path is the user's choice) or "|command" (the bytes piped to that
// command, run by /bin/sh, e.g. "|lp -o raw"); by default the file "LPT1.PRN" in the workspace,
// which is opened without following a symbolic link and must be a plain file.
//
// Faults raise the printer codes, never end the program and never pass silently:
//   68 device unavailable: the sink cannot be opened, or the command was not found (or could
//      not be run);
//   25 device fault: a write failed, or the command ended with a non-zero status or by a signal;
//   24 device timeout: a command took nothing for the device timeout, or had not ended that long
//      after its input was closed (it is then killed, with every process it started).
// A command's exit status is known only once it ends, so a print job is complete only after
// Close() has returned without an error.
#pragma once

#include <string>
#include <string_view>

#include "platform/workspace.h"

namespace vortanx {

class LinePrinter {
 public:
  // `timeoutSeconds`: the device timeout (see above).
  explicit LinePrinter(const Workspace& workspace, double timeoutSeconds = 10);
  // Closes the job; a fault found then is dropped (call Close() to hear of it).
  ~LinePrinter();
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;

  // One line of text, sent with CR LF.
  void PrintLine(std::string_view line);
  // Raw bytes (the graphics printout).
  void Write(std::string_view bytes);
  // Ends the current job: a piped command gets end of input and is waited for (at most the
  // device timeout) and its exit status checked. The next write starts a new job.
  void Close();

 private:
  void Open();
  void OpenCommand(const std::string& command);
  // How a command ended: the code it gives (0 for a clean exit) and why, in words.
  struct Ending {
    int code = 0;
    std::string why;
  };
  // Waits at most the device timeout for the command to end; the command is killed when it
  // has not ended by then.
  Ending ReapCommand();
  const Workspace& workspace_;
  int fd_ = -1;
  int childPid_ = -1;  // the command's process (the leader of its own process group)
  int timeoutMs_;
};

}  // namespace vortanx
