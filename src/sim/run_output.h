// RunOutput: where a run shows and prints what it does.
//
// The engine knows nothing of terminals: the interactive program implements this over the text
// screen and the line printer, the batch command over plain text streams. The engine calls
// these in the order the screen and printer show them; an implementation may buffer and must
// not slow the run (flush the screen at most a few dozen times a second, and in WaitKey).
#pragma once

#include <string>
#include <string_view>

namespace vortanx {

class RunOutput {
 public:
  virtual ~RunOutput() = default;

  // Switches to the 80-column text mode with print colours black (0) on light grey (7).
  // The screen is not cleared.
  virtual void StartScreen() = 0;
  // Moves the cursor to a row (1-25) and column (1-80).
  virtual void Locate(int row, int column) = 0;
  // Prints code-page-437 text at the cursor; '\n' ends the line (the screen scrolls).
  virtual void Print(std::string_view text) = 0;
  // Moves to the next 14-column print zone.
  virtual void Tab() = 0;
  // The progress bar: puts the full block (code 219) at row 20 in `column` (1-80), then ends
  // the line.
  virtual void ProgressBlock(int column) = 0;
  // Starts the progress bar with its label: by default the label printed at row 21, column 1.
  virtual void StartProgress(std::string_view label) {
    Locate(21, 1);
    Print(label);
  }
  // The steps ran to the end of the time span without an ending of their own (the run's
  // screen says so; a stream shows nothing).
  virtual void TimeSpanEnded() {}
  // One line to the line printer, without its line end (called only when the run's printer
  // flag is on). Printer faults are thrown as ProgramError 24, 25 or 68.
  virtual void PrinterLine(std::string_view line) = 0;
  // Prints `prompt` ("Press any key to continue..." with its blanks and line breaks, exactly as
  // given) and waits for a key press. The batch command shows neither.
  virtual void WaitKey(std::string_view prompt) = 0;
  // Today's date as two-digit month, two-digit day and four-digit year: "12-22-2026".
  virtual std::string DateText() = 0;
  // Seconds on a monotonic clock, for the run time.
  virtual double Now() = 0;
};

// An output that shows and prints nothing, with an empty date and a still clock: for runs whose
// results are all that matters (benchmarks, runs held in memory). Override what is needed.
class NullOutput : public RunOutput {
 public:
  void StartScreen() override {}
  void Locate(int, int) override {}
  void Print(std::string_view) override {}
  void Tab() override {}
  void ProgressBlock(int) override {}
  void PrinterLine(std::string_view) override {}
  void WaitKey(std::string_view) override {}
  std::string DateText() override { return {}; }
  double Now() override { return 0; }
};

}  // namespace vortanx
