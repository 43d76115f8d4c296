/*
 * Carries a forming run from its parameter set to its saved series. Three entry points differ only
 * in where the set comes from and share one driver, which lists the set for checking, prepares the
 * Run state, hands it to the step loop and then reports and saves. The loop moves that state
 * forward one time step at a time: search for an increment, accept it, record it, show it, prepare
 * the next. A fault thrown on the way skips the saving at the end.
 */
#include "sim/simulation.h"

#include <string>

#include "platform/program_error.h"
#include "sim/calculation_report.h"
#include "sim/increment_search.h"
#include "sim/run_data_file.h"

namespace vortanx {
namespace {

// Acceptance of the searched increment.
void Accept(Run& r) {
  // The sum is formed in double and rounded once by Store.
  r.DEFX = Store(double(r.DEFX) + r.RDEL, "DEFX");
  r.WPMT = Store(double(r.WPMT) + r.WPM, "WPMT");
  r.WDXT = Store(double(r.WDXT) + r.WDX, "WDXT");
  // The older velocity has to be shifted before VLPREV is overwritten, or both would hold the new
  // one.
  r.vlBeforeLast = r.VLPREV;
  r.VLPREV = r.VL;
  r.FF = 1;
}

// Slot N is the step number, counted from 1. DX takes the total deformation, so an searched step
// must go through Accept first.
void Record(const Run& r, int N, RunData& data) {
  data.VT[N] = r.VT;
  data.IC[N] = r.IC;
  data.PR[N] = r.PR;
  data.VL[N] = r.VL;
  data.DX[N] = r.DEFX;
  data.LX[N] = r.LX;
}

}  // namespace

RunEnding RunSteps(Run& r, const RunFlags& flags, RunOutput& out, RunData& data) {
  CalculationDisplay display(flags, out);
  display.Start();
  for (int N = 1; N <= r.DataPoints; ++N) {
    r.NPTS += 1;
    // Time is the step number times DT, not a running sum, so rounding does not build up: step 1
    // with DT = 3E-5 s gives 30 microseconds.
    r.T = Store(double(N) * r.DT, "T");
    // Until the first step is accepted, a tube that the pressure cannot move yet rests: the
    // step is recorded and shown without a search.
    if (r.NOTFIRST == 0 && r.DEFX == 0) {
      // The resting step is recorded and shown from this separate Run. Only its pressure and the
      // time pass into r, because the continue skips Accept and PrepareNextStep.
      Run rest;
      if (TubeRests(r, rest)) {
        if (flags.save) Record(rest, N, data);
        if (display.ShowStep(rest)) return RunEnding::kNotCompleteAtFullTimeSpan;
        r.PRPREV = rest.PR;
        r.TLAST = r.T;
        continue;
      }
    }
    switch (SearchIncrement(r, N, flags.display, out)) {
      case SearchEnd::kAccepted:
        break;
      case SearchEnd::kWallStopped:
      case SearchEnd::kRunaway:
        r.NPTS -= 1;  // the step being solved was never accepted: it is not counted
        [[fallthrough]];
      case SearchEnd::kNinetyNine:
        ShowDeformationComplete(r, flags, out);
        return RunEnding::kDeformationComplete;
      case SearchEnd::kSlow:
        r.NPTS -= 1;  // the step being solved was never accepted: it is not counted
        [[fallthrough]];
      case SearchEnd::kUnderflow:
        ShowNoConvergence(r, out);
        return RunEnding::kNoConvergence;
    }
    Accept(r);
    if (flags.save) Record(r, N, data);
    // True means the bar is full. With 100 steps over the span, 99 draw a block and step 100 ends
    // the run here, already counted and recorded.
    if (display.ShowStep(r)) return RunEnding::kNotCompleteAtFullTimeSpan;
    PrepareNextStep(r, N);
  }
  // A run of no steps leaves the progress label's line open: end it before the run time.
  if (r.DataPoints < 1 && !flags.display) out.Print("\n");
  // Reached only when the loop runs out. With 20 steps of .5 and a print interval of 5, the
  // printer gets T = 2.5, 5, 7.5, 10 and then 10 again.
  display.PrintLastStep(r);
  return RunEnding::kEndOfTimeSpan;
}

namespace {

// The run, with the parameter set taken from `readSet` where the run reads its file.
template <typename ReadSet>
RunResult Simulate(const Workspace& workspace, const ReadSet& readSet, const RunSettings& settings,
                   RunOutput& output, RunData& data) {
  output.StartScreen();
  const RunFlags flags = FlagsOf(settings);
  if (flags.printer) {
    output.PrinterLine("");
    output.PrinterLine("");
    output.PrinterLine("");
    output.PrinterLine(output.DateText());
    output.PrinterLine("");
  }
  output.Locate(2, 5);
  output.Print("Verify ParameterFile data\n");

  RunResult result;
  result.set = readSet();
  if (flags.save) CheckRunDataName(result.set.SetName);
  Run r;
  SetUpRun(r, result.set);
  result.DataPoints = r.DataPoints;
  // Record indexes by step without a bounds check, so the count is limited here: a step of .05
  // over a span of 100 makes 2000 and is refused.
  if (r.DataPoints > kMostRunSteps)
    throw ProgramError::CalculationFault(
        kSubscriptOutOfRange,
        "Subscript out of range: too many data points (" + std::to_string(r.DataPoints) +
            " time steps, a run holds at most " + std::to_string(kMostRunSteps) + ")");
  ShowVerification(r, result.set, flags, output);
  output.WaitKey("Press any key to continue...\n");

  ComputeGeometry(r);
  SetStartValues(r);
  // Cleared only after the set has passed its checks, so a rejected set leaves the caller's
  // earlier series in place.
  data.Clear();
  // Started after the key press, so the wait is not part of the run time.
  const double startClock = output.Now();

  result.ending = RunSteps(r, flags, output, data);
  if (result.ending == RunEnding::kEndOfTimeSpan) output.TimeSpanEnded();

  const float minutes = Store((output.Now() - startClock) / 60, "the run time");
  ShowRunTime(minutes, r.NPTS, flags, output);

  result.NPTS = r.NPTS;
  // Must be set before CompleteTrailers, which gets the step count only through data.
  data.NPTS = r.NPTS;
  // Every ending comes through here, so a run without convergence still saves its accepted steps.
  if (flags.save) {
    CompleteTrailers(data, r.VBank);
    ShowExtremes(data, flags, output);
    WriteRunDataFiles(workspace, result.set.SetName, data, &result.set);
    result.saved = true;
  } else {
    output.Print(" FILES NOT OPEN - DATA NOT RECORDED - JOB DONE\n");
  }
  output.WaitKey("\n Press any key to continue...");
  return result;
}

}  // namespace

RunResult RunSimulation(const Workspace& workspace, std::string_view ParameterFileName,
                        const RunSettings& settings, RunOutput& output, RunData& data) {
  // The lambda delays the read until Simulate has printed its heading.
  return Simulate(
      workspace, [&] { return ReadParameterFile(workspace, ParameterFileName); }, settings, output,
      data);
}

RunResult RunSimulation(const Workspace& workspace, const ParameterSet& set,
                        const RunSettings& settings, RunOutput& output, RunData& data) {
  return Simulate(
      workspace, [&] { return set; }, settings, output, data);
}

RunResult RunSimulation(const Workspace& workspace, const std::function<ParameterSet()>& readSet,
                        const RunSettings& settings, RunOutput& output, RunData& data) {
  return Simulate(workspace, readSet, settings, output, data);
}

}  // namespace vortanx
