/*
 * Plots a stored run on the interactive screen, one plot set after another. PlotResults reads the
 * run's header from the parameter file, lets the user handle the plot texts, then loads, draws and
 * waits for a key for each set that is switched on. LoadPlotSet parses the three run data files of
 * a set, converts their numbers to the chosen units and picks each curve's scale from a ladder of
 * full-scale values. A damaged file raises RunFileRefused, which ends the plotting with a message.
 * The series live in the caller's RunData and the returned screen only points to them.
 */
#include "plot/plot_results.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dialogs/plot_texts.h"
#include "params/parameter_set.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/rounding.h"
#include "plot/plot_curves.h"
#include "plot/plot_frame.h"

namespace vortanx {
namespace {

// One band of a full-scale ladder: a peak from low to high (both included) becomes fullScale.
struct Band {
  // fullScale is in the plotted units; divisor only changes the numbers printed beside the axis. A
  // band with divisor 1000 prints 2000 as 2.0.
  float low, high, fullScale, divisor;
  const char* suffix;
};

// Suffixes are empty although the divisor is 1000, because the voltage and current labels already
// say X1000.
constexpr Band kVTBands[] = {{1000, 10000, 10000, 1000, ""},
                             {10000, 20000, 20000, 1000, ""},
                             {20000, 50000, 50000, 1000, ""}};
constexpr Band kICBands[] = {
    {1000, 10000, 10000, 1000, ""},     {10000, 20000, 20000, 1000, ""},
    {20000, 50000, 50000, 1000, ""},    {50000, 100000, 100000, 1000, ""},
    {100000, 200000, 200000, 1000, ""}, {200000, 500000, 500000, 1000, ""}};
// Neighbouring bands share an edge and the first match wins: a peak of exactly 500 keeps divisor
// 1, while 501 becomes 1000 with divisor 1000 and the suffix.
constexpr Band kPRBands[] = {{0, 10, 10, 1, ""},
                             {10, 25, 25, 1, ""},
                             {25, 50, 50, 1, ""},
                             {50, 100, 100, 1, ""},
                             {100, 250, 250, 1, ""},
                             {250, 500, 500, 1, ""},
                             {500, 1000, 1000, 1000, " X1000"},
                             {1000, 2000, 2000, 1000, " X1000"},
                             {2000, 5000, 5000, 1000, " X1000"},
                             {5000, 10000, 10000, 1000, " X1000"},
                             {10000, 20000, 20000, 1000, " X1000"},
                             {20000, 50000, 50000, 1000, " X1000"}};
constexpr Band kVLBands[] = {{10, 100, 100, 1, ""},
                             {100, 200, 200, 1, ""},
                             {200, 500, 500, 1, ""},
                             {500, 1000, 1000, 1000, " X1000"},
                             {1000, 2000, 2000, 1000, " X1000"},
                             {2000, 5000, 5000, 1000, " X1000"}};
constexpr Band kDXBands[] = {{0, 5, 5, 1, ""},
                             {5, 10, 10, 1, ""},
                             {10, 20, 20, 1, ""},
                             {20, 50, 50, 1, ""},
                             {50, 100, 100, 1, ""},
                             {100, 200, 200, 1, ""},
                             {200, 500, 500, 1, ""},
                             {500, 1000, 1000, 1000, " X1000"},
                             {1000, 2000, 2000, 1000, " X1000"},
                             {2000, 5000, 5000, 1000, " X1000"}};
// In microhenries, after the factor of 1000000. A peak below 0.1 matches no band and stays its own
// full scale.
constexpr Band kLXBands[] = {{0.1f, 1, 1, 1, ""}, {1, 2, 2, 1, ""},    {2, 5, 5, 1, ""},
                             {5, 10, 10, 1, ""},  {10, 20, 20, 1, ""}, {20, 50, 50, 1, ""}};

struct Ladder {
  const Band* bands;
  std::size_t count;
  // Stays in force when no band matches the peak.
  float divisor;  // before the ladder
};

// Takes the array by reference so that its length is deduced and cannot drift from the table. The
// ladder keeps a pointer, which is good for tables of static lifetime.
template <std::size_t N>
constexpr Ladder LadderOf(const Band (&bands)[N], float divisor) {
  return {bands, N, divisor};
}

// Indexed by variable number, in the order kVT, kIC, kPR, kVL, kDX, kLX.
constexpr Ladder kLadders[kVariableCount] = {LadderOf(kVTBands, 1000), LadderOf(kICBands, 1000),
                                             LadderOf(kPRBands, 1),    LadderOf(kVLBands, 1),
                                             LadderOf(kDXBands, 1),    LadderOf(kLXBands, 1)};

constexpr int kSetsOfRun = 4;

// True when `text` is a number in the free format: sign, digits with an optional decimal
// point, and an optional exponent with E or D.
bool IsNumberText(std::string_view text) {
  // The text is checked by hand because strtod would also take "inf", "nan" and hexadecimal, and
  // would stop quietly at trailing letters.
  std::size_t i = 0;
  // Moves i past a run of digits and returns how many there were, possibly 0.
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Digits before and after the point count together, so "5." and ".5" pass while "." and "+" do
  // not.
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && std::strchr("EeDd", text[i])) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // An exponent letter needs at least one digit: "1E" and "1E+" are refused.
    if (digits() == 0) return false;
  }
  // Something left over, as in "12abc", makes the whole item invalid.
  return i == text.size();
}

