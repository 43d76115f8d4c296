#include "sim/simulation.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/rounding.h"
#include "sim/run_data_file.h"

namespace vortanx {
namespace {

constexpr double kSettleTime = 2e-5f;       // 20 us
constexpr double kMicrosecond = 1e6f;       // s to us
constexpr double kEnglishLength = 39370.0;  // m to mils, kept in double precision
constexpr int kSlowLimit = 50;

// One printed line, built without touching the heap: texts and numbers as PRINT puts them
// (a number is its value text and one blank).
class Line {
 public:
  Line& operator<<(std::string_view text) {
    const std::size_t n = std::min(text.size(), kCapacity - size_);
    std::memcpy(buf_ + size_, text.data(), n);
    size_ += n;
    return *this;
  }
  Line& operator<<(float value) { return *this << std::string_view(ValueText(value)) << " "; }
  Line& operator<<(double value) { return *this << std::string_view(ValueText(value)) << " "; }
  Line& operator<<(int value) { return *this << std::string_view(PrintedNumber(value)); }
  std::string_view Text() const { return {buf_, size_}; }

 private:
  static constexpr std::size_t kCapacity = 240;
  char buf_[kCapacity];
  std::size_t size_ = 0;
};

// A line on the screen, ended by a line break.
void Show(RunOutput& out, const Line& line) {
  out.Print(line.Text());
  out.Print("\n");
}

// A float quantity scaled for printing: the product is rounded to float like every result.
float Scaled(float value, double factor) { return Store(value * factor, "a printed value"); }

// The eight lines of the step report (the eighth is empty).
struct StepReport {
  Line lines[7];
};

StepReport MakeStepReport(const Run& r) {
  StepReport rep;
  rep.lines[0] << " T =" << Scaled(r.T, kMicrosecond) << " WPM=" << r.WPM << " WKIN=" << r.WKIN
               << " WPK=" << r.WPK << " WDX=" << r.WDX;
  rep.lines[1] << "     WPMT=" << r.WPMT << " WKINT=" << r.WKINT << " WDXT=" << r.WDXT;
  rep.lines[2] << "     RDEL=" << r.RDEL << " Strain=" << r.Strain;
  rep.lines[3] << "     VT=" << r.VT << " IC =" << r.IC << " LX=" << r.LX;
  rep.lines[4] << "      SI  PR=" << Scaled(r.PR, 1e-6f) << "MNt/m^2  VL=" << r.VL
               << "m/sec  DX=" << Scaled(r.DEFX, 1000) << "mm";
  rep.lines[5] << "     MKS  PR=" << Scaled(r.PR, 1.02e-5f) << "KG/cm^2  VL=" << r.VL
               << "m/sec  DX=" << Scaled(r.DEFX, 1000) << "mm";
  rep.lines[6] << " English  PR=" << Scaled(r.PR, 0.000145f)
               << "lb/in^2  VL=" << Scaled(r.VL, 3.28083f)
               << "ft/sec  DX=" << double(r.DEFX) * kEnglishLength << "mils";
  return rep;
}

void ShowStepReport(RunOutput& out, const StepReport& rep) {
  for (const Line& line : rep.lines) Show(out, line);
  out.Print("\n");
}

void PrintStepReport(RunOutput& out, const StepReport& rep) {
  for (const Line& line : rep.lines) out.PrinterLine(line.Text());
  out.PrinterLine("");
}

// How the increment search of one step ended.
enum class Search {
  kAccepted,
  kWallStopped,  // an evaluation found the wall at rest after the first 20 us
  kRunaway,      // RDEL ran away below -1E10 m
  kNinetyNine,   // search limit reached with 99 % of the pressure work done
  kSlow,         // search limit reached otherwise
  kUnderflow,    // the search scale underflowed to zero
};

class StepLoop {
 public:
  StepLoop(Run& run, const RunFlags& flags, RunOutput& out, RunData& data)
      : r(run), flags_(flags), out_(out), data_(data) {}

  RunEnding Execute();

