// The Run Program command and the link between a run and the screen.
#pragma once

#include <string>
#include <vector>

#include "app/program.h"
#include "sim/run_output.h"
#include "sim/simulation.h"

namespace vortanx {

// Shows a run on the text screen and sends its printer lines to the line printer.
//
// The run's report (every line it shows) is kept and drawn inside the main screen's frame,
// rows 2 to 23, its last lines in view; the menu bar above stays. While the run waits for a
// key, PgUp, PgDn, Up, Down, Home and End page through the whole report, F1 or ? shows the keys,
// and any other key or a click goes on. The progress bar and its label stand on the frame's
// two last inside rows. The hint line names the keys. The screen is drawn at most about 30
// times a second while the run calculates, and always when it waits.
class ScreenRunOutput : public RunOutput {
 public:
  explicit ScreenRunOutput(Program& program) : program_(program) {}
  void StartScreen() override;
  void Locate(int row, int column) override;
  void Print(std::string_view text) override;
  void Tab() override;
  void ProgressBlock(int column) override;
  void StartProgress(std::string_view label) override;
  void TimeSpanEnded() override;
  void PrinterLine(std::string_view line) override;
  void WaitKey(std::string_view prompt) override;
  std::string DateText() override;
  double Now() override;

  // The frame's inside: columns 2 to 79, rows 2 to 23.
  static constexpr int kFirstRow = 2, kLastRow = 23, kFirstCol = 2, kWidth = 78;

  // The report's lines as shown (each at most kWidth characters), for tests.
  std::vector<std::string> ReportLines() const;

 private:
  int ReportRows() const;  // the rows the report has (fewer while a progress bar shows)
  void EndLine();
  void Draw();
  void DrawSoon();  // draws when the last drawing is older than a thirtieth of a second
  void ShowHelp();

  Program& program_;
  std::vector<std::string> lines_;
  std::string partial_;  // the line being printed
  bool progress_ = false;
  std::string progressLabel_;
  int progressColumn_ = 0;
  int top_ = -1;  // the first report line in view while paging; -1: the last lines
  double lastDraw_ = -1;
};

// Runs the current parameter file ParameterFileName with the program's setup options, shows
// it on the screen, and takes the run's set name, description, time step and time span as
// the current set's. Then the run's plots.
void RunCurrentSet(Program& program);

// The "PROGRAM RUN" window: asks for the parameter file of the run, then runs it.
void RunProgramCommand(Program& program);

}  // namespace vortanx
