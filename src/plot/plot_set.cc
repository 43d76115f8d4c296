/*
 * Turns the stored items of a run into what a plot screen needs: scaled samples, axis scales and
 * texts. LoadPlotSet leads the work. It multiplies each variable's items by its unit factor into
 * the caller's RunData, reads the sample count and the peak from the trailer behind the samples,
 * and lets the full-scale ladder round the peak up to an axis end. The ladder also yields the
 * divisor and suffix that the labels need, so labels come last. The returned screen points into
 * that RunData instead of holding samples itself.
 */
#include "plot/plot_set.h"

#include <algorithm>
#include <cmath>

#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/rounding.h"
#include "plot/plot_frame.h"

namespace vortanx {
namespace {

// One band of a full-scale ladder: a peak from low to high (both included) becomes fullScale.
struct Band {
  float low, high, fullScale, divisor;
  const char* suffix;
};

// Neighbouring bands share an edge, and the lower one comes first and wins: a peak of 10000 keeps
// full scale 10000. The suffixes are empty because the voltage label already says X1000.
constexpr Band kVTBands[] = {{1000, 10000, 10000, 1000, ""},
                             {10000, 20000, 20000, 1000, ""},
                             {20000, 50000, 50000, 1000, ""}};
constexpr Band kICBands[] = {
    {1000, 10000, 10000, 1000, ""},     {10000, 20000, 20000, 1000, ""},
    {20000, 50000, 50000, 1000, ""},    {50000, 100000, 100000, 1000, ""},
    {100000, 200000, 200000, 1000, ""}, {200000, 500000, 500000, 1000, ""}};
// Limits are in display units, after the unit factor. A peak of exactly 500 still gets divisor 1;
// just above it the full scale is 1000, printed as 1.0 under a label with X1000. Divisor and
// suffix must change together, or the axis would be misread.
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
// Starts at 10, so a smaller peak matches no band and serves as the axis end itself.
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
constexpr Band kLXBands[] = {{0.1f, 1, 1, 1, ""}, {1, 2, 2, 1, ""},    {2, 5, 5, 1, ""},
                             {5, 10, 10, 1, ""},  {10, 20, 20, 1, ""}, {20, 50, 50, 1, ""}};

// Points at one of the band tables above, which have static storage, so copies stay valid.
struct Ladder {
  const Band* bands;
  std::size_t count;
  // Also what remains when no band holds the peak.
  float divisor;  // before the ladder
};

// Takes the array by reference so that the compiler supplies the band count, which cannot then
// drift from the table.
template <std::size_t N>
constexpr Ladder LadderOf(const Band (&bands)[N], float divisor) {
  return {bands, N, divisor};
}

// Looked up by variable number, so the entries must stay in the order of kVT to kLX.
constexpr Ladder kLadders[kVariableCount] = {LadderOf(kVTBands, 1000), LadderOf(kICBands, 1000),
                                             LadderOf(kPRBands, 1),    LadderOf(kVLBands, 1),
                                             LadderOf(kDXBands, 1),    LadderOf(kLXBands, 1)};

}  // namespace

UnitSystem PlotUnitSystem(std::string_view plotUnits) {
  return UnitSystemFromText(plotUnits).value_or(UnitSystem::kSI);
}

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

UnitFactors ChooseUnitFactors(UnitSystem units) {
  UnitFactors f;
  // The same in each unit system, as the inductance label is in uH throughout.
  f.InductanceFactor = 1000000;
  if (units == UnitSystem::kMKS) {
    f.PressureFactor = 1.02E-5f, f.VelocityFactor = 1, f.DeformationFactor = 1000;
  } else if (units == UnitSystem::kEnglish) {
    f.PressureFactor = 0.000145f, f.VelocityFactor = 3.28083f, f.DeformationFactor = 39370;
  } else {
    // SI and anything else. A deformation of 0.002 m becomes 2 mm here, and 78.74 mils with the
    // English factor.
    f.PressureFactor = 1E-6f, f.VelocityFactor = 1, f.DeformationFactor = 1000;
  }
  return f;
}

int PointCount(float item, float factor, int limit) {
  if (factor == 0) return 0;
  // Undoes the factor the count was multiplied by on loading. The detour through singles can leave
  // a value slightly off a whole number, which the rounding removes.
  const double count = RoundHalfEven(static_cast<double>(item) / static_cast<double>(factor));
  if (!(count >= 0)) return 0;  // negative or not a number
  // Compared while still a double, because converting a value too large for int is undefined.
  if (count > limit) return limit;
  return static_cast<int>(count);
}

void ApplyFullScaleLadder(int variable, VariableScale& scale) {
  const Ladder& ladder = kLadders[variable];
  scale.Divisor = ladder.divisor;
  scale.LabelSuffix.clear();
  for (std::size_t i = 0; i < ladder.count; ++i) {
    const Band& band = ladder.bands[i];
    if (band.low <= scale.FullScale && scale.FullScale <= band.high) {
      scale.FullScale = band.fullScale;
      scale.Divisor = band.divisor;
      scale.LabelSuffix = band.suffix;
      // Essential, since FullScale was just overwritten with the band's upper edge, which is also
      // the low edge of the next band: without the break a voltage peak of 9000 would go to 10000,
      // then 20000, then 50000.
      break;
    }
  }
  // Uses the FullScale already rounded up, which makes the axis symmetric: a voltage peak of 8000
  // gives 10000 and -10000.
  scale.Bottom = (variable == kVT || variable == kIC) ? -scale.FullScale : 0.0f;
}

std::string BankLine(float cBank, float vBank) {
  // Half of C * V * V, with 1E-6 for microfarads and 1E-3 for kilojoules folded into 5E-10. For
  // 100 uF and 5000 V: 25000000 * 100 * 5E-10 = 1.25. The product is formed in double and rounded
  // to a single once.
  const float energy = static_cast<float>(static_cast<double>(vBank) * vBank * cBank * 5E-10);
  std::string capacitance = ValueText(cBank);
  // ValueText puts a blank before a positive number. It is dropped at the start of the line only,
  // which is why two blanks follow the "@".
  if (!capacitance.empty() && capacitance.front() == ' ') capacitance.erase(0, 1);
  return capacitance + "uF Bank @ " + ValueText(vBank) + "v  -  " + ValueText(energy) + "KJoules";
}

void StoreDisplayValues(std::span<const double> items, double factor, const std::string& fileName,
                        RunData::Series& s) {
  // Element 0 is left alone. Counting from 1 makes k both the element index and the line number
  // reported in the error.
  for (std::size_t k = 1; k <= items.size(); ++k) {
    const float value = static_cast<float>(items[k - 1] * factor);
    // Checked after narrowing, since a product that is finite as a double can still exceed the
    // range of a single.
    if (!std::isfinite(value))
      throw RunFileRefused(fileName + ": line " + std::to_string(k) + " is too large a number");
    s[k] = value;
  }
}

std::vector<int> PlotSetsVariables(const std::vector<int>& sets) {
  std::vector<int> variables;
  // Sets overlap, hence the search before adding: sets 1 and 2 give VT, IC, PR, VL.
  for (int set : sets)
    for (int v : kPlotSetVariables[set - 1])
      if (std::find(variables.begin(), variables.end(), v) == variables.end())
        variables.push_back(v);
  return variables;
}

PlotScreen LoadPlotSet(const Workspace& workspace, const std::string& runName, int set,
                       UnitSystem units, float timeStep, float timeSpan, RunData& data,
                       const std::string& parameterFile) {
  RunLoadOptions options;
  // Requires just this set's three variables.
  options.required = PlotSetsVariables({set});
  options.parameterFile = parameterFile;
  return LoadPlotSet(LoadRun(workspace, runName, options), set, units, timeStep, timeSpan, data);
}

PlotScreen LoadPlotSet(const RunFiles& run, int set, UnitSystem units, float timeStep,
                       float timeSpan, RunData& data) {
  const std::string& runName = run.runName;
  const UnitFactors factors = ChooseUnitFactors(units);
  const std::array<int, 3>& vars = kPlotSetVariables[set - 1];
  const std::vector<std::vector<double>> items = run.ItemsOf({vars[0], vars[1], vars[2]});
  const std::size_t n = items[0].size();
  // The last kTrailerLength items are the trailer, so the samples are elements 1 to NPTS and the
  // trailer is addressed from NPTS onward.
  const int NPTS = static_cast<int>(n) - kTrailerLength;

  PlotScreen screen;
  screen.PlotSetNumber = set;
  // Sets 1 and 2 are the ones that include the coil current, whose axis runs below zero.
  screen.ZeroLineOn = set <= 2;
  screen.AxisSpan = timeSpan;
  std::array<std::string, kVariableCount> suffixes;
  std::array<VariableScale, kVariableCount> scales;
  for (int j = 0; j < 3; ++j) {
    const int v = vars[j];
    RunData::Series& s = SeriesOf(data, v);
    const double factor = factors.Of(v);
    StoreDisplayValues({items[j].data(), n}, factor, runName + kRunDataExtensions[v], s);
    VariableScale& scale = scales[v];
    // The whole item list was multiplied, the trailer's count included, so the same factor has to
    // be passed to take it out again.
    scale.PointCount = PointCount(s[NPTS + kTrailerCount], factors.Of(v), NPTS);
    const float peak = s[NPTS + kTrailerFirst];
    scale.FullScale = peak;
    // Voltage starts at its peak, inductance at its first sample, and the others at zero.
    scale.StartValue = v == kVT ? peak : v == kLX ? s[1] : 0.0f;
    scale.Bottom = 0;
  }
  // Must run between the loop that stores the raw peaks and the one that copies the scales into
  // the curves. It covers all six variables because the suffix array is indexed by variable; those
  // outside the set have a zero peak, and their results are not copied to a curve.
  for (int v = 0; v < kVariableCount; ++v) {
    ApplyFullScaleLadder(v, scales[v]);
    suffixes[v] = scales[v].LabelSuffix;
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
    // A pointer into the caller's data, which must outlive the screen. Loading another set into
    // the same data overwrites the series both sets share, so draw this screen first.
    screen.series[j] = &SeriesOf(data, vars[j]);
  }
  screen.labels = LabelTexts(units, set, suffixes);
  screen.PlotTitle = screen.labels.title;
  screen.legend = LegendNames(set);
  return screen;
}

}  // namespace vortanx
