// Batch runs: forming runs without the interactive screen, as `vortanx run` makes them.
//
// Each run prints what the screen would show as plain text (UTF-8) on `out`, one block per run
// in the order given, without key waits; writes its six run data files; and with the printer
// on sends its printer report to the printer sink. Without the step display a run behaves as
// display option 2 (progress bar, no step reports), with it as option 3.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workspace.h"
#include "sim/engine.h"
#include "sim/run_output.h"

namespace vortanx {

struct BatchOptions {
  bool display = false;   // every step reported on the screen text (display option 3)
  bool printer = false;   // the printer report goes to the printer sink
  int jobs = 1;           // how many runs go at once, each on a thread of its own; at least 1
  int printInterval = 1;  // every how many displayed steps the step report is printed (1, 5, 10)
  // A run that ends with no convergence before its third accepted step is run with other
  // start factors (the start-factor finder); a line before its output names the factor used.
  bool autoStart = false;
  bool progress = false;  // "K of N runs done" on `err` as the runs end (for a terminal)
  ModelChoice model{};    // the model that runs the sets (the quasi-static one unless asked)
};

// Runs the parameter files `fileNames` of `workspace` (names as stored, extension included).
// Returns 0 when every run reached an ending of the model (end of time span, deformation
// complete, no convergence); 1 when a parameter file was missing or unreadable, a run met an
// arithmetic fault (its files are then not written) or the printer failed, with one line per
// failure on `err` ("FILE: what went wrong").
int RunBatch(const Workspace& workspace, const std::vector<std::string>& fileNames,
             const BatchOptions& options, std::ostream& out, std::ostream& err);

// A RunOutput that writes the screen as plain text to a stream: cursor positions only start a
// new line (indented to the column), the progress bar is one line of blocks, code-page-437
// characters become UTF-8, the prompts and key waits are left out, and printer lines are
// collected for the caller.
class StreamOutput : public RunOutput {
 public:
  explicit StreamOutput(std::ostream& out) : out_(out) {}
  ~StreamOutput() override { Finish(); }

  void StartScreen() override {}
  void Locate(int row, int column) override;
  void Print(std::string_view text) override;
  void Tab() override;
  void ProgressBlock(int column) override;
  void PrinterLine(std::string_view line) override { printerLines_.emplace_back(line); }
  void WaitKey(std::string_view) override {}
  std::string DateText() override;
  double Now() override;

  // Ends a pending line or progress bar.
  void Finish();
  const std::vector<std::string>& printerLines() const { return printerLines_; }

 private:
  void EndBar();
  void EndLine();
  std::ostream& out_;
  std::string line_;  // CP437 text of the current line
  std::string bar_;   // the progress bar while it is being drawn
  std::vector<std::string> printerLines_;
};

}  // namespace vortanx
