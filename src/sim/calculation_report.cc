/*
 * Formats the values of a run into text lines and sends them to the screen and, where the printer
 * flag is on, to the printer. Each line is first built in a ReportLine, so that both devices can
 * be given the same digits. CalculationDisplay works inside the time-step loop: Start comes before
 * the first ShowStep, and the display flag chooses between step reports and a progress bar. The
 * other functions report the state before the loop and after it, and ShowExtremes needs trailers
 * that are already filled in.
 */
#include "sim/calculation_report.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/number_text.h"
#include "platform/rounding.h"
#include "sim/run_data_file.h"

namespace vortanx {
namespace {

constexpr double kEnglishLength = 39370.0;  // m to mils, kept in double precision

// The eight lines of the step report (the eighth is empty).
struct StepReport {
  // Only seven are stored; ShowStepReport and PrintStepReport each add the empty eighth
  // themselves.
  ReportLine lines[7];
};

StepReport MakeStepReport(const Run& r) {
  StepReport rep;
  rep.lines[0] << " T =" << Scaled(r.T, kMicrosecond) << " WPM=" << r.WPM << " WKIN=" << r.WKIN
               << " WPK=" << r.WPK << " WDX=" << r.WDX;
  rep.lines[1] << "     WPMT=" << r.WPMT << " WKINT=" << r.WKINT << " WDXT=" << r.WDXT;
  rep.lines[2] << "     RDEL=" << r.RDEL << " Strain=" << r.Strain;
  rep.lines[3] << "     VT=" << r.VT << " IC =" << r.IC << " LX=" << r.LX;
  // The same pressure, speed and displacement follow in three unit systems, converted from SI
  // values. A PR of 1e8 gives about 100 MNt/m^2, 1020 KG/cm^2 and 14500 lb/in^2; a DEFX of .002
  // gives 2 mm and 78.74 mils. The unit texts need no leading blank because each number brings a
  // trailing one.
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
  for (const ReportLine& line : rep.lines) Show(out, line);
  out.Print("\n");
}

void PrintStepReport(RunOutput& out, const StepReport& rep) {
  for (const ReportLine& line : rep.lines) out.PrinterLine(line.Text());
  out.PrinterLine("");
}

void ShowSummaryLine(const ReportLine& line, const RunFlags& flags, RunOutput& out) {
  Show(out, line);
  if (flags.printer) out.PrinterLine(line.Text());
}

}  // namespace

ReportLine& ReportLine::operator<<(std::string_view text) {
  // Text beyond the capacity is cut off silently. As size_ never passes kCapacity, the subtraction
  // cannot wrap around. No terminating zero is written, so the line must be read through Text(),
  // which carries the length.
  const std::size_t n = std::min(text.size(), kCapacity - size_);
  std::memcpy(buf_ + size_, text.data(), n);
  size_ += n;
  return *this;
}

ReportLine& ReportLine::operator<<(float value) {
  return *this << std::string_view(ValueText(value)) << " ";
}

ReportLine& ReportLine::operator<<(double value) {
  return *this << std::string_view(ValueText(value)) << " ";
}

ReportLine& ReportLine::operator<<(int value) {
  return *this << std::string_view(PrintedNumber(value));
}

void Show(RunOutput& out, const ReportLine& line) {
  out.Print(line.Text());
  out.Print("\n");
}

// The product is formed in double and rounded once, by Store. Mils bypass this function and reach
// the double overload of the line unrounded.
float Scaled(float value, double factor) { return Store(value * factor, "a printed value"); }

void ShowVerification(const Run& r, const ParameterSet& set, const RunFlags& flags,
                      RunOutput& out) {
  // All lines are complete before the first is shown, so the printer part below reuses them
  // instead of formatting again.
  ReportLine l[8];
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
  ReportLine frequency, coil, tube;
  frequency << " Ringing Frequency =" << kiloHertz << " KiloHertz";
  coil << " Coil Skin Depth = " << Scaled(r.DELC, 1000) << " mm ("
       << double(r.DELC) * kEnglishLength << " mils)";
  tube << " Tube Skin Depth = " << Scaled(r.DELT, 1000) << " mm ("
       << double(r.DELT) * kEnglishLength << " mils)";

  // Set name and description go to the screen only; the printer's list starts with the VBank line.
  out.Print(set.SetName);
  out.Tab();
  out.Print(set.Description);
  out.Print("\n");
  for (const ReportLine& line : l) Show(out, line);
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
    for (const ReportLine& line : l) out.PrinterLine(line.Text());
    out.PrinterLine("");
    out.PrinterLine(frequency.Text());
    out.PrinterLine(coil.Text());
    out.PrinterLine(tube.Text());
    out.PrinterLine("");
  }
}

void CalculationDisplay::Start() {
  if (flags_.display) return;
  out_.StartProgress(" Calculation Progress");
}

