// The Run Program command and the link between a run and the screen.
#pragma once

#include "app/program.h"
#include "sim/run_output.h"
#include "sim/simulation.h"

namespace vortanx {

// Shows a run on the text screen and sends its printer lines to the line printer. The screen
// is shown at most about 30 times a second while the run calculates, and always when it waits.
class ScreenRunOutput : public RunOutput {
 public:
  explicit ScreenRunOutput(Program& program) : program_(program) {}
  void StartScreen() override;
  void Locate(int row, int column) override;
  void Print(std::string_view text) override;
  void Tab() override;
  void ProgressBlock(int column) override;
  void PrinterLine(std::string_view line) override;
  void WaitKey(std::string_view prompt) override;
  std::string DateText() override;
  double Now() override;

 private:
  Program& program_;
};

// Runs the current parameter file ParameterFileName with the program's setup options, shows
// it on the screen, and takes the run's set name, description, time step and time span as
// the current set's. Then the run's plots.
void RunCurrentSet(Program& program);

// The "PROGRAM RUN" window: asks for the parameter file of the run, then runs it.
void RunProgramCommand(Program& program);

}  // namespace vortanx