 private:
  Search SearchStep(int N);
  bool Adjust(int trial);
  void Accept();
  void Record(int N);
  void FullDisplay();
  bool ProgressBar();
  void BetweenSteps(int N);
  RunEnding DeformationComplete();
  RunEnding NoConvergence();

  vortanx::Run& r;
  const RunFlags& flags_;
  RunOutput& out_;
  RunData& data_;
  float printerCount_ = 0;  // displayed steps since the last printed step report
};

RunEnding StepLoop::Execute() {
  if (!flags_.display) {
    out_.Locate(21, 1);
    out_.Print(" Calculation Progress");
  }
  for (int N = 1; N <= r.DataPoints; ++N) {
    r.NPTS += 1;
    r.T = Store(double(N) * r.DT, "T");
    switch (SearchStep(N)) {
      case Search::kAccepted:
        break;
      case Search::kWallStopped:
      case Search::kRunaway:
        r.NPTS -= 1;  // the step being solved was never accepted: it is not counted
        return DeformationComplete();
      case Search::kNinetyNine:
        return DeformationComplete();
      case Search::kSlow:
        r.NPTS -= 1;  // the step being solved was never accepted: it is not counted
        return NoConvergence();
      case Search::kUnderflow:
        return NoConvergence();
    }
    Accept();
    if (flags_.save) Record(N);
    if (flags_.display) {
      FullDisplay();
    } else if (ProgressBar()) {
      out_.Print("\n DEFORMATION NOT COMPLETE AT FULL TIME SPAN\n\n");
      return RunEnding::kNotCompleteAtFullTimeSpan;
    }
    BetweenSteps(N);
  }
  if (flags_.printer) {
    out_.PrinterLine("");
    PrintStepReport(out_, MakeStepReport(r));
  }
  return RunEnding::kEndOfTimeSpan;
}

Search StepLoop::SearchStep(int N) {
  for (;;) {  // passes of up to four trials
    bool cut = false;
    for (int trial = 1; trial <= 4 && !cut; ++trial) {
      if (N > 3) r.RATIO = Store(Div(r.RDELP, r.RDELPP, "RATIO"), "RATIO");
      for (;;) {
        r.RDEL = Store(double(r.DIR) * r.SGN * r.DAMP * r.RPS * r.FF * r.RATIO + r.RDEL, "RDEL");
        if (r.RDEL < -1e10f && r.T > kSettleTime) {
          Line line;
          line << "RDEL=" << r.RDEL;
          Show(out_, line);
          return Search::kRunaway;
        }
        if (r.RDEL > 0) break;
        // A non-positive increment is never evaluated: start again from a tenth of the
        // scale, with the scale shrunk a hundredfold, until the update stays positive.
        r.RDEL = Store(std::fabs(double(r.RPS) / 10), "RDEL");
        r.RPS = Store(double(r.RPS) / 100, "RPS");
        r.FF = 1;
        r.DAMP = 1;
        if (r.RDEL == 0 && r.RPS == 0) {
          out_.Print("\n  !!!! RDEL<1E-38 !!!!\n");
          r.T = r.TLAST;
          r.NPTS -= 1;
          return Search::kUnderflow;
        }
      }
      if (!EvaluateTrial(r)) return Search::kWallStopped;
      if (TestTrial(r)) return Search::kAccepted;
      cut = Adjust(trial);

      if (Div(r.RELERR, r.PREVERR, "the convergence test") > r.Tolerance)
        r.SLOWCNT = Store(r.SLOWCNT + 1.0, "SLOWCNT");
      if (r.SLOWCNT >= kSlowLimit) {
        if (double(r.WPMT) * 0.99f < r.WDXT && N > 2) {
          out_.Print("\n SOLUTION > 99% COMPLETE\n");
          r.NPTS -= 1;
          r.T = r.TLAST;
          return Search::kNinetyNine;
        }
        return Search::kSlow;
      }
      r.SGNPREV = r.SGN;
      r.PREVERR = r.RELERR;
    }
    // End of a pass: four failed trials or a cut.
    const bool under = r.SGN > 0;
    if (under && r.DIR == 1 && r.DAMP == 1) {
      r.FF = Store(double(r.FF) * 10, "FF");
    } else if (!under && r.DIR == -1 && !cut) {
      r.FF = Store(double(r.FF) * 2, "FF");
    }
  }
}

// After a failed trial: grow the step in the first time step, or cut it on a sign change.
// Returns true for a cut, which ends the pass.
bool StepLoop::Adjust(int trial) {
  const bool under = r.SGN > 0;  // WDX < WPK
  const bool signChange = r.SGN + r.SGNPREV == 0;
  if (r.NOTFIRST == 0 && r.DEFX == 0) {
    if (trial == 1) {
      if (flags_.display) out_.Print("\n  STILL SEARCHING FOR INITIAL STARTING POINT\n\n");
      return false;
    }
    if (under && r.DAMP == 1) {
      r.FF = Store(double(r.FF) * 10, "FF");
      return false;
    }
  }
  bool cut;
  if (r.DIR != -1) {
    cut = signChange && !(trial == 1 && under);
  } else {
    cut = signChange && !(trial == 1 && !under);
  }
  if (cut) r.DAMP = Store(double(r.DAMP) * 0.25, "DAMP");
  return cut;
}

void StepLoop::Accept() {
  r.DEFX = Store(double(r.DEFX) + r.RDEL, "DEFX");
  r.WPMT = Store(double(r.WPMT) + r.WPM, "WPMT");
  r.WDXT = Store(double(r.WDXT) + r.WDX, "WDXT");
  r.VLPREV = r.VL;
  r.FF = 1;
}

void StepLoop::Record(int N) {
  data_.VT[N] = r.VT;
  data_.IC[N] = r.IC;
  data_.PR[N] = r.PR;
  data_.VL[N] = r.VL;
  data_.DX[N] = r.DEFX;
  data_.LX[N] = r.LX;
}

void StepLoop::FullDisplay() {
  const StepReport rep = MakeStepReport(r);
  ShowStepReport(out_, rep);
  printerCount_ += 1;
  if (printerCount_ == flags_.PrintInterval) {
    printerCount_ = 0;
    if (flags_.printer) {
      out_.PrinterLine("");
      PrintStepReport(out_, rep);
    }
  }
}

// Puts the step's block on the progress bar; true when the bar is full (end of the time span).
bool StepLoop::ProgressBar() {
  const float fraction = Store(Div(r.T, r.TimeSpan, "the progress") * 1e6, "the progress");
  float position = Store(double(fraction) * 80, "the progress");
  if (position < 1) position = 1;
  if (position >= 80) return true;
  out_.ProgressBlock(static_cast<int>(RoundHalfEven(position)));
  return false;
}

void StepLoop::BetweenSteps(int N) {
  if (r.RDELP == r.RDEL) r.RDELP = Store(double(r.RDELP) * 1.0000001, "RDELP");
  const double change = double(r.RDEL) - r.RDELP;
  r.DIR = Store(Div(change, std::fabs(change), "DIR"), "DIR");
  const float oldRPS = r.RPS;
  r.RPS = Store((double(r.RDEL) - r.RDELP) * 1.2f, "RPS");
  if (std::fabs(Div(oldRPS, r.RPS, "the scale change")) > 100 && r.T > kSettleTime) {
    r.RPS = -oldRPS;
    r.DIR = -1;
  }
  if (N == 1) {
    r.RDELPP = r.RDEL;
    r.RDELP = r.RDEL;
  } else {
    r.RDELPP = r.RDELP;
    r.RDELP = r.RDEL;
  }
  r.EPSPREV = r.EPS;
  r.TLAST = r.T;
  r.SGN = 1;
  r.SGNPREV = 1;
  r.DAMP = 1;
  r.NOTFIRST = 1;
  r.SLOWCNT = 0;
}

RunEnding StepLoop::DeformationComplete() {
  const float microseconds = Scaled(r.T, kMicrosecond);
  Line line;
  line << " DEFORMATION COMPLETE AT" << microseconds << " MICROSEC - RECORD DATA";
  Show(out_, line);
  if (flags_.printer) {
    Line printed;
    printed << " DEFORMATION COMPLETE AT" << microseconds << " MICROSEC";
    out_.PrinterLine(printed.Text());
    out_.PrinterLine("");
    PrintStepReport(out_, MakeStepReport(r));
  }
  return RunEnding::kDeformationComplete;
}

RunEnding StepLoop::NoConvergence() {
  Line line;
  line << " NO CONVERGENCE AT T=" << Scaled(r.T, kMicrosecond)
       << " TRY CHANGING TOL. or PARAMETER VALUE SLIGHTLY";
  out_.Print("\n");
  Show(out_, line);
  return RunEnding::kNoConvergence;
}

}  // namespace

namespace {

// The verification list of the values read and the constants derived from them.
void ShowVerification(const Run& r, const ParameterSet& set, const RunFlags& flags,
                      RunOutput& out) {
  Line l[8];
  l[0] << " VBank=" << r.VBank << " CBank=" << r.CBank << " RBank=" << r.RBank
       << " LBank=" << r.LBank;
  l[1] << " Coil Turns=" << r.CoilTurns << " ODC=" << r.ODC << " Pitch=" << r.Pitch
       << " RHOC=" << r.RHOC;
  l[2] << " RCoil=" << r.RCoil << " LCoil=" << r.LCoil;
  l[3] << " TubeLength=" << r.TubeLength << " ODT=" << r.ODT << " Thickness=" << r.Thickness;
  l[4] << " Density=" << r.Density << " RHOT=" << r.RHOT;
  l[5] << " Strength=" << r.Strength << " Initial Cond.=" << r.InitialCond
       << "Strain Hardening Exponent=" << r.HardeningExponent;
  l[6] << " Tolerance = " << r.Tolerance << "; TimeStep = " << r.TimeStep
       << "; TimeSpan = " << r.TimeSpan;
  l[7] << " Initialization Factor = " << r.InitFactor << "; DataPoints = " << r.DataPoints;

  const float kiloHertz = Store(r.FREQ / 1000.0, "FREQ");
  Line frequency, coil, tube;
  frequency << " Ringing Frequency =" << kiloHertz << " KiloHertz";
  coil << " Coil Skin Depth = " << Scaled(r.DELC, 1000) << " mm ("
       << double(r.DELC) * kEnglishLength << " mils)";
  tube << " Tube Skin Depth = " << Scaled(r.DELT, 1000) << " mm ("
       << double(r.DELT) * kEnglishLength << " mils)";

  out.Print(set.SetName);
  out.Tab();
  out.Print(set.Description);
  out.Print("\n");
  for (const Line& line : l) Show(out, line);
  out.Print("\n");
  // The screen indents the last three lines by two blanks, the printer by one.
  out.Print(" ");
  Show(out, frequency);
  out.Print(" ");
  Show(out, coil);
  out.Print(" ");
  Show(out, tube);

  if (flags.printer) {
    out.PrinterLine("");
    for (const Line& line : l) out.PrinterLine(line.Text());
    out.PrinterLine("");
    out.PrinterLine(frequency.Text());
    out.PrinterLine(coil.Text());
    out.PrinterLine(tube.Text());
    out.PrinterLine("");
  }
}

void ShowSummaryLine(const Line& line, const RunFlags& flags, RunOutput& out) {
  Show(out, line);
  if (flags.printer) out.PrinterLine(line.Text());
}

// Extremes, trailers, the summary of extremes and the six run data files.
void SaveRunData(const Run& r, const std::string& SetName, const RunFlags& flags, RunOutput& out,
                 RunData& data, const Workspace& workspace) {
  const int NPTS = r.NPTS;
  data.NPTS = NPTS;

  const Extremes vt = SearchExtremes(data.VT.data(), NPTS, 0);
  WriteTrailer(data.VT, NPTS, r.VBank, vt.EXT[0], vt.EXT[1], r.VBank);
  Line l;
  l << " VTMaxMin(1)=" << data.VT[NPTS + 2] << "  VTMaxMin(2)=" << data.VT[NPTS + 3]
    << "  VTMaxMin(3)=" << data.VT[NPTS + 4] << " VTZero =" << data.VT[NPTS + 5];
  ShowSummaryLine(l, flags, out);

  struct Searched {
    RunData::Series& s;
    const char* name;
    const char* zero;
  };
  for (const Searched& series :
       {Searched{data.IC, "IC", "Zero="}, Searched{data.PR, "PR", "Zero ="},
        Searched{data.VL, "VL", "Zero ="}}) {
    const Extremes e = SearchExtremes(series.s.data(), NPTS, -1);
    WriteTrailer(series.s, NPTS, e.EXT[0], e.EXT[1], e.EXT[2], 0);
    const std::string name = series.name;
    Line line;
    line << " " << name << "MaxMin(1)=" << series.s[NPTS + 2] << "  " << name
         << "MaxMin(2)=" << series.s[NPTS + 3] << "  " << name << "MaxMin(3)=" << series.s[NPTS + 4]
         << " " << name << series.zero << series.s[NPTS + 5];
    ShowSummaryLine(line, flags, out);
  }

  WriteTrailer(data.DX, NPTS, data.DX[NPTS], 0, 0, 0);
  Line dx;
  dx << " DXMaxMin(1)=" << data.DX[NPTS + 2] << " DXZero =" << data.DX[NPTS + 5];
  ShowSummaryLine(dx, flags, out);

  WriteTrailer(data.LX, NPTS, data.LX[NPTS], 0, 0, data.LX[1]);
  Line lx;
  lx << " LXMaxMin(1)=" << data.LX[NPTS + 2] << " LXZero=" << data.LX[NPTS + 5];
  ShowSummaryLine(lx, flags, out);

  WriteRunDataFiles(workspace, SetName, data);
}

}  // namespace

RunFlags FlagsOf(const RunSettings& settings) {
  RunFlags flags;
  flags.printer = settings.LinePrinterOn != 0;
  flags.display = settings.DisplayOption != 2;
  flags.save = settings.DisplayOption != 1;
  flags.PrintInterval = settings.PrintInterval;
  return flags;
}

RunEnding RunSteps(Run& run, const RunFlags& flags, RunOutput& output, RunData& data) {
  return StepLoop(run, flags, output, data).Execute();
}

RunResult RunSimulation(const Workspace& workspace, std::string_view ParameterFileName,
                        const RunSettings& settings, RunOutput& output, RunData& data) {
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
  result.set = ReadParameterFile(workspace, ParameterFileName);
  Run r;
  SetUpRun(r, result.set);
  result.DataPoints = r.DataPoints;
  if (r.DataPoints > kMostRunSteps)
    throw ProgramError(9, "Subscript out of range: " + std::to_string(r.DataPoints) +
                              " time steps, a run holds at most " + std::to_string(kMostRunSteps));
  ShowVerification(r, result.set, flags, output);
  output.WaitKey("Press any key to continue...\n");

  ComputeGeometry(r);
  SetStartValues(r);
  data.Clear();
  const double startClock = output.Now();

  result.ending = RunSteps(r, flags, output, data);

  const float minutes = Store((output.Now() - startClock) / 60, "the run time");
  Line runTime;
  runTime << " RUN TIME=" << minutes << "MINUTES FOR" << r.NPTS << "DATA POINTS";
  Show(output, runTime);
  if (flags.printer) {
    output.PrinterLine("");
    output.PrinterLine(runTime.Text());
  }

  result.NPTS = r.NPTS;
  data.NPTS = r.NPTS;
  if (flags.save) {
    SaveRunData(r, result.set.SetName, flags, output, data, workspace);
    result.saved = true;
  } else {
    output.Print(" FILES NOT OPEN - DATA NOT RECORDED - JOB DONE\n");
  }
  output.WaitKey("\n Press any key to continue...");
  return result;
}

}  // namespace vortanx