// The result is a view into the same characters, so it lives no longer than the text it came from.
// A text of blanks alone gives an empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

void ShowIntroduction(Program& p) {
  TextScreen& s = p.screen();
  s.Clear();
  const std::string rule(80, '=');
  s.PrintLine("");
  s.PrintLine("");
  s.PrintLine(rule);
  s.PrintLine("");
  s.Locate(s.Row(), 33);
  s.PrintLine("KESTRAN Ver. 2.0");
  const char* const lines[] = {
      "",
      "          A PROGRAM FOR FOR PLOTTING THE DATA FROM THE SIMULATION OF",
      "               THE ELECTROMAGNETIC FORMING OF THIN WALL TUBING",
      "",
      "",
      "          Bank voltage, coil current, magnetic pressure, workpiece velocity,",
      "          deformation and coil inductance of a stored run, three at a time,",
      "          in SI, MKS or English units.",
      "",
      "",
  };
  for (const char* line : lines) s.PrintLine(line);
  s.PrintLine(rule);
  s.PrintLine("                             PLOT THREE VARIABLES");
  s.PrintLine(rule);
  s.PrintLine("");
  s.PrintLine(" READ IN DATA FILES ......");
  // Presented before the pause, so that the introduction is visible while the program waits.
  p.platform.Present();
  p.platform.Pause(2);
}

// Shows why a run data file was refused, on the text screen, and leaves the plots.
void RefuseRunFile(Program& p, const RunFileRefused& refused) {
  Platform& platform = p.platform;
  // The box belongs to the text screen, and a refusal on a later set arrives while the previous
  // plot is still up.
  if (platform.InGraphicsMode()) platform.LeaveGraphics();
  std::string what = refused.what();
  const auto colon = what.find(": ");
  std::string message = "This run cannot be plotted:|";
  if (colon != std::string::npos) {
    message += "The run data file " + what.substr(0, colon) + "|" + what.substr(colon + 2) + ".";
  } else {
    message += what;
  }
  message += "|  Press any key to return.";
  p.toolkit.AlertBox(1, message, 5, 10, 10, 65);
}

}  // namespace

// The match is exact, including case; other texts, the empty one among them, count as SI.
std::string_view PlotUnitSystem(std::string_view plotUnits) {
  if (plotUnits == "MKS") return "MKS";
  if (plotUnits == "English") return "English";
  return "SI";
}

// Voltage and current have no factor of their own and are plotted as stored.
float UnitFactors::Of(int variable) const {
  switch (variable) {
    case kPR:
      return PressureFactor;
    case kVL:
      return VelocityFactor;
    case kDX:
      return DeformationFactor;
    case kLX:
      return InductanceFactor;
    default:
      return 1;
  }
}