// With the step display on this returns false for every step, so the caller cannot learn the end
// of the time span from it in that mode.
bool CalculationDisplay::ShowStep(const Run& r) {
  if (!flags_.display) {
    if (!ProgressBar(r)) return false;
    // The leading line break moves off the line of the progress bar before the message.
    out_.Print("\n DEFORMATION NOT COMPLETE AT FULL TIME SPAN\n\n");
    return true;
  }
  const StepReport rep = MakeStepReport(r);
  ShowStepReport(out_, rep);
  // Steps are counted even with the printer off. With a PrintInterval of 5 the count reaches 5 at
  // the fifth step, is reset, and matches again at the tenth. The test is for equality, so an
  // interval of 0 would never match.
  printerCount_ += 1;
  if (printerCount_ == flags_.PrintInterval) {
    printerCount_ = 0;
    if (flags_.printer) {
      out_.PrinterLine("");
      PrintStepReport(out_, rep);
    }
  }
  return false;
}

// Puts the step's block on the progress bar; true when the bar is full (end of the time span).
bool CalculationDisplay::ProgressBar(const Run& r) {
  // The factor 1e6 is there because T is in seconds and TimeSpan in microseconds. T = 5e-5 with
  // TimeSpan = 100 gives a fraction of 0.5 and so position 40 of 80.
  const float fraction = Store(Div(r.T, r.TimeSpan, "the progress") * 1e6, "the progress");
  float position = Store(double(fraction) * 80, "the progress");
  // Early steps would otherwise round to column 0; columns start at 1.
  if (position < 1) position = 1;
  // Tested before rounding: 79.6 still draws a block, in column 80, while 80 itself draws nothing
  // and reports the bar as full.
  if (position >= 80) return true;
  out_.ProgressBlock(static_cast<int>(RoundHalfEven(position)));
  return false;
}

// Takes no notice of printerCount_, so the last step is printed wherever it falls within the print
// interval.
void CalculationDisplay::PrintLastStep(const Run& r) {
  if (!flags_.printer) return;
  out_.PrinterLine("");
  PrintStepReport(out_, MakeStepReport(r));
}

void ShowDeformationComplete(const Run& r, const RunFlags& flags, RunOutput& out) {
  const float microseconds = Scaled(r.T, kMicrosecond);
  ReportLine line;
  line << " DEFORMATION COMPLETE AT" << microseconds << " MICROSEC - RECORD DATA";
  Show(out, line);
  if (flags.printer) {
    // The printer gets its own wording, without the request to record data, and then the step
    // report, which is not repeated on the screen here.
    ReportLine printed;
    printed << " DEFORMATION COMPLETE AT" << microseconds << " MICROSEC";
    out.PrinterLine(printed.Text());
    out.PrinterLine("");
    PrintStepReport(out, MakeStepReport(r));
  }
}

// Takes no flags because the message goes to the screen only.
void ShowNoConvergence(const Run& r, RunOutput& out) {
  ReportLine line;
  line << " NO CONVERGENCE AT T=" << Scaled(r.T, kMicrosecond)
       << " TRY CHANGING TOL. or PARAMETER VALUE SLIGHTLY";
  out.Print("\n");
  Show(out, line);
}

void ShowRunTime(float minutes, int NPTS, const RunFlags& flags, RunOutput& out) {
  ReportLine runTime;
  runTime << " RUN TIME=" << minutes << "MINUTES FOR" << NPTS << "DATA POINTS";
  Show(out, runTime);
  if (flags.printer) {
    out.PrinterLine("");
    out.PrinterLine(runTime.Text());
  }
}

void ShowExtremes(const RunData& data, const RunFlags& flags, RunOutput& out) {
  // The trailer slots are counted from NPTS: +2 to +4 hold the extremes and +5 the zero. With NPTS
  // = 200 they are elements 202 to 205, so each series must reach at least that far, and NPTS must
  // be the count the trailers were written with.
  const int NPTS = data.NPTS;
  ReportLine vt;
  vt << " VTMaxMin(1)=" << data.VT[NPTS + 2] << "  VTMaxMin(2)=" << data.VT[NPTS + 3]
     << "  VTMaxMin(3)=" << data.VT[NPTS + 4] << " VTZero =" << data.VT[NPTS + 5];
  ShowSummaryLine(vt, flags, out);

  struct Searched {
    int variable;
    const char* name;
    // Kept per series because the label's spacing differs: IC has no blank before the equals sign,
    // PR and VL have one.
    const char* zero;
  };
  for (const Searched& series : {Searched{kIC, "IC", "Zero="}, Searched{kPR, "PR", "Zero ="},
                                 Searched{kVL, "VL", "Zero ="}}) {
    const RunData::Series& s = SeriesOf(data, series.variable);
    const std::string_view name = series.name;
    ReportLine line;
    line << " " << name << "MaxMin(1)=" << s[NPTS + 2] << "  " << name
         << "MaxMin(2)=" << s[NPTS + 3] << "  " << name << "MaxMin(3)=" << s[NPTS + 4] << " "
         << name << series.zero << s[NPTS + 5];
    ShowSummaryLine(line, flags, out);
  }

  ReportLine dx;
  // For DX and LX only the first extreme and the zero are shown; slots +3 and +4 are not read.
  dx << " DXMaxMin(1)=" << data.DX[NPTS + 2] << " DXZero =" << data.DX[NPTS + 5];
  ShowSummaryLine(dx, flags, out);
  ReportLine lx;
  lx << " LXMaxMin(1)=" << data.LX[NPTS + 2] << " LXZero=" << data.LX[NPTS + 5];
  ShowSummaryLine(lx, flags, out);
}

}  // namespace vortanx
