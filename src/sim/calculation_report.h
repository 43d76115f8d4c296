// The calculation report: everything a run shows on the screen and sends to the printer,
// from the verification list through the per-step display to the summary of extremes.
//
// Numbers are printed as PRINT puts them: the value text of the free number format followed
// by one blank. A scaled value (T in microseconds, pressures in other units) is rounded to a
// float like every stored result before it is printed. Printer lines go out only when the
// run's printer flag is on; the callers pass the flags.
#pragma once

#include <cstddef>
#include <string_view>

#include "params/parameter_set.h"
#include "sim/run_data.h"
#include "sim/run_model.h"
#include "sim/run_output.h"
#include "sim/run_settings.h"

namespace vortanx {

inline constexpr double kMicrosecond = 1e6f;  // s to us

// One printed line, built without touching the heap: texts and numbers as PRINT puts them.
class ReportLine {
 public:
  ReportLine& operator<<(std::string_view text);
  ReportLine& operator<<(float value);
  ReportLine& operator<<(double value);
  ReportLine& operator<<(int value);  // an integer text with its sign position, no blank
  std::string_view Text() const { return {buf_, size_}; }

 private:
  static constexpr std::size_t kCapacity = 240;
  char buf_[kCapacity];
  std::size_t size_ = 0;
};

// A line on the screen, ended by a line break.
void Show(RunOutput& out, const ReportLine& line);

// value x factor, rounded to float as every result is.
float Scaled(float value, double factor);

// The verification list of the values read and the constants derived from them, on the screen
// and (printer flag on) the printer.
void ShowVerification(const Run& run, const ParameterSet& set, const RunFlags& flags,
                      RunOutput& out);

// The per-step display of the time-step loop: the full step report of every accepted step
// (with every PrintInterval-th also printed), or the progress bar.
class CalculationDisplay {
 public:
  CalculationDisplay(const RunFlags& flags, RunOutput& out) : flags_(flags), out_(out) {}

  // " Calculation Progress" at row 21 when the progress bar is shown.
  void Start();
  // Shows the accepted step. Returns true when the progress bar is full: the run ends at the
  // end of the time span (the message is shown here).
  bool ShowStep(const Run& run);
  // The printer's report of the last step at the normal end of the time span.
  void PrintLastStep(const Run& run);

 private:
  bool ProgressBar(const Run& run);

  const RunFlags& flags_;
  RunOutput& out_;
  float printerCount_ = 0;  // displayed steps since the last printed step report
};

// The run endings' messages (the time shown is run.T).
void ShowDeformationComplete(const Run& run, const RunFlags& flags, RunOutput& out);
void ShowNoConvergence(const Run& run, RunOutput& out);
// " RUN TIME=" minutes "MINUTES FOR" NPTS "DATA POINTS", on the screen and the printer.
void ShowRunTime(float minutes, int NPTS, const RunFlags& flags, RunOutput& out);

// The summary of extremes from the trailers of `data` (written by CompleteTrailers).
void ShowExtremes(const RunData& data, const RunFlags& flags, RunOutput& out);

}  // namespace vortanx