// Each factor multiplies a stored value to give the number the axis label promises. A stored
// deformation of 0.002 becomes 2 mm in SI or MKS and 78.74 mils in English units.
UnitFactors ChooseUnitFactors(std::string_view plotUnits) {
  const std::string_view units = PlotUnitSystem(plotUnits);
  UnitFactors f;
  f.InductanceFactor = 1000000;
  if (units == "MKS") {
    f.PressureFactor = 1.02E-5f, f.VelocityFactor = 1, f.DeformationFactor = 1000;
  } else if (units == "English") {
    f.PressureFactor = 0.000145f, f.VelocityFactor = 3.28083f, f.DeformationFactor = 39370;
  } else {
    f.PressureFactor = 1E-6f, f.VelocityFactor = 1, f.DeformationFactor = 1000;
  }
  return f;
}

// Recovers the point count from a trailer item that was multiplied by the unit factor along with
// the rest of the file. Dividing by the same factor gives nearly the old number, and rounding
// removes the float error.
int PointCount(float item, float factor, int limit) {
  if (factor == 0) return 0;
  const double count = RoundHalfEven(static_cast<double>(item) / static_cast<double>(factor));
  if (!(count >= 0)) return 0;  // negative or not a number
  // Compared while still a double: converting a value beyond the range of int would be undefined.
  if (count > limit) return limit;
  return static_cast<int>(count);
}

// Expects the peak in scale.FullScale and replaces it with the band's round value. A voltage peak
// of 5000 gives top 10000, bottom -10000 and divisor 1000. A peak outside all the bands stays as
// the full scale.
void ApplyFullScaleLadder(int variable, VariableScale& scale) {
  const Ladder& ladder = kLadders[variable];
  scale.Divisor = ladder.divisor;
  // Cleared first, because a peak that matches no band must not keep an earlier suffix.
  scale.LabelSuffix.clear();
  for (std::size_t i = 0; i < ladder.count; ++i) {
    const Band& band = ladder.bands[i];
    if (band.low <= scale.FullScale && scale.FullScale <= band.high) {
      scale.FullScale = band.fullScale;
      scale.Divisor = band.divisor;
      scale.LabelSuffix = band.suffix;
      // Needed because FullScale has just changed: a voltage raised to 10000 would also match the
      // next band, and so climb on to 20000 and then 50000.
      break;
    }
  }
  // Voltage and current can swing both ways, so zero lies in the middle of their scale; the others
  // start at zero.
  scale.Bottom = (variable == kVT || variable == kIC) ? -scale.FullScale : 0.0f;
}

std::string BankLine(float cBank, float vBank) {
  // Half C times V squared, with microfarads and kilojoules folded into 5E-10: 100 uF at 5000 V
  // gives 25000000 * 100 * 5E-10 = 1.25.
  const float energy = static_cast<float>(static_cast<double>(vBank) * vBank * cBank * 5E-10);
  std::string capacitance = ValueText(cBank);
  // ValueText puts a blank before a number without a minus sign; here it would indent the whole
  // line.
  if (!capacitance.empty() && capacitance.front() == ' ') capacitance.erase(0, 1);
  return capacitance + "uF Bank @ " + ValueText(vBank) + "v  -  " + ValueText(energy) + "KJoules";
}

// Returns the numbers of the file in reading order, however they are spread over lines. The first
// bad item throws, so the caller gets a complete list or none. Every refusal starts with the
// file's name and ": ", which RefuseRunFile relies on.
std::vector<double> ReadRunDataItems(std::string_view content, std::string_view fileName) {
  std::vector<double> items;
  const std::string name(fileName);
  int line = 0;
  while (!content.empty()) {
    // Counted before blank lines are skipped, so the number in a message is the true line of the
    // file.
    ++line;
    std::size_t end = content.find_first_of("\r\n");
    // Without a line end the position is npos and substr takes all that remains, so a last line
    // needs no terminator.
    std::string_view text = content.substr(0, end);
    if (end == std::string_view::npos) {
      content = {};
    } else {
      // CR LF, a lone CR or a lone LF ends a line.
      const std::size_t next =
          (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') ? end + 2
                                                                                         : end + 1;
      content.remove_prefix(next);
    }
    if (Trim(text).empty()) continue;
    const std::string where = name + ": line " + std::to_string(line);
    // Items end at a comma; within one, blanks end a number as well.
    while (true) {
      const std::size_t comma = text.find(',');
      std::string_view piece = Trim(text.substr(0, comma));
      // An empty place between commas is refused, and so is a comma at the end of a line: "1,,2"
      // and "1," both fail.
      if (piece.empty()) throw RunFileRefused(where + " is not a number");
      // One piece may hold several numbers: "1 2,3" yields three items.
      while (!piece.empty()) {
        const std::size_t blank = piece.find_first_of(" \t");
        const std::string_view item = piece.substr(0, blank);
        piece = blank == std::string_view::npos ? std::string_view{} : Trim(piece.substr(blank));
        if (!IsNumberText(item)) throw RunFileRefused(where + " is not a number");
        // strtod needs a terminated string and does not know the exponent letter D, so the item is
        // copied and D becomes E.
        std::string number(item);
        for (char& c : number)
          if (c == 'D' || c == 'd') c = 'E';
        const double value = std::strtod(number.c_str(), nullptr);
        // The limit is that of float, in which the series are kept. An overflow in strtod returns
        // infinity and is caught here too.
        if (!(std::fabs(value) <= FLT_MAX)) throw RunFileRefused(where + " is too large a number");
        items.push_back(value);
      }
      if (comma == std::string_view::npos) break;
      text.remove_prefix(comma + 1);
    }
  }
  return items;
}

// `set` must be 1 to 4, as it indexes the table unchecked. `data` must outlive the returned
// screen, whose series point into it, and the next load of the same variables overwrites them.
PlotSetScreen LoadPlotSet(const Workspace& workspace, const std::string& runName, int set,
                          std::string_view plotUnits, float timeStep, float timeSpan,
                          RunData& data) {
  const UnitFactors factors = ChooseUnitFactors(plotUnits);
  const std::array<int, 3>& vars = kPlotSetVariables[set - 1];
  // Indexed by variable number, like the tables above.
  std::array<RunData::Series*, kVariableCount> series = {&data.VT, &data.IC, &data.PR,
                                                         &data.VL, &data.DX, &data.LX};
  std::array<std::string, 3> names;
  std::array<std::vector<double>, 3> items;
  // All three files are read and their lengths checked before anything is written to `data`.
  for (int j = 0; j < 3; ++j) {
    names[j] = runName + kRunDataExtensions[vars[j]];
    items[j] = ReadRunDataItems(workspace.Read(names[j]), names[j]);
  }
  // The first file of the set decides how many passes are read; the others must keep up.
  const std::size_t n = items[0].size();
  // Also keeps the trailer positions n - 4 and n - 3 and the limit n - 5 from going below their
  // ranges.
  if (n < 5)
    throw RunFileRefused(names[0] + ": it holds " + std::to_string(n) +
                         " numbers, fewer than the 5 of its trailer");
  // The series are filled from index 1, so the last usable index is kRunDataSize - 1.
  if (n > static_cast<std::size_t>(kRunDataSize - 1))
    throw RunFileRefused(names[0] + ": it holds more than " + std::to_string(kRunDataSize - 1) +
                         " numbers");
  // A longer file is accepted, and its numbers beyond n are ignored.
  for (int j = 1; j < 3; ++j)
    if (items[j].size() < n)
      throw RunFileRefused(names[j] + ": it holds fewer numbers than " + names[0]);

  PlotSetScreen screen;
  screen.PlotSetNumber = set;
  // Sets 1 and 2 include the coil current, whose scale runs below zero; the scales of sets 3 and 4
  // start at zero.
  screen.ZeroLineOn = set <= 2;
  screen.AxisSpan = timeSpan;
  std::array<VariableScale, kVariableCount> scales;
  for (int j = 0; j < 3; ++j) {
    const int v = vars[j];
    RunData::Series& s = *series[v];
    const double factor = factors.Of(v);
    for (std::size_t k = 1; k <= n; ++k) {
      // A number that fits a float can outgrow it once multiplied, such as 1E38 by the inductance
      // factor, so the result is tested again.
      const float value = static_cast<float>(items[j][k - 1] * factor);
      if (!std::isfinite(value))
        throw RunFileRefused(names[j] + ": line " + std::to_string(k) + " is too large a number");
      s[k] = value;
    }
    VariableScale& scale = scales[v];
    // The last five items are the trailer: the point count at n - 4, then the peak at n - 3. With
    // n = 205 the points are 1 to 200, the count is item 201 and the peak item 202; a larger count
    // is limited to 200.
    scale.PointCount = PointCount(s[n - 4], factors.Of(v), static_cast<int>(n) - 5);
    const float peak = s[n - 3];
    scale.FullScale = peak;
    // Voltage starts at its peak and inductance at its first stored point; the other curves start
    // from zero.
    scale.StartValue = v == kVT ? peak : v == kLX ? s[1] : 0.0f;
    scale.Bottom = 0;
  }
  // Variables outside the set go through the ladder as well, so that every entry of suffixes is
  // assigned.
  for (int v = 0; v < kVariableCount; ++v) {
    ApplyFullScaleLadder(v, scales[v]);
    screen.suffixes[v] = scales[v].LabelSuffix;
  }
  for (int j = 0; j < 3; ++j) {
    const VariableScale& scale = scales[vars[j]];
    CurveScale& c = screen.curves[j];
    c.Top = scale.FullScale;
    c.Bottom = scale.Bottom;
    c.Divisor = scale.Divisor;
    c.StartValue = scale.StartValue;
    c.PointCount = scale.PointCount;
    c.TimeStep = timeStep;
    c.TimeSpan = timeSpan;
    screen.series[j] = series[vars[j]];
  }
  return screen;
}

// PlotActive is -1 while this runs and is put back to 0 before each return. Errors from reading
// the parameter file are not caught here and pass to the caller.
void PlotResults(Program& p) {
  Platform& platform = p.platform;
  p.PlotActive = -1;
  p.runData.Clear();
  // The introduction and the text dialog need the text screen.
  if (platform.InGraphicsMode()) platform.LeaveGraphics();
  p.screen().Color(0, 7);
  // Empty units mean that no plot set-up has been made yet: the start-up units are taken and all
  // four sets are switched on, -1 being "on".
  if (p.setup.PlotUnits.empty()) {
    p.setup.PlotUnits = p.startup.Units;
    p.setup.DisplayOption = 2;
    p.setup.PlotSetOn = {-1, -1, -1, -1};
  }
  const std::string units(PlotUnitSystem(p.setup.PlotUnits));
  // Leaves before the introduction and before a file is read.
  if (p.setup.DisplayOption == 1) {
    p.PlotActive = 0;
    return;
  }
  ShowIntroduction(p);
  if (p.setup.DisplayOption == 4) {
    // The comparison plot has its own module, which is not part of this build yet.
    p.PlotActive = 0;
    return;
  }

  // The run header: name, description, the bank and the time axis, from the parameter file.
  const ParameterSet header = ReadParameterFile(p.workspace(), p.ParameterFileName);
  p.current.SetName = header.SetName;
  p.current.Description = header.Description;
  p.current.TimeStep = header.TimeStep;
  p.current.TimeSpan = header.TimeSpan;
  // Filled before the dialog is called; assigning it afterwards would wipe out whatever the dialog
  // stored there.
  p.PlotText = {BankLine(header.CBank, header.VBank), "", ""};
  PlotTextDialog(p);

  const FrameSettings settings = FrameSettingsOf(p.startup);
  for (int set = 1; set <= kSetsOfRun; ++set) {
    if (p.setup.PlotSetOn[set - 1] != -1) continue;
    PlotSetScreen screen;
    try {
      // Loaded before the switch to graphics, so a refused first set never changes the screen
      // mode. All sets share p.runData, which works because a set's screen is finished before the
      // next one is loaded.
      screen = LoadPlotSet(p.workspace(), header.SetName, set, units, header.TimeStep,
                           header.TimeSpan, p.runData);
    } catch (const RunFileRefused& refused) {
      RefuseRunFile(p, refused);
      p.PlotActive = 0;
      // A refusal ends the whole run of plots; the remaining sets are not tried.
      return;
    }
    platform.EnterGraphics(settings.ScreenMode);
    DrawPlotScreen(platform.graphics(), settings, screen, units, p.PlotTitle, p.PlotText);
    platform.Present();
    const std::string pngName = header.SetName + "-" + std::to_string(set) + ".PNG";
    if (WaitForPlotKey(platform, pngName) == PlotKey::kPrint) {
      // The graphics printout has its own module, not part of this build yet: P ends the
      // screen like X until it lands.
    }
  }
  p.PlotActive = 0;
}

}  // namespace vortanx
